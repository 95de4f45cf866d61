// A station's longitude and its time zone as values that know their sign: the station file
// counts both west positive, the world counts them east positive, and the types say which.
#pragma once

namespace estuvane {

// A longitude in degrees; any double, as the file gives it (a value out of [-180, 180] is
// kept: the reductions move it by a turn where that is sound).
class Longitude {
  public:
    constexpr Longitude() = default;  // Greenwich
    static constexpr Longitude fromWestDegrees(double westDegrees) {
        return Longitude(westDegrees);
    }
    static constexpr Longitude fromEastDegrees(double eastDegrees) {
        return Longitude(-eastDegrees);
    }
    constexpr double westDegrees() const { return westDegrees_; }
    constexpr double eastDegrees() const { return -westDegrees_; }

    friend constexpr bool operator==(Longitude, Longitude) = default;

  private:
    constexpr explicit Longitude(double westDegrees) : westDegrees_(westDegrees) {}
    double westDegrees_ = 0.0;
};

// The offset of a zone's clocks from UTC, in hours; west of Greenwich the clocks are
// behind (Pacific Standard Time is 8 h west, UTC-8).
class ZoneOffset {
  public:
    constexpr ZoneOffset() = default;  // UTC
    static constexpr ZoneOffset fromWestHours(double westHours) { return ZoneOffset(westHours); }
    static constexpr ZoneOffset fromEastHours(double eastHours) { return ZoneOffset(-eastHours); }
    constexpr double westHours() const { return westHours_; }
    constexpr double eastHours() const { return -westHours_; }
    // The UTC hour of an hour of the zone's clock: zone time + the hours west.
    constexpr double utcFromZone(double zoneHours) const { return zoneHours + westHours_; }
    // The zone's clock at an hour of UTC.
    constexpr double zoneFromUtc(double utcHours) const { return utcHours - westHours_; }

    friend constexpr bool operator==(ZoneOffset, ZoneOffset) = default;

  private:
    constexpr explicit ZoneOffset(double westHours) : westHours_(westHours) {}
    double westHours_ = 0.0;
};

}  // namespace estuvane

/*
 * Turns a StationToWrite into the bytes of a station file, or into an InputError that describes
 * the value refused. writeStationFile checks the name and the zone first, then has the helpers
 * above it format the longitude, the source and each constituent. The helpers round before they
 * decide whether a text fits or wraps, so the decision rests on the digits that will be written.
 * The result is built in a local string, so a failure at a late constituent returns no partial
 * file.
 */
#include "station/station_writer.h"

#include <algorithm>
#include <cmath>

#include "base/message_text.h"
#include "base/printable_text.h"
#include "station/station_file.h"
#include "station/station_longitude.h"

namespace estuvane {

namespace {

constexpr double longestLongitudeDegrees = 180.0;
constexpr double widestUtcOffsetHours = 14.0;
// A degree is 60 minutes of ten tenths. The double scales before rounding and the integer splits
// the rounded count, so the two must stay equal.
constexpr double tenthsOfMinutePerDegree = 600.0;
constexpr long long tenthsOfMinutePerDegreeInteger = 600;
constexpr double hundredthsPerHour = 100.0;
constexpr double fullTurnDegrees = 360.0;
constexpr std::size_t longestSource = 200;
constexpr int mostAmplitudeDecimals = 4;
constexpr int fewestAmplitudeDecimals = 2;
constexpr int amplitudeDecimalsKept = 3;  // trailing zeros are dropped down to this many
constexpr int epochDecimals = 2;
constexpr int epochDecimalsKept = 1;
constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view columnHeadings = "NAME     AMPLITUDE  EPOCH";

// Drops trailing zeros after the point while more than `kept` decimals remain.
std::string withoutTrailingZeros(std::string text, int kept) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    // The length after the point is the number of decimals left: "3.5160" with three kept becomes
    // "3.516", and "10.00" with one kept becomes "10.0".
    while (text.size() - point - 1 > static_cast<std::size_t>(kept) && text.back() == '0') {
        text.pop_back();
    }
    return text;
}

std::expected<std::string, InputError> amplitudeText(std::string_view name, double amplitude) {
    const std::size_t width = amplitudeColumns.width();
    if (std::isfinite(amplitude) && amplitude >= 0.0) {
        // Gives up decimals only when the text is too wide. In seven characters 11.58549 fits at
        // once as "11.5855", while 1234.5678 goes through "1234.5678" and "1234.568" to "1234.57".
        // 9999.996 rounds to "10000.00" even with two decimals, so it falls through to the error.
        for (int decimals = mostAmplitudeDecimals; decimals >= fewestAmplitudeDecimals;
             --decimals) {
            const std::string text = fixedText(amplitude, decimals);
            if (text.size() <= width) {
                return withoutTrailingZeros(text, std::min(decimals, amplitudeDecimalsKept));
            }
        }
    }
    return std::unexpected(InputError{
        0, formatText("the amplitude of {}, {}, does not fit characters {} to {} (0 to 9999.99)",
                      name, amplitude, amplitudeColumns.first, amplitudeColumns.last)});
}

std::expected<std::string, InputError> epochText(std::string_view name, double epochDegrees) {
    if (!std::isfinite(epochDegrees)) {
        return std::unexpected(InputError{0, formatText("the epoch of {} is not a number", name)});
    }
    // fmod keeps the sign of its first argument, so a negative epoch needs one more turn: -90
    // stays -90 and becomes 270, while 720.25 becomes 0.25.
    double reduced = std::fmod(epochDegrees, fullTurnDegrees);
    if (reduced < 0.0) reduced += fullTurnDegrees;
    std::string text = fixedText(reduced, epochDecimals);
    // Rounding can bring back a full turn: 359.996 prints as "360.00" and must be written as zero.
    // The comparison needs both texts with all their decimals, so it stands before the zeros are
    // dropped.
    if (text == fixedText(fullTurnDegrees, epochDecimals)) text = fixedText(0.0, epochDecimals);
    return withoutTrailingZeros(text, epochDecimalsKept);
}

// " 74  0.9 W" for characters 52 to 61: degrees, minutes to a tenth, the hemisphere.
std::expected<std::string, InputError> longitudeText(double longitudeEastDegrees) {
    // The finite test also protects llround below, whose result is unspecified for NaN or
    // infinity.
    if (!std::isfinite(longitudeEastDegrees) ||
        std::fabs(longitudeEastDegrees) > longestLongitudeDegrees) {
        return std::unexpected(
            InputError{0, formatText("the longitude {} is not between -180 and 180 degrees",
                                     longitudeEastDegrees)});
    }
    // Rounds the whole angle to tenths of a minute before splitting it, so the minutes cannot come
    // out as 60.0. For -70.999999 the count is 42600, which gives 71 degrees and 0.0 minutes, not
    // 70 and 60.0.
    const long long tenths =
        std::llround(std::fabs(longitudeEastDegrees) * tenthsOfMinutePerDegree);
    const long long degrees = tenths / tenthsOfMinutePerDegreeInteger;
    const double minutes = static_cast<double>(tenths % tenthsOfMinutePerDegreeInteger) / 10.0;
    // An east longitude that rounds to zero tenths is written as west, the same as zero itself.
    const char hemisphere = longitudeEastDegrees > 0.0 && tenths > 0 ? 'E' : 'W';
    std::string text = rightAligned(std::to_string(degrees), longitudeDegreesColumns.width());
    text.push_back(' ');
    text += rightAligned(fixedText(minutes, 1), longitudeMinutesColumns.width());
    text.push_back(' ');
    text.push_back(hemisphere);
    return text;
}

// Header item 2 is skipped by the reader; it still must not hold a quote or a line end.
std::string safeItemText(std::string_view text) {
    std::string safe = printableText(text.substr(0, longestSource), Unprintable::questionMark);
    // The item is written between double quotes, so one inside it would look like its end.
    std::ranges::replace(safe, '"', '?');
    return safe;
}

}  // namespace

std::expected<std::string, InputError> writeStationFile(const StationToWrite& station) {
    for (char c : station.name) {
        if (!isPrintableAscii(c) || c == '"') {
            return std::unexpected(InputError{
                0,
                "the station name may hold only printable ASCII characters and no double "
                "quote (the longitude's columns are counted in bytes)"});
        }
    }
    if (station.name.size() > stationNameWidth) {
        return std::unexpected(InputError{
            0, formatText("the station name has {} characters; at most {} fit before the "
                          "longitude",
                          station.name.size(), stationNameWidth)});
    }
    const double offset = station.zone.eastHours();
    // An offset passes when it lies within 1e-9 of a whole number of hundredths, which leaves room
    // for binary fractions. 5.333 rounds to 533 hundredths, differs from 5.33 by 0.003 and is
    // refused.
    const double hundredths = std::round(offset * hundredthsPerHour);
    if (!std::isfinite(offset) || std::fabs(offset) > widestUtcOffsetHours ||
        std::fabs(hundredths / hundredthsPerHour - offset) > 1e-9) {
        return std::unexpected(InputError{
            0, formatText("the UTC offset {} is not a number of hours between -14 and 14 in "
                          "hundredths",
                          offset)});
    }
    // The file counts zones west positive: UTC = zone time + timeZone.
    const double zoneWestHours = hundredths == 0.0 ? 0.0 : -hundredths / hundredthsPerHour;

    const auto longitude = longitudeText(station.longitude.eastDegrees());
    if (!longitude) return std::unexpected(longitude.error());

    const bool metric = station.unit == HeightUnit::metres;
    std::string bytes;
    // Padding the name to 51 characters starts the ten-character longitude in 52 and ends it with
    // the hemisphere letter in 61. This relies on the length check above.
    std::string header1 = leftAligned(station.name, longitudeDegreesColumns.first - 1) + *longitude;
    for (const std::string& item : {header1, safeItemText(station.source)}) {
        bytes.push_back('"');
        bytes += item;
        bytes.push_back('"');
        bytes += lineEnd;
    }
    // The heading shows the zone in its shortest form with an explicit plus for west, such as "+5"
    // or "-5.75", and zero without a sign. The units line below repeats the same value with two
    // decimals in fixed columns.
    std::string zoneText = shortestText(zoneWestHours);
    if (zoneWestHours > 0.0) zoneText.insert(zoneText.begin(), '+');
    bytes += formatText("AMPLITUDES IN {} - EPOCHS FOR STANDARD TIME MERIDIAN {} H",
                        metric ? "METERS" : "FEET", zoneText);
    bytes += lineEnd;
    bytes +=
        leftAligned(std::string(metric ? metricUnitsWord : "FEET"), timeZoneColumns.first - 1) +
        rightAligned(fixedText(zoneWestHours, 2), timeZoneColumns.width());
    bytes += lineEnd;
    bytes += columnHeadings;
    bytes += lineEnd;
    // Constituents are numbered from 1, so slot 0 of the array is never written. Lines come out in
    // number order, and an empty slot leaves no line.
    for (int number = 1; number <= constituentCount; ++number) {
        const auto& constituent = station.constituents[static_cast<std::size_t>(number)];
        if (!constituent) continue;
        const std::string_view name = ConstituentNames[static_cast<std::size_t>(number)];
        const auto amplitude = amplitudeText(name, constituent->amplitude);
        if (!amplitude) return std::unexpected(amplitude.error());
        const auto epoch = epochText(name, constituent->epochDegrees);
        if (!epoch) return std::unexpected(epoch.error());
        // The single blank fills the one column between the two fields; changing either field's
        // columns means checking this blank too.
        bytes += leftAligned(std::string(name), amplitudeColumns.first - 1) +
                 rightAligned(*amplitude, amplitudeColumns.width()) + " " +
                 rightAligned(*epoch, epochColumns.width());
        bytes += lineEnd;
    }
    return bytes;
}

}  // namespace estuvane

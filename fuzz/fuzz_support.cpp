/*
 * Checks the results of the fuzz targets and ends the process at the first broken invariant. The
 * station check and the published constants check both report through require, which prints to
 * standard error and aborts. The constants check also makes a round trip in memory: it converts
 * the phases, writes a station file, reads it back and compares. Nothing is kept between calls.
 */
#include "fuzz/fuzz_support.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "station/phase_conventions.h"
#include "station/station_check.h"
#include "station/station_writer.h"

namespace estuvane::fuzz {
// A function and not the assert macro, so NDEBUG does not remove it and its argument is evaluated
// in every build; the duplicate check below relies on that, as it inserts into its set inside the
// call.
void require(bool condition, const char* message) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", message);
        std::abort();
    }
}

// The results are viewed as one array of doubles, so a double added to the struct is checked with
// no change here. The struct must hold nothing but doubles: the static_assert tests only the size,
// and two 4-byte integers would pass it and be read as one double.
void requireFiniteStation(const Station& station) {
    static_assert(sizeof(ReductionResults) % sizeof(double) == 0);
    constexpr std::size_t count = sizeof(ReductionResults) / sizeof(double);
    const auto values = std::bit_cast<std::array<double, count>>(station.results);
    for (double v : values) require(std::isfinite(v), "a reduction result is not finite");
    for (double v : station.constants.amplitude) require(std::isfinite(v), "amplitude not finite");
    for (double v : station.constants.epoch) require(std::isfinite(v), "epoch not finite");
    require(std::isfinite(station.header.zone.westHours()), "time zone not finite");
}

void requirePublishedConstantsSound(
    const std::expected<PublishedConstants, InputError>& constants) {
    auto printableLine = [](const std::string& text) {
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7f) return false;
        }
        return true;
    };
    if (!constants) {
        require(printableLine(constants.error().message) && !constants.error().message.empty(),
                "a refusal is one printable line");
        return;
    }
    // Catches a repeated number, and its size is later the count of constituents the written file
    // must give back.
    std::set<int> numbers;
    StationToWrite station;
    station.name = "FUZZ";
    // The longitude and zone must stay the same as those given to convertPhase below, or the
    // file's header would not match its epochs.
    station.longitude = Longitude::fromWestDegrees(75.0);
    station.zone = ZoneOffset::fromWestHours(5.0);
    for (const PublishedConstituent& constituent : constants->constituents) {
        require(constituent.number >= 1 && constituent.number <= constituentCount,
                "a constituent number in 1..37");
        require(numbers.insert(constituent.number).second, "each constituent once");
        require(std::isfinite(constituent.amplitude) && constituent.amplitude >= 0.0,
                "a finite amplitude, not negative");
        require(std::isfinite(constituent.phaseDegrees), "a finite phase");
        const double epoch = convertPhase(
            constituent.phaseDegrees, PhaseConvention::greenwich, PhaseConvention::zone,
            constituent.number, Longitude::fromWestDegrees(75.0), ZoneOffset::fromWestHours(5.0));
        require(epoch >= 0.0 && epoch < 360.0, "a converted phase in [0, 360)");
        // The slot is the constituent's own number, not one less; the range check above keeps the
        // index in bounds.
        station.constituents[static_cast<std::size_t>(constituent.number)] =
            WrittenConstituent{constituent.amplitude, epoch};
    }
    for (const LeftOut& row : constants->leftOut) {
        require(printableLine(row.reason), "a left-out reason is one printable line");
    }
    const auto bytes = writeStationFile(station);
    if (!bytes) return;  // an amplitude too wide for its field
    auto file = StationFileReader::fromBytes(*bytes);
    const StationCheck check = checkStation(file);
    require(check.constituents.size() == numbers.size(), "every constituent written is read");
    for (const StoredConstituent& stored : check.constituents) {
        const auto& written = station.constituents[static_cast<std::size_t>(stored.number)];
        require(written.has_value(), "only the constituents written are read");
        if (!written) continue;
        // 0.005 is half a unit of the second decimal: 1.234 may come back as 1.23, which is 0.004
        // off, but not as 1.24. The relative term allows for floating-point error in large
        // amplitudes.
        require(
            std::fabs(stored.amplitude - written->amplitude) <= 0.005 + 1e-9 * written->amplitude,
            "the amplitude read back within the file's rounding");
        // The difference is taken round the circle: 359.998 read back as 0 differs by 0.002, where
        // plain subtraction would give nearly 360.
        const double difference =
            std::remainder(stored.epochDegrees - written->epochDegrees, 360.0);
        require(std::fabs(difference) <= 0.005 + 1e-9, "the epoch read back within its rounding");
    }
    for (const StationWarning& warning : check.warnings) {
        // These two depend on the input, through a zero amplitude or an absent constituent. They
        // are matched by their wording, so rewording them in the station check means changing them
        // here.
        const bool fromTheData = warning.text.find("has amplitude 0") != std::string::npos ||
                                 warning.text.find("is not listed") != std::string::npos;
        require(fromTheData, "the file written has no warning of its own making");
    }
}

}  // namespace estuvane::fuzz

/*
 * Checks the command's csv output against a direct evaluation of the tide. The command runs in
 * process through the ordinary command line, the same station file is read again, and DirectTide
 * sums the constituents at chosen instants. Its heights are from the mean water level, so the
 * tests subtract the datum offset from predictDatums before comparing. Highs and lows are matched
 * with turning points found minute by minute, and --step heights are compared at each step.
 */
#include "commands/tides_command.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/tide_time.h"
#include "commands/command_line.h"
#include "commands/command_table.h"
#include "predict/astronomy.h"
#include "predict/datums.h"
#include "report/prediction_station.h"
#include "station/station_file.h"
#include "test_support/recording_trap.h"

namespace estuvane {
namespace {

// The date repeats the literal given to --from in checkTableAgainstTheMinutes, so the two must
// change together.
constexpr int fromYear = 2026, fromMonth = 12, fromDay = 1, spanDays = 30;

// The height is above the table's datum, unlike that of MinuteExtreme, which is from the mean
// water level.
struct TableRow {
    UtcHours time;
    double height = 0.0;
    bool high = false;
};

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;
};

CommandRun runCommand(const std::vector<std::string>& words) {
    std::vector<const char*> arguments;
    arguments.reserve(words.size());
    // The pointers borrow the text of words, which outlives the call. The first word is the
    // command's name, with no program name before it.
    for (const std::string& word : words) arguments.push_back(word.c_str());
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams streams{in, out, err};
    const CommandLineRequest request = runCommandLine(arguments, commandTable(), streams);
    return {request.exitStatus, out.str(), err.str()};
}

// "2026-12-01T12:32Z" as UTC hours.
UtcHours utcOfText(const std::string& text) {
    // Fields are cut at fixed positions. For 12:32 the hours are 12 + 32 / 60.0 = 12.533; dividing
    // by an integer 60 would lose the minutes.
    return utcHoursOf(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                      std::stoi(text.substr(8, 2)),
                      std::stoi(text.substr(11, 2)) + std::stoi(text.substr(14, 2)) / 60.0);
}

// Splits at every comma without regard to quotes. That is enough here because only columns 1 to 3
// are used and the station's name comes last.
std::vector<TableRow> parseCsv(const std::string& csv) {
    std::vector<TableRow> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    // Every row ends with CR LF.
    EXPECT_EQ(line, "time_local,time_utc,type,height,unit,rank,datum,small_pair,station\r");
    while (std::getline(lines, line)) {
        EXPECT_TRUE(line.ends_with('\r')) << line;
        // getline removes the LF only, so the CR would otherwise stay in the last field.
        if (line.ends_with('\r')) line.pop_back();
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        EXPECT_GE(fields.size(), 5u) << line;
        // EXPECT records a failure and goes on, so a short row must be skipped before its fields
        // are indexed.
        if (fields.size() < 5) continue;
        rows.push_back({utcOfText(fields[1]), std::stod(fields[3]), fields[2] == "high"});
    }
    return rows;
}

// A file that cannot be opened is recorded as a failure and gives a default Station; the caller
// still runs on.
Station readExample(const std::filesystem::path& path) {
    Station station;
    auto file = StationFileReader::open(path.string(), systemFiles());
    EXPECT_TRUE(file.has_value()) << path;
    RecordingErrorTrap trap;
    if (file) readStationContents(*file, station, trap);
    return station;
}

// The height from the mean water level by the definition: the cosine of every
// constituent with the node factor and V0 + u of the instant's UTC year, the epochs of
// the zone turned into Greenwich phases (G = kappa' + a * TZ).
class DirectTide {
  public:
    explicit DirectTide(const Station& station) : timeZoneHours_(station.header.zone.westHours()) {
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            // The station's constants are indexed by constituent number, while the year's
            // arguments follow the order of constituentTable. Looking up each name here puts
            // amplitudes and epochs in table order, so at() can use one index j throughout. A name
            // without a number keeps zero amplitude and adds nothing.
            const auto number = constituentNumber(constituentTable[j].name);
            EXPECT_TRUE(number.has_value()) << constituentTable[j].name;
            if (!number) continue;
            amplitude_[j] = station.constants.amplitude[static_cast<std::size_t>(*number)];
            zoneEpoch_[j] = station.constants.epoch[static_cast<std::size_t>(*number)];
        }
    }

    double at(UtcHours instant) {
        // The arguments of a year are kept until an instant falls outside its half-open span, so
        // rising instants compute them once per year. Without the test, instants after New Year
        // would use the old year's node factors.
        if (!year_ || instant < year_->startUtcHours || instant >= year_->endUtcHours) {
            year_ = yearArgumentsOf(utcYearOf(instant));
        }
        const double degree = std::numbers::pi / 180.0;
        double height = 0.0;
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            const double speed = constituentTable[j].speedDegreesPerHour;
            // An epoch of 100 degrees at 30 degrees per hour in a zone 8 hours west becomes 100 +
            // 30 * 8 = 340 degrees.
            const double greenwich = zoneEpoch_[j] + speed * timeZoneHours_;
            const double argument = speed * (instant - year_->startUtcHours) +
                                    year_->equilibriumPlusNodeDegrees[j] - greenwich;
            // Late in a year the argument reaches many thousands of degrees, so whole turns are
            // removed before the change to radians. fmod may give a negative remainder, which the
            // cosine takes equally well.
            height += year_->nodeFactor[j] * amplitude_[j] *
                      std::cos(std::fmod(argument, 360.0) * degree);
        }
        return height;
    }

  private:
    double timeZoneHours_;
    std::array<double, tideConstituentCount> amplitude_{};
    std::array<double, tideConstituentCount> zoneEpoch_{};
    std::optional<YearArguments> year_;
};

struct MinuteExtreme {
    UtcHours time;
    double height;  // from the mean water level
    bool high;
};

// Every turning point of the heights a minute apart, its time refined by the parabola
// through the three minutes around it.
std::vector<MinuteExtreme> minuteExtremes(DirectTide& tide, UtcHours from, UtcHours to) {
    std::vector<double> heights;
    // lround absorbs the rounding error of the subtraction. Both ends are sampled, so one hour
    // gives 61 heights.
    const auto minutes = static_cast<std::size_t>(std::lround((to - from) * 60.0));
    heights.reserve(minutes + 1);
    for (std::size_t i = 0; i <= minutes; ++i)
        heights.push_back(tide.at(from + static_cast<double>(i) / 60.0));
    std::vector<MinuteExtreme> extremes;
    // The first and last samples lack a neighbour on one side and cannot be reported as extremes.
    for (std::size_t i = 1; i + 1 < heights.size(); ++i) {
        const double before = heights[i - 1], here = heights[i], after = heights[i + 1];
        // Strict towards the minute before and loose towards the one after, so a flat top such as
        // 1, 2, 2, 1 counts once, at its first 2.
        const bool high = here > before && here >= after;
        const bool low = here < before && here <= after;
        if (!high && !low) continue;
        const double curvature = before - 2.0 * here + after;
        // The shift is in minutes from the middle sample. Heights 4, 6, 5 give curvature 4 - 12 +
        // 5 = -3 and shift 0.5 * (4 - 5) / -3 = 0.17, a little later than the middle. It stays
        // within half a minute, and only the time is refined: the height is that of the sampled
        // minute.
        const double shift = curvature == 0.0 ? 0.0 : 0.5 * (before - after) / curvature;
        extremes.push_back({from + (static_cast<double>(i) + shift) / 60.0, here, high});
    }
    return extremes;
}

// The table of every example over a month against the definition evaluated every
// minute: each tide of the table is a turning point of the direct heights within a
// minute and 0.001 of the unit; with --datum-rule each turning point the table leaves
// out belongs to a pair too small to be a tide (under 2 hours or 0.1 foot, 0.03 metre,
// from its neighbour), and without it none is left out.
void checkTableAgainstTheMinutes(bool datumRule) {
    // The function returns void because the ASSERT macros need that; one that fails ends the check
    // for the remaining stations too.
    const auto examples = std::filesystem::path(ESTUVANE_SOURCE_DIR) / "examples";
    int stations = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++stations;
        std::vector<std::string> words{"tides",  entry.path().string(),    "--from",   "2026-12-01",
                                       "--days", std::to_string(spanDays), "--format", "csv"};
        if (datumRule) words.emplace_back("--datum-rule");
        const CommandRun run = runCommand(words);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<TableRow> rows = parseCsv(run.out);
        // More than 60 rows in 30 days are demanded, so a nearly empty table fails at once.
        ASSERT_GT(rows.size(), 2u * spanDays);

        const Station station = readExample(entry.path());
        const auto datums = predictDatums(predictionStationOf(station));
        ASSERT_TRUE(datums.has_value());
        const double mllw = datums->mllwFromMeanLevel;
        const bool metres = station.header.unit == HeightUnit::metres;
        const double smallestRange = metres ? 0.03 : 0.1;

        // Midnight in the zone as a UTC instant: for a zone 8 hours west the span starts at 08:00
        // UTC.
        const UtcHours start =
            utcHoursOf(fromYear, fromMonth, fromDay) + station.header.zone.westHours();
        const UtcHours end = start + 24.0 * spanDays;
        DirectTide tide(station);
        // Six hours more on each side let a tide at the edge of the span be found and give it
        // neighbours for the small-pair test below.
        const std::vector<MinuteExtreme> direct = minuteExtremes(tide, start - 6.0, end + 6.0);

        std::vector<bool> matched(direct.size(), false);
        for (const TableRow& row : rows) {
            SCOPED_TRACE(testing::Message() << "tide at " << row.time.hoursSince1900());
            // The csv gives whole minutes, so a time rounded to the nearest one may lie up to half
            // a minute outside the span.
            EXPECT_GE(row.time, start - 0.5 / 60.0);
            EXPECT_LE(row.time, end + 0.5 / 60.0);
            std::optional<std::size_t> found;
            for (std::size_t i = 0; i < direct.size(); ++i) {
                if (direct[i].high == row.high &&
                    std::fabs(direct[i].time - row.time) <= 1.0 / 60.0) {
                    found = i;
                }
            }
            EXPECT_TRUE(found.has_value()) << "no turning point within a minute";
            if (!found) continue;
            // Marks the turning point as listed; the loop after this one examines those left
            // unmarked.
            matched[*found] = true;
            EXPECT_NEAR(row.height, direct[*found].height - mllw, 0.001);
        }
        for (std::size_t i = 0; i < direct.size(); ++i) {
            // Points in the six-hour margins are there only as neighbours, so the table is not
            // expected to list them.
            if (matched[i] || direct[i].time < start || direct[i].time >= end) continue;
            SCOPED_TRACE(testing::Message()
                         << "turning point left out at " << direct[i].time.hoursSince1900());
            EXPECT_TRUE(datumRule) << "every turning point is listed without the datums' rule";
            // Either limit is enough. Turning points of 3.00 and 3.06 feet differ by less than 0.1
            // and are small even 3 hours apart; the same 0.06 in metres is over 0.03.
            const auto small = [&](std::size_t j) {
                return std::fabs(direct[j].time - direct[i].time) < 2.0 ||
                       std::fabs(direct[j].height - direct[i].height) < smallestRange;
            };
            // The bounds are tested first, since i is unsigned and i - 1 would wrap at 0.
            EXPECT_TRUE((i > 0 && small(i - 1)) || (i + 1 < direct.size() && small(i + 1)));
        }
    }
    // Without this a wrong directory or one with few examples would pass with little or nothing
    // compared.
    EXPECT_GE(stations, 7);
}

TEST(TidesCommand, TableAgreesWithTheTideEvaluatedEveryMinute) {
    checkTableAgainstTheMinutes(true);
}

TEST(TidesCommand, EveryTurningPointIsListedWithoutTheDatumsRule) {
    checkTableAgainstTheMinutes(false);
}

// --step heights against the direct sum of the constituents at the same instants: every
// step of the span from 00:00 zone time, none after its end, to 0.001 of the unit.
TEST(TidesCommand, StepHeightsAreTheDirectSum) {
    struct Case {
        std::string file;
        int stepMinutes;
        int days;
    };
    const auto examples = std::filesystem::path(ESTUVANE_SOURCE_DIR) / "examples";
    // The 3 and 10 day spans run from 30 December into the next year, so the year's arguments
    // change part way. A step of 7 minutes does not divide the day.
    for (const Case& c : std::vector<Case>{{"seattle.txt", 6, 3},
                                           {"seattle-metric.txt", 1, 1},
                                           {"anchorage.txt", 60, 10},
                                           {"honolulu.txt", 7, 2}}) {
        SCOPED_TRACE(c.file);
        const auto path = examples / c.file;
        const CommandRun run = runCommand({"tides", path.string(), "--from", "2026-12-30", "--days",
                                           std::to_string(c.days), "--step",
                                           std::to_string(c.stepMinutes), "--format", "csv"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Station station = readExample(path);
        const auto datums = predictDatums(predictionStationOf(station));
        ASSERT_TRUE(datums.has_value());
        DirectTide tide(station);
        const UtcHours start = utcHoursOf(2026, 12, 30) + station.header.zone.westHours();
        std::istringstream lines(run.out);
        std::string line;
        std::getline(lines, line);
        // These lines end with LF alone, unlike the table's rows: a CR would remain in line and
        // fail the comparison.
        EXPECT_EQ(line, "time_local,time_utc,height,unit,datum,station");
        std::size_t count = 0;
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
            ASSERT_GE(fields.size(), 4u) << line;
            // Counted from the start rather than from the row before, so a missing or repeated row
            // puts the later times out of step.
            const UtcHours instant = start + static_cast<double>(count) * c.stepMinutes / 60.0;
            EXPECT_NEAR(utcOfText(fields[1]) - instant, 0.0, 0.5 / 60.0) << line;
            // Half a unit of the third decimal allows for rounding in the csv, and 1e-9 for
            // floating-point error.
            EXPECT_NEAR(std::stod(fields[2]), tide.at(instant) - datums->mllwFromMeanLevel,
                        0.0005 + 1e-9)
                << line;
            ++count;
        }
        // Rounds up, with the end itself left out. Two days at 7 minutes give 2880 / 7 = 411 with
        // remainder 3, so 412 rows, the last at minute 2877; one day at 1 minute gives exactly
        // 1440.
        EXPECT_EQ(count, static_cast<std::size_t>(c.days * 24 * 60 / c.stepMinutes +
                                                  (c.days * 24 * 60 % c.stepMinutes != 0)));
    }
}

}  // namespace
}  // namespace estuvane

#include "report/pages.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reduce/stages.h"
#include "test_support/capturing_devices.h"
#include "test_support/harbour_station.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

constexpr std::string_view reportDate = "1999/12/31";
const std::string titleLine = "                   ESTUVANE               1999/12/31";

// Longitude 75 degrees 30 minutes west in characters 52 to 61.
const std::string workedHeaderLine1 =
    "WORKED EXAMPLE HARBOUR                             075 30.0 W";
const std::string workedHeaderLine3 = "M2 AND S2 ONLY, TIME ZONE 5 WEST";

// H(M2) = 1, k(M2) = 100, H(S2) = 0.3, k(S2) = 130, every other amplitude 0.
Station workedStation(HeightUnit unit = HeightUnit::feet) {
    Station station;
    station.constants.amplitude[1] = 1.0;
    station.constants.epoch[1] = 100.0;
    station.constants.amplitude[2] = 0.3;
    station.constants.epoch[2] = 130.0;
    station.header.headerLine1 = workedHeaderLine1;
    station.header.longitude = longitudeOfHeaderLine(station.header.headerLine1);
    station.header.headerLine3 = workedHeaderLine3;
    station.header.zone = ZoneOffset::fromWestHours(5.0);
    station.header.unit = unit;
    return station;
}

PageHeading headingFor(const Station& station) {
    PageHeading heading = makePageHeading(reportDate);
    heading.lines[2] = station.header.headerLine1;
    return heading;
}

// The lines of the worked station, worked out by hand from its values:
// phase age 0.984 x 30 = 29.52 h; parallax age 1.836 x 100 = 183.6 h; diurnal age 0;
// (K1+O1)/M2 = 0; no M4 or M6, so the Greenwich intervals are 0.0345 x 100 = 3.45 h
// (+03:27) and 0.0345 x 280 = 9.66 h (+09:40). High water 1 + 0.3^2 x 0.2885 + 0.01
// = 1.035965, low water its negative; mean range 2.07193 x 1.02 = 2.1134; spring-neap
// term 0.3 x 1.96 = 0.588 and the S2 allowance 0.536 x 0.3 x 0.3 = 0.04824, so spring
// 2.6531 and neap 1.4771; no N2, so perigean = apogean = mean range; no K1 or O1, so
// no diurnal allowance: mean high water 1.0567, mean low water -1.0567, MTL - MWL 0,
// both inequalities 0 and MWL - MLLW 1.0567.
const std::vector<std::string> workedPageOne = {
    titleLine,
    " ",
    workedHeaderLine1,
    " ",
    "PHASE    AGE =  +29.52 HOURS",
    "PARALLAX AGE = +183.60 HOURS",
    "DIURNAL  AGE =   +0.00 HOURS",
    "",
    "(K1+O1)/M2 =  0.00   --   TIDES SEMIDIURNAL",
    "",
    "MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +03:27, LOW +09:40",
    "",
    "MEAN    RANGE    =  +2.11 FEET  ",
    "SPRING  RANGE    =  +2.65 FEET        NEAP    RANGE    =  +1.48 FEET  ",
    "PERIGEE RANGE    =  +2.11 FEET        APOGEE  RANGE    =  +2.11 FEET  ",
    "",
    "MEAN HIGH WATER  =  +1.06 FEET        MEAN LOW  WATER  =  -1.06 FEET  ",
    "MEAN TIDE LEVEL - MEAN WATER LEVEL =  +0.00 FEET  ",
    "",
    "MEAN HIGHER HIGH WATER - MEAN HIGH WATER =  +0.00 FEET  ",
    "MEAN LOW WATER  -  MEAN LOWER LOW  WATER =  +0.00 FEET  ",
    "MEAN WATER LEVEL - MEAN LOWER LOW  WATER =  +1.06 FEET   = Z0",
    "",
    "",
};

// Modification 75.5 / 14.4920521 - 5 = 0.2097522 h; demodified intervals 3.2402 h
// (+03:14) and 9.4502 h (+09:27); mean local interval 3.2404 h (+03:14); high water
// full and change 3.4522 h (+03:27).
const std::vector<std::string> workedPageTwo = {
    titleLine,
    " ",
    workedHeaderLine1,
    " ",
    "",
    "",
    workedHeaderLine3,
    "",
    "TIME ZONE (HOURS AND DECIMALS, WEST +) =  +5.00",
    "",
    "MODIFICATION TO LTI =  +0.21 HOURS",
    "",
    "DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +03:14, LOW +09:27",
    "",
    "MEAN LOCAL LUNITIDAL INTERVAL = +03:14 ",
    "",
    "HIGH WATER FULL AND CHANGE    = +03:27 ",
};

std::string padded(std::string_view line) {
    std::string row(line);
    row.resize(screenColumns, ' ');
    return row;
}

// A screen, a printer that keeps its bytes, and a trap that writes as the real one.
struct ReportFixture {
    ScreenModel screen;
    CapturingDevices devices;
    PrinterChannel printer;
    RecordingErrorTrap trap{screen};
    ReportOutput output{screen, printer, trap};

    explicit ReportFixture(bool printerOpens = true) {
        if (!printerOpens) devices.log.openError = ErrorNumber::deviceUnavailable;
        const auto opened = printer.open(devices, "LPT1");
        EXPECT_EQ(opened.has_value(), printerOpens);
    }

    // Screen rows 1..lines.size() against whole lines, blanks to column 80 included.
    void expectScreenRows(const std::vector<std::string>& lines) const {
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const int rowNumber = static_cast<int>(index) + 1;
            SCOPED_TRACE(testing::Message() << "screen row " << rowNumber);
            EXPECT_EQ(screen.row(rowNumber), padded(lines[index]));
        }
    }
};

TEST(PageHeading, TitleLineCarriesTheDateOfTheRun) {
    EXPECT_EQ(makeTitleLine(reportDate), titleLine);
    EXPECT_EQ(makeTitleLine(reportDate).size(), 19u + 8u + 15u + 10u);
    const PageHeading heading = makePageHeading(reportDate);
    EXPECT_EQ(heading.lines, (std::array<std::string, 4>{titleLine, " ", " ", " "}));
}

// The pages run the stages of the stage table in its order: both pages leave the very
// values, and report the very errors, of runReductionStages. The station has overtides
// and a diurnal tide, so that each stage takes values of the stages before it; the
// second has H(M2) = 0, so every ratio to M2 fails and keeps the first one's value.
TEST(ReportPages, RunTheStagesOfTheTableInItsOrder) {
    Station mixed = workedStation();
    setConstituent(mixed.constants, Constituent::M4, 0.2, 35.0);
    setConstituent(mixed.constants, Constituent::M6, 0.06, 211.0);
    setConstituent(mixed.constants, Constituent::N2, 0.2, 190.0);
    setConstituent(mixed.constants, Constituent::K1, 0.5, 100.8);
    setConstituent(mixed.constants, Constituent::O1, 0.33, 97.3);
    Station zeroM2 = mixed;
    zeroM2.constants.amplitude[static_cast<std::size_t>(Constituent::M2)] = 0.0;
    Station paged;
    Station staged;
    for (const Station& next : {mixed, zeroM2}) {
        SCOPED_TRACE(next.constants.H(Constituent::M2) == 0.0 ? "H(M2) = 0" : "mixed tide");
        paged.header = staged.header = next.header;
        paged.constants = staged.constants = next.constants;

        ReportFixture fixture;
        writeReportPageOne(fixture.output, headingFor(paged), paged);
        writeReportPageTwo(fixture.output, headingFor(paged), paged);
        ScreenModel screen;
        RecordingErrorTrap trap(screen);
        runReductionStages(staged, trap);

        EXPECT_EQ(fixture.trap.errors, trap.errors);
        EXPECT_EQ(differingFields(paged.results, staged.results), std::vector<std::string>{});
    }
}

// The whole printed report of one station: page one, page two straight after it, the
// form feed, and CR LF after every line and nothing else.
TEST(ReportPages, WorkedStationPrintsBothPagesByteForByte) {
    ReportFixture fixture;
    Station station = workedStation();
    const PageHeading heading = headingFor(station);

    writeReportPageOne(fixture.output, heading, station);
    fixture.expectScreenRows({workedPageOne.begin(), workedPageOne.begin() + 22});
    EXPECT_EQ(fixture.screen.row(23), padded(""));  // the closing lines are printer-only
    EXPECT_EQ(fixture.screen.cursorRow(), 23);

    writeReportPageTwo(fixture.output, heading, station);
    fixture.expectScreenRows(workedPageTwo);
    EXPECT_EQ(fixture.screen.rowTrimmed(18), "");

    ejectPrinterPage(fixture.output);

    std::vector<std::string> printed = workedPageOne;
    printed.insert(printed.end(), workedPageTwo.begin(), workedPageTwo.end());
    printed.push_back("\f");
    EXPECT_EQ(fixture.devices.log.bytes, printerBytes(printed));
    EXPECT_EQ(fixture.devices.log.closeCount, 1);
    EXPECT_FALSE(fixture.printer.isOpen());
    EXPECT_TRUE(fixture.trap.errors.empty());
}

// With H(M2) = 0 the five divisions by it fail before the ratio line, and both
// refinements of page two divide 0 by 0. Each report stands at the cursor where the
// step ran, with the next page line behind it; the printed copy has none of them.
TEST(ReportPages, FailedStepsReportAmongThePageLinesAndNotOnPaper) {
    ReportFixture fixture;
    Station station;
    station.constants.amplitude[4] = 0.5;  // H(K1): (K1+O1)/M2 divides 0.5 by 0
    station.header.headerLine1 = "ZERO M2 STATION";
    station.header.unit = HeightUnit::feet;
    const PageHeading heading = headingFor(station);

    writeReportPageOne(fixture.output, heading, station);
    EXPECT_EQ(fixture.trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow,
                                        ErrorNumber::overflow, ErrorNumber::divisionByZero,
                                        ErrorNumber::overflow}));
    // The five reports take 51 columns, so the ratio line wraps onto the next row and
    // every row below moves down by one. The type stays that of the ratio held (0).
    fixture.expectScreenRows({
        titleLine,
        "",
        "ZERO M2 STATION",
        "",
        "PHASE    AGE =   +0.00 HOURS",
        "PARALLAX AGE =   +0.00 HOURS",
        "DIURNAL  AGE =   +0.00 HOURS",
        "",
        "ERR0R # 6 ERR0R # 6 ERR0R # 6 ERR0R # 11 ERR0R # 6 (K1+O1)/M2 =  0.00   --   TID",
        "ES SEMIDIURNAL",
        "",
        "MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +00:00, LOW +06:13",
        "",
        "MEAN    RANGE    =  +0.00 FEET",
        "SPRING  RANGE    =  +0.00 FEET        NEAP    RANGE    =  +0.00 FEET",
        "PERIGEE RANGE    =  +0.00 FEET        APOGEE  RANGE    =  +0.00 FEET",
        "",
        "MEAN HIGH WATER  =  +0.00 FEET        MEAN LOW  WATER  =  +0.00 FEET",
        "MEAN TIDE LEVEL - MEAN WATER LEVEL =  +0.00 FEET",
        "",
        "MEAN HIGHER HIGH WATER - MEAN HIGH WATER =  +0.32 FEET",
        "MEAN LOW WATER  -  MEAN LOWER LOW  WATER =  +0.32 FEET",
        "MEAN WATER LEVEL - MEAN LOWER LOW  WATER =  +0.32 FEET   = Z0",
        "",
    });

    fixture.trap.errors.clear();
    writeReportPageTwo(fixture.output, heading, station);
    EXPECT_EQ(fixture.trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow}));
    fixture.expectScreenRows({
        titleLine,
        "",
        "ZERO M2 STATION",
        "",
        "",
        "",
        "",  // an empty headerLine3 keeps its row
        "",
        "TIME ZONE (HOURS AND DECIMALS, WEST +) =  +0.00",
        "",
        "MODIFICATION TO LTI =  +0.00 HOURS",
        "",
        "DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +00:00, LOW +06:13",
        "",
        "ERR0R # 6 MEAN LOCAL LUNITIDAL INTERVAL = +00:00",
        "",
        "ERR0R # 6 HIGH WATER FULL AND CHANGE    = +00:00",
    });
    ejectPrinterPage(fixture.output);

    EXPECT_EQ(fixture.devices.log.bytes,
              printerBytes({
                  titleLine,
                  " ",
                  "ZERO M2 STATION",
                  " ",
                  "PHASE    AGE =   +0.00 HOURS",
                  "PARALLAX AGE =   +0.00 HOURS",
                  "DIURNAL  AGE =   +0.00 HOURS",
                  "",
                  "(K1+O1)/M2 =  0.00   --   TIDES SEMIDIURNAL",
                  "",
                  "MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +00:00, LOW +06:13",
                  "",
                  "MEAN    RANGE    =  +0.00 FEET  ",
                  "SPRING  RANGE    =  +0.00 FEET        NEAP    RANGE    =  +0.00 FEET  ",
                  "PERIGEE RANGE    =  +0.00 FEET        APOGEE  RANGE    =  +0.00 FEET  ",
                  "",
                  "MEAN HIGH WATER  =  +0.00 FEET        MEAN LOW  WATER  =  +0.00 FEET  ",
                  "MEAN TIDE LEVEL - MEAN WATER LEVEL =  +0.00 FEET  ",
                  "",
                  "MEAN HIGHER HIGH WATER - MEAN HIGH WATER =  +0.32 FEET  ",
                  "MEAN LOW WATER  -  MEAN LOWER LOW  WATER =  +0.32 FEET  ",
                  "MEAN WATER LEVEL - MEAN LOWER LOW  WATER =  +0.32 FEET   = Z0",
                  "",
                  "",
                  titleLine,
                  " ",
                  "ZERO M2 STATION",
                  " ",
                  "",
                  "",
                  "",
                  "",
                  "TIME ZONE (HOURS AND DECIMALS, WEST +) =  +0.00",
                  "",
                  "MODIFICATION TO LTI =  +0.00 HOURS",
                  "",
                  "DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +00:00, LOW +06:13",
                  "",
                  "MEAN LOCAL LUNITIDAL INTERVAL = +00:00 ",
                  "",
                  "HIGH WATER FULL AND CHANGE    = +00:00 ",
                  "\f",
              }));
}

// The unit name fills a field of six: two blanks after FEET, none after METERS, and a
// longer name loses what does not fit.
TEST(ReportPages, UnitLabelStandsInItsFieldBehindEveryHeight) {
    struct UnitCase {
        HeightUnit unit;
        std::string springNeapRow;
        std::string datumRow;
    };
    const std::vector<UnitCase> cases = {
        {HeightUnit::feet, "SPRING  RANGE    =  +2.65 FEET        NEAP    RANGE    =  +1.48 FEET  ",
         "MEAN WATER LEVEL - MEAN LOWER LOW  WATER =  +1.06 FEET   = Z0"},
        {HeightUnit::metres,
         "SPRING  RANGE    =  +2.65 METERS      NEAP    RANGE    =  +1.48 METERS",
         "MEAN WATER LEVEL - MEAN LOWER LOW  WATER =  +1.06 METERS = Z0"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.springNeapRow);
        ReportFixture fixture;
        Station station = workedStation(c.unit);
        writeReportPageOne(fixture.output, headingFor(station), station);
        EXPECT_EQ(fixture.screen.row(14), padded(c.springNeapRow));
        EXPECT_EQ(fixture.screen.row(22), padded(c.datumRow));
        const std::string& bytes = fixture.devices.log.bytes;
        EXPECT_NE(bytes.find("\r\n" + c.springNeapRow + "\r\n"), std::string::npos);
        EXPECT_NE(bytes.find("\r\n" + c.datumRow + "\r\n"), std::string::npos);
    }
}

// Whatever the printer does, both pages look on the screen exactly as they do with a
// printer that works, and nothing goes to the trap: the channel's job record keeps the
// first failure and the lines lost, for the one report after the job.
TEST(ReportPages, APrinterThatFailsLeavesThePagesAsTheyAre) {
    struct Case {
        const char* name;
        std::optional<ErrorNumber> openError;
        std::set<int> failingWrites;
        std::optional<ErrorNumber> closeError;
        ErrorNumber firstFailure;
        int linesLost;
        std::vector<int> linesMissing;  // 0-based printer lines that do not arrive
    };
    const std::vector<Case> cases = {
        {"the printer cannot be opened",
         ErrorNumber::deviceUnavailable,
         {},
         std::nullopt,
         ErrorNumber::deviceUnavailable,
         42,
         {}},
        {"the parallax age line is lost",
         std::nullopt,
         {6},
         std::nullopt,
         ErrorNumber::deviceFault,
         1,
         {5}},
        {"the spooler refuses the job",
         std::nullopt,
         {},
         ErrorNumber::deviceFault,
         ErrorNumber::deviceFault,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        CapturingDevices devices;
        devices.log.openError = c.openError;
        devices.log.failingWrites = c.failingWrites;
        devices.log.closeError = c.closeError;
        PrinterChannel printer;
        RecordingErrorTrap trap{screen};
        ReportOutput output{screen, printer, trap};
        EXPECT_EQ(printer.open(devices, "LPT1").has_value(), !c.openError);
        Station station = workedStation();
        const PageHeading heading = headingFor(station);

        writeReportPageOne(output, heading, station);
        for (int row = 1; row <= scrollingRows; ++row) {
            const auto index = static_cast<std::size_t>(row - 1);
            EXPECT_EQ(screen.row(row), padded(row <= 22 ? workedPageOne[index] : ""))
                << "page one row " << row;
        }
        EXPECT_EQ(screen.cursorRow(), 23);
        writeReportPageTwo(output, heading, station);
        for (int row = 1; row <= scrollingRows; ++row) {
            const auto index = static_cast<std::size_t>(row - 1);
            EXPECT_EQ(screen.row(row), padded(row <= 17 ? workedPageTwo[index] : ""))
                << "page two row " << row;
        }
        ejectPrinterPage(output);

        EXPECT_TRUE(trap.errors.empty());
        EXPECT_FALSE(printer.isOpen());
        EXPECT_EQ(printer.job().firstFailure, c.firstFailure);
        EXPECT_EQ(printer.job().linesSent, 42);
        EXPECT_EQ(printer.job().linesLost, c.linesLost);
        if (!c.openError) {
            std::vector<std::string> printed = workedPageOne;
            printed.insert(printed.end(), workedPageTwo.begin(), workedPageTwo.end());
            printed.push_back("\f");
            for (auto it = c.linesMissing.rbegin(); it != c.linesMissing.rend(); ++it) {
                printed.erase(printed.begin() + *it);
            }
            EXPECT_EQ(devices.log.bytes, printerBytes(printed));
            EXPECT_EQ(devices.log.closeCount, 1);
        }
    }
}

}  // namespace
}  // namespace estuvane

/*
 * Puts a known station out of order, reduces it, and checks which steps fail, which output columns
 * go empty with them and which keep their values. Each test fills a StationReduction by hand;
 * where there is a station to work on, reduceStation then changes that object in place, and the
 * errors or columns are read back from it. The table-driven test also prints the pages from a copy
 * of the same input, which holds the batch reduction and the pages to the same failures and the
 * same bits.
 */
#include "report/station_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "report/printed_pages.h"
#include "report/station_columns.h"
#include "test_support/harbour_station.h"
#include "test_support/recording_trap.h"

namespace estuvane {
namespace {

// One change to the sound station and all that must follow from it. change is a plain function
// pointer, so its lambdas can capture nothing.
struct Row {
    std::string what;
    void (*change)(Station&);
    // A step that fails twice is listed twice, as high_water_time_h is in both damaged rows.
    std::vector<std::string> failedSteps;  // "name:number", in order
    // Looked up by name, so the order is free. A misspelt name matches no column, and the column
    // that was meant then fails the test as unexpectedly empty.
    std::vector<std::string> missing;      // columns left empty; every other one has a value
};

const Row rows[] = {
    {"a sound station", [](Station&) {}, {}, {}},
    // The five divisions by H(M2) fail; every value built on a ratio or on the tide's
    // phase goes with them, the ages and the modification for longitude stay.
    {"no M2",
     [](Station& s) { s.constants.amplitude[1] = 0.0; },
     {"ratio_m4:11", "ratio_m6:6", "ratio_s2:11", "type_ratio:11", "ratio_n2:11",
      "high_water_time_h:6", "high_water_time_h:6"},
     {"type_ratio", "tide_type", "greenwich_hwi_h", "greenwich_lwi_h", "mean_range", "spring_range",
      "neap_range", "perigee_range", "apogee_range", "mhw", "mlw", "mtl_minus_mwl",
      "mhhw_minus_mhw", "mlw_minus_mllw", "z0", "demodified_hwi_h", "demodified_lwi_h",
      "mean_local_interval_h", "hw_full_and_change_h"}},
    // 2 k(M2) overflows: the overtide phases fail, and with them the intervals and
    // heights, while the ages and the type ratio, which do not use them, stay.
    {"k(M2) of 1E308",
     [](Station& s) { s.constants.epoch[1] = 1e308; },
     {"phase_m4:6", "phase_m6:6", "spring_neap_term:6", "high_water_time_h:6",
      "high_water_time_h:6"},
     {"greenwich_hwi_h", "greenwich_lwi_h", "mean_range", "spring_range", "neap_range",
      "perigee_range", "apogee_range", "mhw", "mlw", "mtl_minus_mwl", "mhhw_minus_mhw",
      "mlw_minus_mllw", "z0", "demodified_hwi_h", "demodified_lwi_h", "mean_local_interval_h",
      "hw_full_and_change_h"}},
};

TEST(StationReduction, FailedStepsAndTheValuesTheyReach) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StationReduction reduction;
        reduction.station = harbourStation();
        row.change(reduction.station);
        // Copied after the change and before the reduction, which works on reduction.station in
        // place: the pages must start from the same input, not from reduced results.
        const Station asRead = reduction.station;
        reduceStation(reduction);

        std::vector<std::string> failed;
        failed.reserve(reduction.failures.size());
        for (const StepFailure& failure : reduction.failures) {
            failed.push_back(std::string(failure.step) + ":" +
                             std::to_string(errorCode(failure.number)));
        }
        // The vectors are compared whole, so the order of the failures and their repeats count
        // too.
        EXPECT_EQ(failed, row.failedSteps);

        // The pages on the same station: the same failures in the same order, and every
        // value the batch output keeps is theirs to the bit.
        RecordingErrorTrap pageTrap;
        Station paged = asRead;
        // The returned pages are dropped; the call is made for the errors it leaves in the trap
        // and the results it leaves in paged.
        static_cast<void>(printedPages(paged, "2000/01/01", pageTrap));
        // Numbers without step names, since numbers are what the trap's list is compared by.
        std::vector<ErrorNumber> failedNumbers;
        failedNumbers.reserve(reduction.failures.size());
        for (const StepFailure& failure : reduction.failures) {
            failedNumbers.push_back(failure.number);
        }
        EXPECT_EQ(failedNumbers, pageTrap.errors);

        for (const StationColumn& column : stationColumns()) {
            if (column.kind != ColumnKind::value) continue;
            SCOPED_TRACE(column.name);
            const ColumnValue value = column.value(reduction);
            const bool expectMissing =
                std::find(row.missing.begin(), row.missing.end(), column.name) != row.missing.end();
            // Checked both ways: a listed column must be empty, and one that is not listed must
            // have a value.
            EXPECT_EQ(value.kind == ColumnValue::Kind::missing, expectMissing);
            if (expectMissing) {
                EXPECT_TRUE(value.error.has_value());
            }
        }
        for (std::size_t field = 0; field < resultFields.size(); ++field) {
            // A result with an error has no value to compare. resultErrors is indexed in step with
            // resultFields.
            if (reduction.resultErrors[field]) continue;
            SCOPED_TRACE(resultFields[field].name);
            // Comparing the bits tells 0.0 from -0.0 and lets a NaN equal the same NaN; comparing
            // doubles would do neither.
            EXPECT_EQ(
                std::bit_cast<std::uint64_t>(reduction.station.results.*resultFields[field].member),
                std::bit_cast<std::uint64_t>(paged.results.*resultFields[field].member));
        }
    }
}

TEST(StationReduction, AValueReachedByTwoFailuresTakesTheEarliestNumber) {
    // H(M2) = 0 and H(M4) = 0: ratio_m4 fails with 6 (0 / 0) before ratio_s2 fails
    // with 11, and the Greenwich intervals, which need both, take the 6.
    StationReduction reduction;
    reduction.station = harbourStation();
    reduction.station.constants.amplitude[1] = 0.0;
    // With M4 zero as well, its ratio is 0 / 0 and gives 6; a nonzero amplitude over zero gives
    // 11, as ratio_s2 does below.
    reduction.station.constants.amplitude[5] = 0.0;
    reduceStation(reduction);
    EXPECT_EQ(reduction.resultError(ResultField::ratioM4), ErrorNumber::overflow);
    EXPECT_EQ(reduction.resultError(ResultField::ratioS2), ErrorNumber::divisionByZero);
    EXPECT_EQ(reduction.resultError(ResultField::zoneMeridianHighInterval), ErrorNumber::overflow);
    // No error here: the age does not use the two amplitudes, so the failures must not spread to
    // it.
    EXPECT_EQ(reduction.resultError(ResultField::phaseAge), std::nullopt);
}

TEST(StationReduction, ATimeZoneNotReadLeavesOutWhatDependsOnIt) {
    StationReduction reduction;
    reduction.station = harbourStation();
    // Zero is a usable offset, so the arithmetic runs through without a failure. Only the error
    // set on the next line tells that the zone is not known, and the columns must go empty because
    // of it.
    reduction.station.header.zone = ZoneOffset::fromWestHours(0.0);  // what the reader leaves
    reduction.headerErrors.timeZone = ErrorNumber::readPastEnd;
    reduceStation(reduction);
    EXPECT_TRUE(reduction.failures.empty());  // the reader's own failures are the caller's
    // The columns with an error use the time zone; those with nullopt do not, and must keep their
    // values.
    const struct {
        std::string_view column;
        std::optional<ErrorNumber> error;
    } expected[] = {
        {"utc_offset_h", ErrorNumber::readPastEnd},
        {"lti_modification_h", ErrorNumber::readPastEnd},
        {"demodified_hwi_h", ErrorNumber::readPastEnd},
        {"mean_local_interval_h", ErrorNumber::readPastEnd},
        {"hw_full_and_change_h", ErrorNumber::readPastEnd},
        {"longitude_east_deg", std::nullopt},
        {"greenwich_hwi_h", std::nullopt},
        {"mean_range", std::nullopt},
        {"z0", std::nullopt},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.column);
        const auto column =
            std::find_if(stationColumns().begin(), stationColumns().end(),
                         [&](const StationColumn& c) { return c.name == row.column; });
        // An ASSERT, because the iterator is dereferenced next: a name that is not among the
        // columns has to end the test here.
        ASSERT_NE(column, stationColumns().end());
        const ColumnValue value = column->value(reduction);
        EXPECT_EQ(value.error, row.error);
        EXPECT_EQ(value.kind == ColumnValue::Kind::missing, row.error.has_value());
    }
}

// reduceStation is not called: openError alone must empty every value column but the file name,
// and each empty one must carry that same error.
TEST(StationReduction, AFileThatDidNotOpenHasOnlyItsName) {
    StationReduction reduction;
    reduction.fileName = "missing.txt";
    reduction.openError = ErrorNumber::fileNotFound;
    for (const StationColumn& column : stationColumns()) {
        if (column.kind != ColumnKind::value) continue;
        SCOPED_TRACE(column.name);
        const ColumnValue value = column.value(reduction);
        if (column.name == "file") {
            EXPECT_EQ(value.text, "missing.txt");
        } else {
            EXPECT_EQ(value.kind, ColumnValue::Kind::missing);
            EXPECT_EQ(value.error, ErrorNumber::fileNotFound);
        }
    }
}

}  // namespace
}  // namespace estuvane

/*
 * Compares the reach computed from the step table with the fields that really become NaN when
 * failed values are replaced by NaN, and checks which error number each field is given. The first
 * test runs the reductions on a harbour station altered to fail in various places, and feeds the
 * logged failures to both sides. The other tests use hand-written failures and the tables
 * themselves.
 */
#include "reduce/failure_reach.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "reduce/stages.h"
#include "test_support/harbour_station.h"
#include "test_support/poisoned_run.h"

namespace estuvane {
namespace {

// Names instead of bits make a mismatch readable; both sides are listed in the order of
// resultFields, so equal sets give equal lists.
std::vector<std::string> names(ResultFieldSet fields) {
    std::vector<std::string> list;
    for (const ResultFieldRow& row : resultFields) {
        if (fields.contains(row.field)) list.emplace_back(row.name);
    }
    return list;
}

// Finite in itself, but a product with 10 or a sum of two such values overflows, so the failure
// arises inside a step and not in the input.
constexpr double huge = 1e308;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct Row {
    std::string what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(Station&);
};

// Stations whose reductions fail in different places.
const Row rows[] = {
    {"no M2", [](Station& s) { setConstituent(s.constants, Constituent::M2, 0.0, 100.0); }},
    {"no M2 and no M4",
     [](Station& s) {
         setConstituent(s.constants, Constituent::M2, 0.0, 100.0);
         setConstituent(s.constants, Constituent::M4, 0.0, 0.0);
     }},
    {"k(M2) of 1E308", [](Station& s) { s.constants.epoch[1] = huge; }},
    {"k(S2) infinite", [](Station& s) { s.constants.epoch[2] = infinity; }},
    {"k(K1) infinite", [](Station& s) { s.constants.epoch[4] = infinity; }},
    {"k(O1) NaN", [](Station& s) { s.constants.epoch[6] = notANumber; }},
    {"H(K1) of 1E308", [](Station& s) { s.constants.amplitude[4] = huge; }},
    {"H(K1) and H(O1) of 1E308",
     [](Station& s) {
         s.constants.amplitude[4] = huge;
         s.constants.amplitude[6] = huge;
     }},
    {"H(S2) of 1E308", [](Station& s) { s.constants.amplitude[2] = huge; }},
    {"H(M6) of 1E308", [](Station& s) { s.constants.amplitude[7] = huge; }},
    {"H(MU2) infinite", [](Station& s) { s.constants.amplitude[13] = infinity; }},
    {"a time zone of 1E308", [](Station& s) { s.header.zone = ZoneOffset::fromWestHours(huge); }},
    {"H(M2) NaN", [](Station& s) { s.constants.amplitude[1] = notANumber; }},
};

// The reach the table gives is the reach the code has: the fields the steps after a
// failure leave NaN when the failed value is NaN.
TEST(FailureReach, TheTableReachesWhatANotANumberReaches) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Station station = harbourStation();
        row.change(station);
        // The run works on station by reference, so the altered input is copied first for the
        // poisoned runs to start from.
        const Station asRead = station;
        FailureLog log;
        runReductionStages(station, log);
        std::vector<ReductionStep> failed;
        for (const TrappedFailure& failure : log.failures) {
            ASSERT_TRUE(failure.step.has_value());
            // The assertion above has already ruled out an empty step; the fallback is never
            // taken.
            failed.push_back(failure.step.value_or(ReductionStep::phaseAge));
        }
        // A zone of 1E308 hours is still finite and subtracting it need not overflow, so this
        // station may log no failure at all.
        if (row.what != "a time zone of 1E308") {
            EXPECT_FALSE(failed.empty());
        }
        // Dropping the earlier failures one by one lets the reach of a later one be seen where an
        // earlier one would cover it.
        for (std::size_t first = 0; first < failed.size(); ++first) {
            SCOPED_TRACE(first);
            const std::span<const ReductionStep> poisoned = std::span(failed).subspan(first);
            EXPECT_EQ(names(fieldsReached(poisoned, false)),
                      names(fieldsLeftNaN(asRead, first, false)));
        }
        // Runs even when no step failed, and then compares the reach of the time zone alone.
        EXPECT_EQ(names(fieldsReached(failed, true)), names(fieldsLeftNaN(asRead, 0, true)));
    }
}

TEST(FailureReach, EachValueTakesTheNumberOfTheEarliestFailureThatReachesIt) {
    using F = ResultField;
    using S = ReductionStep;
    // The order matters: ratioM4 comes first, so its overflow wins in every field that a later
    // failure also reaches, unless the field's own step failed.
    const std::vector<TrappedFailure> failures = {
        {S::ratioM4, ErrorNumber::overflow},
        {std::nullopt, ErrorNumber::noBlank},  // outside the reductions: reaches nothing
        {S::ratioS2, ErrorNumber::divisionByZero},
        {S::highWaterTimeSolar, ErrorNumber::divisionByZero},
    };
    // The time zone's number differs from the others, so a field that carries it can only have got
    // it from the zone.
    const ResultErrors errors = resultErrorsOf(failures, ErrorNumber::readPastEnd);
    const struct {
        ResultField field{};
        std::optional<ErrorNumber> error;
    } expected[] = {
        {F::phaseAge, std::nullopt},
        {F::ratioM4, ErrorNumber::overflow},
        {F::ratioS2, ErrorNumber::divisionByZero},
        {F::zoneMeridianHighInterval, ErrorNumber::overflow},  // from ratio_m4
        {F::springRange, ErrorNumber::overflow},               // mean range, from ratio_m4
        {F::ltiModification, ErrorNumber::readPastEnd},        // the time zone alone
        {F::fullChangeAngle, ErrorNumber::overflow},           // the lunar time, from ratio_m4
        {F::stationLongitude, std::nullopt},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(resultFieldName(row.field));
        EXPECT_EQ(errors[static_cast<std::size_t>(row.field)], row.error);
    }

    // Alone, the last failure reaches the full and change but not the angle before it.
    const ResultErrors last = resultErrorsOf(std::span(failures).last(1), std::nullopt);
    EXPECT_EQ(last[static_cast<std::size_t>(F::highWaterFullAndChange)],
              ErrorNumber::divisionByZero);
    EXPECT_EQ(last[static_cast<std::size_t>(F::fullChangeAngle)], std::nullopt);
    // It reads highWaterTime before the solar refinement stores it again, so a failure of that
    // later step does not reach back to it.
    EXPECT_EQ(last[static_cast<std::size_t>(F::meanLocalInterval)], std::nullopt);
}

TEST(ReductionSteps, EveryFieldIsStoredByAStepAndNamedOnce) {
    ResultFieldSet stored;
    for (const ReductionStepRow& row : reductionSteps) stored.add(row.target);
    for (const ResultFieldRow& row : resultFields) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(stored.contains(row.field));
        for (const ResultFieldRow& other : resultFields) {
            // Stopping at the field itself compares it only with those before it, so each pair is
            // checked once and no field is compared with itself.
            if (other.field == row.field) break;
            EXPECT_NE(other.name, row.name);
            // Two rows sharing a member would make two fields stand for the same stored value.
            EXPECT_NE(other.member, row.member);
        }
    }
}

}  // namespace
}  // namespace estuvane

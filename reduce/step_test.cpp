/*
 * Checks that Checked arithmetic keeps the first failure and that storeStep keeps failed values
 * out of the results. The arithmetic tests run tables of small expressions and compare the error
 * number, and the value too where success is expected. The storeStep tests drive both overloads
 * with a recording trap and look at the return value, the target field and the trap's record
 * together. They all use the meanRange step, whose table row must lead to results.meanRange.
 */
#include "reduce/step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "reduce/reduction_steps.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Still finite, so Checked accepts it as an operand, while doubling or squaring it gives infinity.
constexpr double largest = std::numeric_limits<double>::max();

struct OperationCase {
    std::string name;
    // A callable, so that the expression runs inside the loop, under the trace that names its
    // case.
    std::function<Checked()> evaluate;
    double expectedValue;  // compared only when expectedError is noError: a failed value
                           // is never stored, whatever it holds
    ErrorNumber expectedError;
};

TEST(CheckedTest, EachOperationReportsItsOwnFailure) {
    // One operand of each binary operation is a Checked, which selects the checked operator; two
    // plain doubles would be divided or multiplied unchecked. A divisor of -0.0 compares equal to
    // 0.0 and so fails before any division. Underflow to 0 is a success, because only a non-finite
    // result counts as overflow.
    const OperationCase cases[] = {
        {"6 / 3", [] { return Checked(6.0) / 3.0; }, 2.0, noError},
        {"1 / 0", [] { return Checked(1.0) / 0.0; }, 0.0, ErrorNumber::divisionByZero},
        {"-1 / -0", [] { return Checked(-1.0) / -0.0; }, 0.0, ErrorNumber::divisionByZero},
        {"0 / 0", [] { return Checked(0.0) / 0.0; }, 0.0, ErrorNumber::overflow},
        {"0 / 5", [] { return Checked(0.0) / 5.0; }, 0.0, noError},
        {"max * 2", [] { return Checked(largest) * 2.0; }, 0.0, ErrorNumber::overflow},
        {"max + max", [] { return Checked(largest) + largest; }, 0.0, ErrorNumber::overflow},
        {"-max - max", [] { return Checked(-largest) - largest; }, 0.0, ErrorNumber::overflow},
        {"1E300 / 1E-300", [] { return Checked(1e300) / 1e-300; }, 0.0, ErrorNumber::overflow},
        {"1E-300 * 1E-300 underflows to 0", [] { return Checked(1e-300) * 1e-300; }, 0.0, noError},
        {"-(2.5)", [] { return -Checked(2.5); }, -2.5, noError},
        {"exp(1000)", [] { return checkedExp(1000.0); }, 0.0, ErrorNumber::overflow},
        {"exp(-1000) underflows to 0", [] { return checkedExp(-1000.0); }, 0.0, noError},
        {"floor(-0.1)", [] { return checkedFloor(-0.1); }, -1.0, noError},
        {"atan(1E300)", [] { return checkedAtan(1e300); }, std::atan(1e300), noError},
        {"abs(-3)", [] { return checkedAbs(-3.0); }, 3.0, noError},
        {"infinity as operand", [] { return Checked(infinity); }, 0.0, ErrorNumber::overflow},
        {"NaN as operand", [] { return Checked(notANumber); }, 0.0, ErrorNumber::overflow},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked result = c.evaluate();
        EXPECT_EQ(result.error, c.expectedError);
        if (c.expectedError == noError) {
            EXPECT_EQ(result.value, c.expectedValue);
        }
    }
}

// An overflow must not be hidden by a later operation that would turn it back into an
// ordinary number, and of two failures the one evaluated first is reported.
TEST(CheckedTest, FirstFailureInWrittenOrderWins) {
    // A failed Checked holds the value 0.0, so an operator has to test the errors before the
    // values. In (1 / 0) / 0 the second division would otherwise see 0 / 0 and report an overflow
    // in place of the division by zero.
    const OperationCase cases[] = {
        {"x / (max * 2) would be 0", [] { return Checked(1.0) / (Checked(largest) * 2.0); }, 0.0,
         ErrorNumber::overflow},
        {"atan(max * 2) would be pi/2", [] { return checkedAtan(Checked(largest) * 2.0); }, 0.0,
         ErrorNumber::overflow},
        {"exp(-(max * 2)) would be 0", [] { return checkedExp(-(Checked(largest) * 2.0)); }, 0.0,
         ErrorNumber::overflow},
        {"(max * 2) * 0 would be NaN", [] { return Checked(largest) * 2.0 * 0.0; }, 0.0,
         ErrorNumber::overflow},
        {"(1 / 0) + (max * 2)", [] { return Checked(1.0) / 0.0 + Checked(largest) * 2.0; }, 0.0,
         ErrorNumber::divisionByZero},
        {"(max * 2) + (1 / 0)", [] { return Checked(largest) * 2.0 + Checked(1.0) / 0.0; }, 0.0,
         ErrorNumber::overflow},
        {"(0 / 0) / 0", [] { return Checked(0.0) / 0.0 / 0.0; }, 0.0, ErrorNumber::overflow},
        {"(1 / 0) / 0", [] { return Checked(1.0) / 0.0 / 0.0; }, 0.0, ErrorNumber::divisionByZero},
        {"floor(1 / 0)", [] { return checkedFloor(Checked(1.0) / 0.0); }, 0.0,
         ErrorNumber::divisionByZero},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.evaluate().error, c.expectedError);
    }
}

TEST(CheckedTest, EvaluatesExactlyAsPlainDoubles) {
    // 0.1 + 0.2 - 0.3 is not 0 in binary; the checked sum must round the same way.
    const Checked sum = Checked(0.1) + 0.2 - 0.3;
    // Exact equality is intended: both sides take the same two rounding steps and leave about
    // 5.55e-17.
    EXPECT_EQ(sum.value, 0.1 + 0.2 - 0.3);
    EXPECT_NE(sum.value, 0.0);
}

TEST(SignOfTest, ZeroOnlyForAnExactZero) {
    // 5e-324 is the smallest positive double, so a comparison against a tolerance would fail here.
    // Both comparisons in signOf are false for -0.0, which therefore gives 0.0.
    const struct {
        double value;
        double expected;
    } cases[] = {
        {2.5, 1.0}, {-2.5, -1.0}, {0.0, 0.0}, {-0.0, 0.0}, {5e-324, 1.0}, {-5e-324, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(signOf(c.value), c.expected);
    }
}

TEST(StoreStepTest, SuccessStoresAndReportsNothing) {
    RecordingErrorTrap trap;
    ReductionResults results;
    // Differs from both values stored below, so a call that stored nothing would show.
    results.meanRange = 7.0;
    EXPECT_TRUE(storeStep(results, ReductionStep::meanRange, Checked(3.0) * 2.0, trap));
    EXPECT_EQ(results.meanRange, 6.0);
    // Takes the std::expected overload, which must replace the 6.0 left by the first call.
    EXPECT_TRUE(storeStep(results, ReductionStep::meanRange,
                          std::expected<double, ErrorNumber>(-1.5), trap));
    EXPECT_EQ(results.meanRange, -1.5);
    EXPECT_TRUE(trap.errors.empty());
}

TEST(StoreStepTest, FailureReportsOnceAndKeepsTheTarget) {
    struct FailureCase {
        std::string name;
        // A callable hides which overload a case uses, so one loop can check both against the same
        // rules.
        std::function<bool(ReductionResults&, ErrorTrap&)> store;
        ErrorNumber expectedError;
    };
    const FailureCase cases[] = {
        {"checked 1 / 0",
         [](ReductionResults& results, ErrorTrap& trap) {
             return storeStep(results, ReductionStep::meanRange, Checked(1.0) / 0.0, trap);
         },
         ErrorNumber::divisionByZero},
        {"checked overflow",
         [](ReductionResults& results, ErrorTrap& trap) {
             return storeStep(results, ReductionStep::meanRange, Checked(largest) * largest, trap);
         },
         ErrorNumber::overflow},
        {"expected with an error number",
         [](ReductionResults& results, ErrorTrap& trap) {
             return storeStep(
                 results, ReductionStep::meanRange,
                 std::expected<double, ErrorNumber>(std::unexpected(ErrorNumber::divisionByZero)),
                 trap);
         },
         ErrorNumber::divisionByZero},
        {"expected holding an infinity",
         [](ReductionResults& results, ErrorTrap& trap) {
             // The expected does hold a value here, so it passes the overload's first test and
             // fails only once it has become a Checked.
             return storeStep(results, ReductionStep::meanRange,
                              std::expected<double, ErrorNumber>(infinity), trap);
         },
         ErrorNumber::overflow},
        {"expected holding NaN",
         [](ReductionResults& results, ErrorTrap& trap) {
             return storeStep(results, ReductionStep::meanRange,
                              std::expected<double, ErrorNumber>(notANumber), trap);
         },
         ErrorNumber::overflow},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingErrorTrap trap;
        ReductionResults results;
        // A nonzero start value shows a target that was wrongly cleared as well as one that was
        // overwritten; 42.25 is exact in binary.
        results.meanRange = 42.25;
        EXPECT_FALSE(c.store(results, trap));
        EXPECT_EQ(results.meanRange, 42.25);
        // Comparing whole vectors also proves that there was a single report, which matters
        // because one storeStep overload calls the other.
        EXPECT_EQ(trap.steps, std::vector<ReductionStep>{ReductionStep::meanRange});
        EXPECT_EQ(trap.errors, std::vector<ErrorNumber>{c.expectedError});
    }
}

}  // namespace
}  // namespace estuvane

// One reduction step: arithmetic that notices the first failed operation, and the
// rule that a failed step stores nothing and reports its error number instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <expected>

#include "base/error_number.h"
#include "reduce/station.h"

namespace estuvane {

// The steps by name, in reduce/reduction_steps.h.
enum class ReductionStep : std::uint8_t;

// Where failed steps report their error number. The driver's trap shows it on the
// screen; tests record it. Reductions never write to the screen themselves.
class ErrorTrap {
  public:
    virtual void onRunError(ErrorNumber number) = 0;
    // A step of the reductions failed: a trap that needs to know which (the batch
    // output) looks the step up in reductionSteps; any other trap just reports the number.
    virtual void onStepFailed(ReductionStep step, ErrorNumber number) {
        static_cast<void>(step);
        onRunError(number);
    }

  protected:
    ~ErrorTrap() = default;
};

// Checked's error while no operation has failed: the number 0, which no row of
// errorNumberTable has, so it never reaches a trap or the user.
inline constexpr ErrorNumber noError = ErrorNumber::none;
static_assert(errorMeaning(noError).empty(), "noError must not be an error number");

// A 64-bit value that carries the error number of the first operation that failed on
// the way to it (noError while none has). Operators evaluate exactly as plain doubles do, in
// the order the expression is written; an error on the left operand wins over one on
// the right, which wins over the operation's own, so the error reported is that of the
// first failing operation in left-to-right evaluation order.
struct Checked {
    double value = 0.0;
    // A plain number, not an optional: the optional's flag byte, stored apart from its
    // number, stalled every reload of a result passed through memory, and the
    // reductions ran at less than half speed.
    ErrorNumber error = noError;

    constexpr Checked() = default;
    // Implicit, so constants and stored values mix freely with checked ones; a
    // non-finite input counts as an overflow.
    constexpr Checked(double v) : value(v) {
        if (!std::isfinite(v)) error = ErrorNumber::overflow;
    }
    // `number` is an error number of errorNumberTable, never noError.
    static constexpr Checked failed(ErrorNumber number) {
        Checked c;
        c.error = number;
        return c;
    }
    constexpr bool ok() const { return error == noError; }
};

// The result of one operation on two operands that may already have failed.
constexpr Checked checkedResult(const Checked& a, const Checked& b, double result) {
    if (!a.ok()) return Checked::failed(a.error);
    if (!b.ok()) return Checked::failed(b.error);
    return Checked(result);
}

constexpr Checked operator+(const Checked& a, const Checked& b) {
    return checkedResult(a, b, a.value + b.value);
}
constexpr Checked operator-(const Checked& a, const Checked& b) {
    return checkedResult(a, b, a.value - b.value);
}
constexpr Checked operator*(const Checked& a, const Checked& b) {
    return checkedResult(a, b, a.value * b.value);
}
// Division by zero fails with 11, zero by zero with 6.
constexpr Checked operator/(const Checked& a, const Checked& b) {
    if (!a.ok()) return Checked::failed(a.error);
    if (!b.ok()) return Checked::failed(b.error);
    if (b.value == 0.0) {
        return Checked::failed(a.value == 0.0 ? ErrorNumber::overflow
                                              : ErrorNumber::divisionByZero);
    }
    return Checked(a.value / b.value);
}
constexpr Checked operator-(const Checked& a) {
    return a.ok() ? Checked(-a.value) : a;
}

// A library function applied to a checked value; a non-finite result fails with 6.
template <class Function>
Checked applyChecked(Function function, const Checked& x) {
    if (!x.ok()) return x;
    return Checked(function(x.value));
}

inline Checked checkedFloor(const Checked& x) {
    return applyChecked([](double v) { return std::floor(v); }, x);
}
inline Checked checkedExp(const Checked& x) {
    return applyChecked([](double v) { return std::exp(v); }, x);
}
inline Checked checkedAtan(const Checked& x) {
    return applyChecked([](double v) { return std::atan(v); }, x);
}
inline Checked checkedAbs(const Checked& x) {
    return applyChecked([](double v) { return std::fabs(v); }, x);
}

// -1, 0 or +1; 0 only for an exact zero.
constexpr double signOf(double v) {
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// The number, or its error, as a Checked.
inline Checked checkedFrom(const std::expected<double, ErrorNumber>& number) {
    return number ? Checked(*number) : Checked::failed(number.error());
}

constexpr std::expected<double, ErrorNumber> toExpected(const Checked& c) {
    if (!c.ok()) return std::unexpected(c.error);
    return c.value;
}

// Stores the value of a step in its target field of `results`, or reports the step's
// error to the trap and leaves the target as it was. Returns whether the step succeeded.
bool storeStep(ReductionResults& results, ReductionStep step, const Checked& result,
               ErrorTrap& trap);
bool storeStep(ReductionResults& results, ReductionStep step,
               const std::expected<double, ErrorNumber>& result, ErrorTrap& trap);

}  // namespace estuvane

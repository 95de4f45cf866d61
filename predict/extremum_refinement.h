// The instant and height of one high or low water, refined in double precision from the
// hour in which the hourly scan saw the tide turn.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "predict/aligned_vector.h"
#include "predict/astronomy.h"
#include "predict/tide_extreme.h"
#include "predict/tide_prediction.h"
#include "predict/tide_sums.h"

namespace estuvane {

inline constexpr int minutesPerHour = 60;

// The fixed rotations of every constituent: by whole hours within a block, by a whole
// block, and by whole minutes back within an hour (angles a k, a 64 and -a m / 60).
struct RotationTables {
    std::array<std::array<double, blockHours>, tideConstituentCount> hourCos{}, hourSin{};
    std::array<double, tideConstituentCount> blockCos{}, blockSin{};
    std::array<std::array<double, minutesPerHour + 1>, tideConstituentCount> backCos{}, backSin{};
};
const RotationTables& rotationTables();

// The phasors at some instant (the first hour of a block) and the whole hours after it
// (below blockHours) of the hour where an extremum is refined.
struct HourPhasors {
    const double* re;
    const double* im;
    std::size_t hoursLater;
};

// One Newton step's point: the whole minute it starts from and the step from there.
struct NewtonPoint {
    int minutesBack = 0;
    LocalTide local;
    double step = 0.0;    // hours forward from the minute
    bool curved = false;  // h'' has the extremum's sign there
    bool located = false;
};

/*
 * The arithmetic of one Newton step and of the extremum it lands on, written once for one
 * point (T double, its tests bool) and for several side by side (T a vector of doubles,
 * its tests lane masks): the same operations in the same order, so the same bits.
 * `magnitude` is |x| of a T. The step's tests are combined without branches: which of
 * them decides varies from one extremum to the next, and a mispredicted branch costs more
 * than all of them.
 */
inline constexpr double minuteHours = 1.0 / minutesPerHour;  // one minute in hours
inline constexpr double longestTaylorStepHours = 0.1;
inline constexpr double taylorTimeTolerance = 1e-4;  // hours

// The Newton step of the slope's quadratic Taylor model (h1..h3 at the point) toward its
// nearest zero, 0 where h'' has not the extremum's sign (sign: -1 for a high, 1 for a
// low); located where the model holds (see takeNewtonStep).
template <class T, class Mask, class Magnitude>
[[gnu::always_inline]] inline void newtonStepOf(T h1, T h2, T h3, T sign, double stepBound,
                                                double heightTolerance, Magnitude magnitude,
                                                T& step, Mask& curved, Mask& located) {
    curved = h2 * sign > 0.0;
    const T inverseCurvature = 1.0 / h2;
    const T first = -h1 * inverseCurvature;
    const T full = -(h1 + 0.5 * h3 * first * first) * inverseCurvature;
    step = curved ? full : T{};
    const T size = magnitude(step);
    const T cube = size * size * size;
    const T modelSlope = h1 + step * (h2 + 0.5 * step * h3);
    const T curvature = magnitude(h2 + step * h3);
    const Mask shortStep = size <= longestTaylorStepHours;
    const Mask timeHolds =
        magnitude(modelSlope) + stepBound * cube / 6.0 <= taylorTimeTolerance * curvature;
    const Mask heightHolds = stepBound * cube * size / 24.0 <= heightTolerance;
    located = curved & shortStep & timeHolds & heightHolds;
}

// The step's landing from the hour (hours, negative before it) and the extremum there by
// the cubic Taylor model: its height and h''.
template <class T>
[[gnu::always_inline]] inline void taylorExtremumOf(T minutesBack, T h0, T h1, T h2, T h3, T step,
                                                    T& offset, T& height, T& curvature) {
    offset = step - minutesBack * minuteHours;
    height = h0 + step * (h1 + step * (h2 / 2.0 + step * h3 / 6.0));
    curvature = h2 + step * h3;
}

// Newton points of the extrema of one block of the scan, side by side (at most
// blockHours; the first of each, or the next where the first is not located): the hour
// and minute back of each, the tide there, and what its step gives.
struct NewtonPoints {
    using Column = std::array<double, blockHours>;
    using Tests = std::array<std::int64_t, blockHours>;             // lane masks: -1 true, 0 false
    std::array<std::size_t, blockHours> hoursLater{}, minuteRow{};  // minuteRow: minutes back
    std::array<LocalTide, blockHours> local{};
    Column minutesBack{};
    Column sign{};  // of h'' at the extremum: -1 for a high, 1 for a low
    Column step{}, offset{}, height{}, curvature{};  // as NewtonPoint and taylorExtremumOf
    Tests curved{}, located{};
    Tests inHour{};  // located within the hour's bracket: the extremum is the Taylor model's
};

// The refinement of one station: its constituents with an amplitude, padded with
// silent ones to a whole number of four, and the tables laid out constituent by
// constituent for the sums over them.
class ExtremumRefiner {
  public:
    explicit ExtremumRefiner(const PredictionStation& station) { reset(station); }
    ExtremumRefiner() = default;
    // Made the refiner of another station, its tables' storage kept (the station must
    // outlive the refiner's use of it).
    void reset(const PredictionStation& station);

    // The constituents with an amplitude (places in constituentTable), and their count
    // padded to a multiple of four: the length of every array of phasors.
    std::span<const std::size_t> active() const { return active_; }
    std::size_t count() const { return count_; }
    // Whether the last reset found the constituents of the station before: the tables,
    // which depend on nothing else, were kept.
    bool keptTables() const { return sameConstituents_; }
    // Bounds over every year (f at most 2) of |h'|, |h'''| and |h''''|: unit per hour^k.
    double slopeBound() const { return slopeBound_; }
    double thirdDerivativeBound() const { return thirdDerivativeBound_; }
    double fourthDerivativeBound() const { return fourthDerivativeBound_; }

    // The phasors f H e^{i(a t + V0 + u - G)} of the year at the instant, into re and im
    // (count() values each).
    void phasorsOfYear(const YearArguments& year, UtcHours instant, double* re, double* im) const;

    // The tide `minutesBack` (0 to 60) minutes before the hour of `at`, and its slope
    // alone (the bits of the tide's h1).
    LocalTide localTide(const HourPhasors& at, int minutesBack) const;
    double localSlope(const HourPhasors& at, int minutesBack) const;

    // The whole minute nearest backHours (in [0, 1], halves up; NaN as 0.5): 0 to 60.
    static int nearestMinute(double backHours);
    // The Newton step from the point's minute, whose tide is in point.local; located
    // when the step lands where the slope is zero to within 0.0001 hour of time and the
    // Taylor model's height holds to the refiner's height tolerance.
    void takeNewtonStep(NewtonPoint& point, TideKind kind) const;
    // The same for the first `count` points, and each one's inBracket of the whole hour and
    // Taylor extremum, side by side; their tides first, from the phasors of the block
    // (re, im) at their hours later and minutes back.
    void localTides(const double* re, const double* im, NewtonPoints& points,
                    std::size_t count) const;
    void takeNewtonSteps(NewtonPoints& points, std::size_t count) const;
    NewtonPoint newtonPoint(const HourPhasors& at, TideKind kind, double backHours) const;
    // Where the next Newton point is taken after a step (hours forward) from a whole
    // minute back that is not located: the step's landing in hours back, kept within the
    // bracket of minutes back (laterBack < earlierBack).
    static double nextBackHours(int minutesBack, double step, int laterBack, int earlierBack);

    // The extremum between the hour of `at` and the hour before, `hour` the later one
    // (hours since 1900): from the first Newton point, on to whole-minute brackets and
    // the exact tide where the Taylor model does not hold. Inside the hour, but for a
    // change of sign within a minute of its ends. With the curvature there.
    struct Refined {
        TideExtreme extreme;
        double curvature = 0.0;  // h'', unit per hour^2
        double third = 0.0;      // h''', unit per hour^3
    };
    // Within a bracket of whole minutes back (laterBack < earlierBack) where the slope
    // changes sign once, the same inside it.
    Refined refine(UtcHours hour, const HourPhasors& at, TideKind kind, NewtonPoint point,
                   int laterBack = 0, int earlierBack = minutesPerHour) const;

    // The bounds of |h'''| and |h''''| in one year (its own f): unit per hour^3, ^4.
    struct YearBounds {
        double third = 0.0, fourth = 0.0;
    };
    YearBounds yearBounds(const YearArguments& year) const;
    // The bound of |h''''| the Newton steps are judged by (unit per hour^4): at first
    // that of every year (f at most 2); the scan sets the bound of the year it refines,
    // about half that, so that fewer steps are taken again.
    void judgeStepsBy(double fourthDerivativeBound) { stepBound_ = fourthDerivativeBound; }

    // Every extremum in the hour before the hour of `at`, in time order, appended to
    // `out`: the hour halved on whole minutes wherever the slopes at a part's ends leave
    // room for more than they show (the year's `bounds`), each change of sign refined.
    // The slope's signs at the two hours are the scan's (risingBefore, risingAfter), so
    // that the count of changes agrees with the neighbouring hours'. Two extrema within
    // one minute (a wiggle far below 0.001 of the unit) are not told apart.
    void everyExtremumOfHour(UtcHours hour, const HourPhasors& at, bool risingBefore,
                             bool risingAfter, const YearBounds& bounds,
                             std::vector<TideExtreme>& out) const;

  private:
    // The Newton iterations from whole minutes, and the bracket of minutes, after a first
    // point that is not located.
    Refined refineFurther(UtcHours hour, const HourPhasors& at, TideKind kind, NewtonPoint point,
                          int laterBack, int earlierBack) const;
    // Whether the point is located, within a minute of the bracket (a change of sign
    // within a second of its ends may lie just outside it).
    static bool inBracket(const NewtonPoint& point, int laterBack, int earlierBack);
    // The extremum at the located point's step, by its Taylor model.
    static Refined taylorExtremum(UtcHours hour, TideKind kind, const NewtonPoint& point);
    // The tide `hoursForward` (any, small) from the hour of `at`, by every constituent's
    // own rotation: exact, and slow.
    LocalTide exactTide(const HourPhasors& at, double hoursForward) const;
    // The extremum between two instants (hours from the hour of `at`, earlier < later)
    // where the slope has the kind's signs: before it rising for a high, falling for a low.
    Refined refineBetween(UtcHours hour, const HourPhasors& at, TideKind kind, double earlier,
                          double later) const;

    // The speeds and turning tables of the active constituents.
    void fillTables();
    // The terms of the tide `minutesBack` minutes before the hour of `at`.
    LocalTideTerms termsAt(const HourPhasors& at, int minutesBack) const;

    const PredictionStation* station_ = nullptr;
    std::vector<std::size_t> active_;
    std::vector<std::size_t> tablesOf_;  // the active constituents the tables were filled for
    bool haveTables_ = false;
    bool sameConstituents_ = false;
    std::size_t count_ = 0;
    double slopeBound_ = 0.0;
    double thirdDerivativeBound_ = 0.0;
    double fourthDerivativeBound_ = 0.0;
    double stepBound_ = 0.0;                             // see judgeStepsBy
    double heightTolerance_ = 0.0;                       // of the unit
    LineAlignedVector<double> speed_, speed2_, speed3_;  // radians per hour, and powers
    LineAlignedVector<double> hourCos_, hourSin_;        // [hour of block][constituent]
    LineAlignedVector<double> backCos_, backSin_;        // [minute back][constituent]
};

// The small steps of every extremum, inline where the scan calls them.

inline LocalTideTerms ExtremumRefiner::termsAt(const HourPhasors& at, int minutesBack) const {
    const std::size_t hourRow = at.hoursLater * count_;
    const auto minuteRow = static_cast<std::size_t>(minutesBack) * count_;
    return LocalTideTerms{at.re,
                          at.im,
                          &hourCos_[hourRow],
                          &hourSin_[hourRow],
                          &backCos_[minuteRow],
                          &backSin_[minuteRow],
                          speed_.data(),
                          speed2_.data(),
                          speed3_.data(),
                          count_};
}

inline LocalTide ExtremumRefiner::localTide(const HourPhasors& at, int minutesBack) const {
    return sumLocalTide(termsAt(at, minutesBack));
}

inline double ExtremumRefiner::localSlope(const HourPhasors& at, int minutesBack) const {
    return sumLocalSlope(termsAt(at, minutesBack));
}

inline int ExtremumRefiner::nearestMinute(double backHours) {
    // In [0.5, 60.5] (NaN taken as 0.5), so that truncation is the floor.
    double minutes = backHours * minutesPerHour + 0.5;
    minutes = minutes > 0.5 ? minutes : 0.5;
    minutes = minutes < minutesPerHour + 0.5 ? minutes : minutesPerHour + 0.5;
    return std::min(static_cast<int>(minutes), minutesPerHour);
}

inline void ExtremumRefiner::takeNewtonStep(NewtonPoint& point, TideKind kind) const {
    const double sign = kind == TideKind::high ? -1.0 : 1.0;  // of h'' at the extremum
    const LocalTide& local = point.local;
    newtonStepOf(
        local.h1, local.h2, local.h3, sign, stepBound_, heightTolerance_,
        [](double x) { return std::fabs(x); }, point.step, point.curved, point.located);
}

inline NewtonPoint ExtremumRefiner::newtonPoint(const HourPhasors& at, TideKind kind,
                                                double backHours) const {
    NewtonPoint point;
    point.minutesBack = nearestMinute(backHours);
    point.local = localTide(at, point.minutesBack);
    takeNewtonStep(point, kind);
    return point;
}

inline double ExtremumRefiner::nextBackHours(int minutesBack, double step, int laterBack,
                                             int earlierBack) {
    return std::clamp(minutesBack * minuteHours - step, laterBack * minuteHours,
                      earlierBack * minuteHours);
}

inline bool ExtremumRefiner::inBracket(const NewtonPoint& point, int laterBack, int earlierBack) {
    const double offset = point.step - point.minutesBack * minuteHours;  // from the hour
    return point.located & (offset >= -(earlierBack + 1) * minuteHours) &
           (offset <= -(laterBack - 1) * minuteHours);
}

inline ExtremumRefiner::Refined ExtremumRefiner::taylorExtremum(UtcHours hour, TideKind kind,
                                                                const NewtonPoint& point) {
    const LocalTide& local = point.local;
    Refined refined;
    double offset = 0.0;
    taylorExtremumOf(static_cast<double>(point.minutesBack), local.h0, local.h1, local.h2, local.h3,
                     point.step, offset, refined.extreme.height, refined.curvature);
    refined.extreme.time = hour + offset;
    refined.extreme.kind = kind;
    refined.third = local.h3;
    return refined;
}

inline ExtremumRefiner::Refined ExtremumRefiner::refine(UtcHours hour, const HourPhasors& at,
                                                        TideKind kind, NewtonPoint point,
                                                        int laterBack, int earlierBack) const {
    if (inBracket(point, laterBack, earlierBack)) return taylorExtremum(hour, kind, point);
    return refineFurther(hour, at, kind, point, laterBack, earlierBack);
}

}  // namespace estuvane

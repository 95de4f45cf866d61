// The instant and height of one high or low water, refined in double precision from the
// hour in which the hourly scan saw the tide turn.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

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
    // Bounds over every year (f at most 2) of |h'|, |h'''| and |h''''|: unit per hour^k.
    double slopeBound() const { return slopeBound_; }
    double thirdDerivativeBound() const { return thirdDerivativeBound_; }
    double fourthDerivativeBound() const { return fourthDerivativeBound_; }

    // The phasors f H e^{i(a t + V0 + u - G)} of the year at the instant, into re and im
    // (count() values each).
    void phasorsOfYear(const YearArguments& year, UtcHours instant, double* re, double* im) const;

    // The tide `minutesBack` (0 to 60) minutes before the hour of `at`.
    LocalTide localTide(const HourPhasors& at, int minutesBack) const;

    // The whole minute nearest backHours (in [0, 1], halves up; NaN as 0.5): 0 to 60.
    static int nearestMinute(double backHours);
    // The Newton step from the point's minute, whose tide is in point.local; located
    // when the step lands where the slope is zero to within 0.0001 hour of time and the
    // Taylor model's height holds to the refiner's height tolerance.
    void takeNewtonStep(NewtonPoint& point, TideKind kind) const;
    NewtonPoint newtonPoint(const HourPhasors& at, TideKind kind, double backHours) const;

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
    bool closeEnough(double step, const LocalTide& local) const;

    static constexpr double longestTaylorStepHours = 0.1;
    static constexpr double taylorTimeTolerance = 1e-4;  // hours

    const PredictionStation* station_ = nullptr;
    std::vector<std::size_t> active_;
    std::size_t count_ = 0;
    double slopeBound_ = 0.0;
    double thirdDerivativeBound_ = 0.0;
    double fourthDerivativeBound_ = 0.0;
    double stepBound_ = 0.0;                       // see judgeStepsBy
    double heightTolerance_ = 0.0;                 // of the unit
    std::vector<double> speed_, speed2_, speed3_;  // radians per hour, and powers
    std::vector<double> hourCos_, hourSin_;        // [hour of block][constituent]
    std::vector<double> backCos_, backSin_;        // [minute back][constituent]
};

// The small steps of every extremum, inline where the scan calls them.

inline constexpr double minuteHours = 1.0 / minutesPerHour;  // one minute in hours

inline LocalTide ExtremumRefiner::localTide(const HourPhasors& at, int minutesBack) const {
    const std::size_t hourRow = at.hoursLater * count_;
    const auto minuteRow = static_cast<std::size_t>(minutesBack) * count_;
    return sumLocalTide(LocalTideTerms{at.re, at.im, &hourCos_[hourRow], &hourSin_[hourRow],
                                       &backCos_[minuteRow], &backSin_[minuteRow], speed_.data(),
                                       speed2_.data(), speed3_.data(), count_});
}

inline int ExtremumRefiner::nearestMinute(double backHours) {
    // In [0.5, 60.5] (NaN taken as 0.5), so that truncation is the floor.
    double minutes = backHours * minutesPerHour + 0.5;
    minutes = minutes > 0.5 ? minutes : 0.5;
    minutes = minutes < minutesPerHour + 0.5 ? minutes : minutesPerHour + 0.5;
    return std::min(static_cast<int>(minutes), minutesPerHour);
}

// The tests are combined without branches: which of them decides varies from one
// extremum to the next, and a mispredicted branch costs more than all of them.
inline bool ExtremumRefiner::closeEnough(double step, const LocalTide& local) const {
    const double size = std::fabs(step);
    const double cube = size * size * size;
    const double modelSlope = local.h1 + step * (local.h2 + 0.5 * step * local.h3);
    const double curvature = std::fabs(local.h2 + step * local.h3);
    const bool shortStep = size <= longestTaylorStepHours;
    const bool timeHolds =
        std::fabs(modelSlope) + stepBound_ * cube / 6.0 <= taylorTimeTolerance * curvature;
    const bool heightHolds = stepBound_ * cube * size / 24.0 <= heightTolerance_;
    return shortStep & timeHolds & heightHolds;
}

inline void ExtremumRefiner::takeNewtonStep(NewtonPoint& point, TideKind kind) const {
    const double sign = kind == TideKind::high ? -1.0 : 1.0;  // of h'' at the extremum
    const LocalTide& local = point.local;
    point.curved = local.h2 * sign > 0.0;
    // The zero of the slope's quadratic Taylor model nearest the point.
    const double inverseCurvature = 1.0 / local.h2;
    const double first = -local.h1 * inverseCurvature;
    const double step = -(local.h1 + 0.5 * local.h3 * first * first) * inverseCurvature;
    point.step = point.curved ? step : 0.0;
    point.located = point.curved && closeEnough(point.step, local);
}

inline NewtonPoint ExtremumRefiner::newtonPoint(const HourPhasors& at, TideKind kind,
                                                double backHours) const {
    NewtonPoint point;
    point.minutesBack = nearestMinute(backHours);
    point.local = localTide(at, point.minutesBack);
    takeNewtonStep(point, kind);
    return point;
}

inline bool ExtremumRefiner::inBracket(const NewtonPoint& point, int laterBack, int earlierBack) {
    const double offset = point.step - point.minutesBack * minuteHours;  // from the hour
    return point.located & (offset >= -(earlierBack + 1) * minuteHours) &
           (offset <= -(laterBack - 1) * minuteHours);
}

inline ExtremumRefiner::Refined ExtremumRefiner::taylorExtremum(UtcHours hour, TideKind kind,
                                                                const NewtonPoint& point) {
    const LocalTide& local = point.local;
    const double s = point.step;
    Refined refined;
    refined.extreme.time = hour + (s - point.minutesBack * minuteHours);
    refined.extreme.height = local.h0 + s * (local.h1 + s * (local.h2 / 2.0 + s * local.h3 / 6.0));
    refined.extreme.kind = kind;
    refined.curvature = local.h2 + s * local.h3;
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

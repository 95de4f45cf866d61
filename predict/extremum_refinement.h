// The instant and height of one high or low water, refined in double precision from the
// hour in which the hourly scan saw the tide turn.
#pragma once

#include <array>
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
    explicit ExtremumRefiner(const PredictionStation& station);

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
    // the exact tide where the Taylor model does not hold. Inside the hour.
    TideExtreme refine(double hour, const HourPhasors& at, TideKind kind, NewtonPoint point) const;

    // Every extremum in the hour before the hour of `at`, by the slope at each whole
    // minute and each change of sign refined; in time order, appended to `out`. The
    // slope's signs at the two hours are the scan's (risingBefore, risingAfter), so that
    // the count of changes agrees with the neighbouring hours'. For the rare hours where
    // the hourly slopes leave room for more than one extremum.
    void everyExtremumOfHour(double hour, const HourPhasors& at, bool risingBefore,
                             bool risingAfter, std::vector<TideExtreme>& out) const;

  private:
    // The tide `hoursForward` (any, small) from the hour of `at`, by every constituent's
    // own rotation: exact, and slow.
    LocalTide exactTide(const HourPhasors& at, double hoursForward) const;
    // The extremum between two instants (hours from the hour of `at`, earlier < later)
    // where the slope has the kind's signs: before it rising for a high, falling for a low.
    TideExtreme refineBetween(double hour, const HourPhasors& at, TideKind kind, double earlier,
                              double later) const;
    bool closeEnough(double step, const LocalTide& local) const;

    const PredictionStation& station_;
    std::vector<std::size_t> active_;
    std::size_t count_ = 0;
    double slopeBound_ = 0.0;
    double thirdDerivativeBound_ = 0.0;
    double fourthDerivativeBound_ = 0.0;
    double heightTolerance_ = 0.0;                 // of the unit
    std::vector<double> speed_, speed2_, speed3_;  // radians per hour, and powers
    std::vector<double> hourCos_, hourSin_;        // [hour of block][constituent]
    std::vector<double> backCos_, backSin_;        // [minute back][constituent]
};

}  // namespace estuvane

#include "predict/hourly_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "predict/extremum_refinement.h"
#include "predict/tide_sums.h"

namespace estuvane {

/*
 * The tide is a sum of cosines, h(t) = sum_j Re(z_j e^{i a_j t}) with the phasor
 * z_j = f_j H_j e^{i(V0 + u - G)_j} of the year. Its slope is h'(t) = -sum_j a_j Im(...).
 *
 * The scan samples the slope every whole UTC hour. Within a block of 64 hours a
 * constituent's phasor at hour k is z_j r_j^k with the fixed rotations r_j^k = e^{i a_j k}
 * tabled once, so each constituent adds -a_j (X S_k + Y C_k) to the slope of each hour
 * (X, Y the parts of z_j at the block's start, C_k, S_k those of r_j^k): two products and
 * two sums per constituent and hour, in a loop over the hours the compiler vectorises.
 * The phasor is carried to the next block by r_j^64 (in double precision) and evaluated
 * afresh each year with that year's f and V0 + u.
 *
 * The scan only tells where the slope changes sign and guesses the instant; every time
 * and height comes from the refinement, in double precision. So the hourly sums are in
 * single precision, scaled so that the slope is at most 1: eight hours to a vector and
 * half the tables. Their error, some 1e-6 of the largest slope, can only misplace a
 * change of sign that lies within a fraction of a second of a whole hour, and the
 * refinement then finds it at that hour all the same.
 *
 * Every change of sign of the slope between two hours is an extremum: a high where the
 * tide stops rising, a low where it stops falling. An hour may hold more than its ends
 * show: two extrema between slopes of one sign, three between slopes of two. With B3 and
 * B4 bounds of |h'''| and |h''''|, two zeros of h' in an hour need a point between them
 * where h'' = 0 and h' has the other sign, so the slopes s0, s1 at the hour's ends obey
 * sqrt(2|s0| / B3) + sqrt(2|s1| / B3) <= 1; three zeros z1..z3 give
 * h'(x) = h'[z1, z2, z3, x] (x - z1)(x - z2)(x - z3), so |s0| and |s1| are at most B4 / 6.
 * The vector loop marks the hours whose slope is below B3 / 2; only an hour of one sign
 * with both ends marked and the test met, whose slope the tide at its middle does not
 * hold away from zero (keepsItsSign), is searched, halved on whole minutes. An hour
 * of two signs is searched only when its ends are below B4 / 6 and the refined extremum's
 * curvature leaves room for another zero (mayHoldOthers). No other hour can hide one.
 *
 * At 1 January the old year's slope at midnight is compared with its slope an hour
 * before and with the new year's at midnight: the old year's tide turning before
 * midnight is the old year's extremum; the two years' slopes at midnight of other signs
 * make an extremum at midnight itself, with the new year's height.
 */

namespace {

// A change of sign of the slope inside a block, waiting for its refinement.
struct SlopeChange {
    std::size_t hourOfBlock = 0;
    TideKind kind = TideKind::high;
    bool searched = false;   // the hour may hold two: searched minute by minute
    bool smallEnds = false;  // the hour's ends leave room for three
    bool risingBefore = false, risingAfter = false;
    int minutesBack = 0;  // of the first Newton point
};

// Where, in hours back from the later of two hours, the straight line between their
// slopes is zero. Near a high or low the slope is close to odd about its zero, so the
// line is off by about a minute; one Newton step mends that.
double zeroOfSlopes(double before, double at) {
    return at / (at - before);
}

constexpr float floatAllowance = 1e-5F;  // of the scaled slope: the hourly sums' error

class ExtremeScanner {
  public:
    // Made the scanner of the station, its tables' storage kept from the last.
    void reset(const PredictionStation& station) {
        refiner_.reset(station);
        slopeScale_ = 1.0;
        if (refiner_.slopeBound() > 0.0) slopeScale_ = 1.0 / refiner_.slopeBound();
        signMargin_ = 1e-9 * (refiner_.slopeBound() + refiner_.thirdDerivativeBound());
        if (refiner_.keptTables()) return;  // the same constituents: the same tables
        const std::size_t count = refiner_.count();
        const RotationTables& tables = rotationTables();
        scanCos_.assign(count * blockHours, 0.0F);
        scanSin_.assign(count * blockHours, 0.0F);
        x_.assign(count, 0.0F);
        y_.assign(count, 0.0F);
        for (LineAlignedVector<double>* v :
             {&speed_, &blockCos_, &blockSin_, &re_, &im_, &atHourRe_, &atHourIm_}) {
            v->assign(count, 0.0);
        }
        const std::span<const std::size_t> active = refiner_.active();
        for (std::size_t i = 0; i < active.size(); ++i) {
            const std::size_t j = active[i];
            speed_[i] = constituentTable[j].speedDegreesPerHour * std::numbers::pi / 180.0;
            blockCos_[i] = tables.blockCos[j];
            blockSin_[i] = tables.blockSin[j];
            for (std::size_t k = 0; k < blockHours; ++k) {
                scanCos_[i * blockHours + k] = static_cast<float>(tables.hourCos[j][k]);
                scanSin_[i * blockHours + k] = static_cast<float>(tables.hourSin[j][k]);
            }
        }
        for (std::size_t i = active.size(); i < count; ++i) blockCos_[i] = 1.0;
    }

    void scan(UtcHours firstHour, UtcHours lastHour, std::vector<TideExtreme>& out) {
        bool havePrevious = false;
        double previousSlope = 0.0;
        YearArguments previousYear;
        const int lastYear = std::min(lastPredictedYear + 1, utcYearOf(lastHour));
        for (int year = utcYearOf(firstHour); year <= lastYear; ++year) {
            const YearArguments arguments = yearArgumentsOf(year);
            const UtcHours segmentFirst = std::max(firstHour, arguments.startUtcHours);
            const UtcHours segmentLast = std::min(lastHour, arguments.endUtcHours - 1.0);
            if (segmentLast < segmentFirst) continue;
            refiner_.phasorsOfYear(arguments, segmentFirst, re_.data(), im_.data());
            boundsOfYear(arguments);
            const bool newYear = havePrevious && segmentFirst == arguments.startUtcHours;
            const auto hours = static_cast<std::size_t>(segmentLast - segmentFirst) + 1;
            for (std::size_t done = 0; done < hours; done += blockHours) {
                const std::size_t length = std::min(blockHours, hours - done);
                const BlockSlopes block = slopesOfBlock();
                const UtcHours blockStart = segmentFirst + static_cast<double>(done);
                // The hours whose slope has another sign than the hour before: one bit
                // each, so that the hours between extrema cost one test a block.
                const bool previousRising = previousSlope > 0.0;
                const bool previousSmall = std::fabs(previousSlope) < smallSlope_;
                std::uint64_t changes = block.rising ^ ((block.rising << 1) |
                                                        static_cast<std::uint64_t>(previousRising));
                std::uint64_t smallPairs =
                    block.small & ((block.small << 1) | static_cast<std::uint64_t>(previousSmall));
                std::uint64_t valid =
                    length < 64 ? (std::uint64_t{1} << length) - 1 : ~std::uint64_t{0};
                if (!havePrevious || (newYear && done == 0)) valid &= ~std::uint64_t{1};
                if (newYear && done == 0) {
                    atNewYear(blockStart, previousSlope, previousYear, out);
                }
                changes &= valid;
                smallPairs &= valid;
                // Every change first, then each stage of their refinements for all of
                // them: no refinement waits on the one before, and the processor
                // overlaps their long chains of dependent operations. Of the changes, the
                // hours of one sign that may hold two are found first, so that the pass
                // over them skips none: which hours are skipped is no pattern to predict.
                auto slopeBeforeHour = [&](std::size_t k) {
                    return k == 0 ? previousSlope : double{slope_[k - 1]};
                };
                std::uint64_t pairs = 0;
                for (std::uint64_t candidates = smallPairs & ~changes; candidates != 0;
                     candidates &= candidates - 1) {  // at most blockHours bits
                    const auto k = static_cast<std::size_t>(std::countr_zero(candidates));
                    pairs |= static_cast<std::uint64_t>(mayHoldTwo(slopeBeforeHour(k), slope_[k]))
                             << k;
                }
                std::size_t found = 0;
                for (std::uint64_t hoursToRefine = changes | pairs; hoursToRefine != 0;
                     hoursToRefine &= hoursToRefine - 1) {  // at most blockHours bits
                    const auto k = static_cast<std::size_t>(std::countr_zero(hoursToRefine));
                    const double slopeBefore = slopeBeforeHour(k);
                    const double slopeAt = slope_[k];
                    const bool changed = ((changes >> k) & 1U) != 0;
                    const std::size_t i = found++;  // the change's place, and its first point's
                    SlopeChange& change = changes_[i];
                    change.hourOfBlock = k;
                    change.kind = slopeBefore > 0.0 ? TideKind::high : TideKind::low;
                    change.searched = !changed;
                    change.smallEnds = changed & smallEnds(slopeBefore, slopeAt);
                    change.risingBefore = slopeBefore > 0.0;
                    change.risingAfter = slopeAt > 0.0;
                    // An hour of one sign has its tide taken at its middle (keepsItsSign).
                    const int middleMinute = minutesPerHour / 2;
                    change.minutesBack =
                        changed ? ExtremumRefiner::nearestMinute(zeroOfSlopes(slopeBefore, slopeAt))
                                : middleMinute;
                    points_.hoursLater[i] = k;
                    points_.minuteRow[i] = static_cast<std::size_t>(change.minutesBack);
                    points_.minutesBack[i] = static_cast<double>(change.minutesBack);
                    points_.sign[i] = change.kind == TideKind::high ? -1.0 : 1.0;
                }
                refiner_.localTides(re_.data(), im_.data(), points_, found);
                refiner_.takeNewtonSteps(points_, found);
                secondNewtonPoints(found);
                for (std::size_t i = 0; i < found; ++i) {
                    const SlopeChange& change = changes_[i];
                    const UtcHours hour = blockStart + static_cast<double>(change.hourOfBlock);
                    const HourPhasors at{re_.data(), im_.data(), change.hourOfBlock};
                    if (change.searched) {
                        if (!keepsItsSign(points_.local[i], change.risingBefore)) {
                            refiner_.everyExtremumOfHour(hour, at, change.risingBefore,
                                                         change.risingAfter, bounds_, out);
                        }
                        continue;
                    }
                    const auto [located, l] = locatedPoint(i);
                    if (located != nullptr && !change.smallEnds) {
                        // The usual extremum, the Taylor model's, written in place: a copy
                        // of a refined extremum would wait for its parts' stores.
                        TideExtreme& extreme = out.emplace_back();
                        extreme.time = hour + located->offset[l];
                        extreme.height = located->height[l];
                        extreme.kind = change.kind;
                        continue;
                    }
                    const ExtremumRefiner::Refined refined = firstRefined(hour, at, change, i);
                    if (change.smallEnds && mayHoldOthers(refined, hour)) {
                        refiner_.everyExtremumOfHour(hour, at, change.risingBefore,
                                                     change.risingAfter, bounds_, out);
                    } else {
                        out.push_back(refined.extreme);
                    }
                }
                previousSlope = slope_[length - 1];
                havePrevious = true;
                advanceBlock();
            }
            previousYear = arguments;
        }
    }

  private:
    // The refinement's next Newton point, into secondPoints_, for each of the first `found`
    // changes whose first point is curved but not located and steps to another minute (the
    // first thing the refinement would do), side by side as the first points: from there
    // it nearly always lands in the hour.
    void secondNewtonPoints(std::size_t found) {
        std::size_t seconds = 0;
        for (std::size_t i = 0; i < found; ++i) {
            secondOf_[i] = blockHours;
            if (points_.inHour[i] != 0) continue;  // the most, and the branch foreseen
            if (changes_[i].searched || points_.curved[i] == 0 || points_.located[i] != 0) {
                continue;
            }
            const int from = changes_[i].minutesBack;
            const int next = ExtremumRefiner::nearestMinute(
                ExtremumRefiner::nextBackHours(from, points_.step[i], 0, minutesPerHour));
            if (next == from) continue;  // the same minute gives the same step
            secondPoints_.hoursLater[seconds] = points_.hoursLater[i];
            secondPoints_.minuteRow[seconds] = static_cast<std::size_t>(next);
            secondPoints_.minutesBack[seconds] = static_cast<double>(next);
            secondPoints_.sign[seconds] = points_.sign[i];
            secondOf_[i] = seconds++;
        }
        if (seconds == 0) return;
        refiner_.localTides(re_.data(), im_.data(), secondPoints_, seconds);
        refiner_.takeNewtonSteps(secondPoints_, seconds);
    }

    // The points and the place among them of change i's extremum where the Taylor model
    // gives it, its first or its second Newton point located within the hour; else none.
    std::pair<const NewtonPoints*, std::size_t> locatedPoint(std::size_t i) const {
        if (points_.inHour[i] != 0) return {&points_, i};
        const std::size_t second = secondOf_[i];
        if (second < blockHours && secondPoints_.inHour[second] != 0) {
            return {&secondPoints_, second};
        }
        return {nullptr, 0};
    }

    // The extremum of the change from its Newton points: the Taylor model's where a step
    // is located within the hour, else refined further from the first, points_[i].
    ExtremumRefiner::Refined firstRefined(UtcHours hour, const HourPhasors& at,
                                          const SlopeChange& change, std::size_t i) const {
        if (const auto [located, l] = locatedPoint(i); located != nullptr) {
            ExtremumRefiner::Refined refined;
            refined.extreme = TideExtreme{hour + located->offset[l], located->height[l],
                                          change.kind, TideRank::single};
            refined.curvature = located->curvature[l];
            refined.third = located->local[l].h3;
            return refined;
        }
        NewtonPoint point;
        point.minutesBack = change.minutesBack;
        point.local = points_.local[i];
        point.step = points_.step[i];
        point.curved = points_.curved[i] != 0;
        point.located = points_.located[i] != 0;
        return refiner_.refine(hour, at, change.kind, point);
    }

    // The year's bounds of |h'''| and |h''''| and the limits of the hourly slopes (scaled)
    // that leave room for more extrema in an hour than its ends show.
    void boundsOfYear(const YearArguments& year) {
        bounds_ = refiner_.yearBounds(year);
        refiner_.judgeStepsBy(bounds_.fourth);
        pairLimit_ = bounds_.third * slopeScale_ / 2.0;
        tripleLimit_ = bounds_.fourth * slopeScale_ / 6.0;
        smallSlope_ = static_cast<float>(std::min(pairLimit_, 2.0)) + floatAllowance;
    }

    // Whether the slopes (scaled) of one sign at the ends of an hour leave room for two
    // extrema inside it.
    bool mayHoldTwo(double before, double at) const {
        return std::sqrt(std::fabs(before)) + std::sqrt(std::fabs(at)) <=
               std::sqrt(pairLimit_) + 2.0 * std::sqrt(double{floatAllowance});
    }

    // Whether the slopes (scaled) of two signs at the ends of an hour are small enough for
    // three extrema inside it.
    bool smallEnds(double before, double at) const {
        const double limit = tripleLimit_ + floatAllowance;
        return (std::fabs(before) <= limit) & (std::fabs(at) <= limit);
    }

    // Whether the slope keeps the scan's sign (rising or falling) all through an hour
    // whose ends have that sign, from the tide at the hour's middle: d hours from there
    // (|d| <= 1/2) the slope is h' + h'' d + h''' d^2 / 2 to within B4 |d|^3 / 6 <= B4 / 48,
    // and that quadratic is least (with the sign) at an end or at its vertex. The margin,
    // far above the sums' rounding, leaves the slope at every minute of the hour that sign
    // too: the search of the hour would find no extremum.
    bool keepsItsSign(const LocalTide& middle, bool rising) const {
        const double sign = rising ? 1.0 : -1.0;
        auto slopeAt = [&](double d) {
            return sign * (middle.h1 + d * (middle.h2 + 0.5 * d * middle.h3));
        };
        double least = std::min(slopeAt(-0.5), slopeAt(0.5));
        const double vertex = -middle.h2 / middle.h3;  // no vertex where h''' is 0
        if (std::fabs(vertex) < 0.5) least = std::min(least, slopeAt(vertex));
        return least > bounds_.fourth / 48.0 + signMargin_;  // false for NaN
    }

    // Whether the hour before `hour` may hold another zero of the slope than the refined
    // extremum z: at z + d the slope is d (h'' + h''' d / 2) to within B4 |d|^3 / 6, so a
    // zero needs |h'' + h''' d / 2| <= B4 d^2 / 6. Where h'' + h''' d / 2 keeps its sign,
    // the margin |h'' + h''' d / 2| - B4 d^2 / 6 is concave in d: positive at both ends of
    // the hour, it is positive all through it.
    bool mayHoldOthers(const ExtremumRefiner::Refined& refined, UtcHours hour) const {
        const double h2 = refined.curvature;
        for (const double d : {hour - 1.0 - refined.extreme.time, hour - refined.extreme.time}) {
            const double linear = h2 + 0.5 * refined.third * d;
            if ((linear > 0.0) != (h2 > 0.0) || std::fabs(linear) <= bounds_.fourth * d * d / 6.0) {
                return true;
            }
        }
        return false;
    }

    // The slopes of the block's hours into slope_.
    BlockSlopes slopesOfBlock() {
        slopePartsOf(re_.data(), im_.data(), speed_.data(), slopeScale_, refiner_.count(),
                     x_.data(), y_.data());
        return sumSlopes(x_.data(), y_.data(), scanSin_.data(), scanCos_.data(), refiner_.count(),
                         smallSlope_, slope_.data());
    }

    void advanceBlock() {
        turnPhasors(re_.data(), im_.data(), blockCos_.data(), blockSin_.data(), refiner_.count());
    }

    // The extrema of the last hour of the old year and of midnight on 1 January (`hour`):
    // the old year's tide turning before midnight, refined with the old year's arguments;
    // then the two years' slopes at midnight, of other signs, an extremum at midnight
    // with the new year's height. slopeBefore: the old year's at the hour before (scaled).
    void atNewYear(UtcHours hour, double slopeBefore, const YearArguments& oldYear,
                   std::vector<TideExtreme>& out) {
        refiner_.phasorsOfYear(oldYear, hour, atHourRe_.data(), atHourIm_.data());
        // The old year's tide judged by the larger of the two years' bounds.
        refiner_.judgeStepsBy(std::max(bounds_.fourth, refiner_.yearBounds(oldYear).fourth));
        const HourPhasors oldAtMidnight{atHourRe_.data(), atHourIm_.data(), 0};
        const double oldSlope = slopeScale_ * refiner_.localSlope(oldAtMidnight, 0);
        if ((oldSlope > 0.0) != (slopeBefore > 0.0)) {
            const TideKind kind = slopeBefore > 0.0 ? TideKind::high : TideKind::low;
            out.push_back(refiner_
                              .refine(hour, oldAtMidnight, kind,
                                      refiner_.newtonPoint(oldAtMidnight, kind,
                                                           zeroOfSlopes(slopeBefore, oldSlope)))
                              .extreme);
        }
        refiner_.judgeStepsBy(bounds_.fourth);
        const HourPhasors newAtMidnight{re_.data(), im_.data(), 0};
        const double newSlope = slope_[0];
        if ((oldSlope > 0.0) != (newSlope > 0.0)) {
            const TideKind kind = oldSlope > 0.0 ? TideKind::high : TideKind::low;
            out.push_back(
                TideExtreme{hour, refiner_.localTide(newAtMidnight, 0).h0, kind, TideRank::single});
        }
    }

    ExtremumRefiner refiner_;
    double slopeScale_ = 1.0;             // of the scanned slopes: at most 1
    ExtremumRefiner::YearBounds bounds_;  // of the year being scanned
    double pairLimit_ = 0.0;              // B3 / 2, scaled
    double tripleLimit_ = 0.0;            // B4 / 6, scaled
    float smallSlope_ = 0.0F;             // the pairs' limit and the allowance
    double signMargin_ = 0.0;             // of the slope, unit per hour: see keepsItsSign
    // On cache lines, as the refiner's tables, for the vector loops.
    LineAlignedVector<float> scanCos_, scanSin_;  // [constituent][hour of block]
    LineAlignedVector<double> speed_;             // radians per hour
    LineAlignedVector<double> blockCos_, blockSin_;
    LineAlignedVector<double> re_, im_;              // phasors at the block's first hour
    LineAlignedVector<double> atHourRe_, atHourIm_;  // the old year's phasors at midnight
    LineAlignedVector<float> x_, y_;                 // -a times the phasors, scaled, for the slopes
    std::array<SlopeChange, blockHours> changes_{};
    NewtonPoints points_;                             // the first Newton point of each change
    NewtonPoints secondPoints_;                       // the next, where the first is not located
    std::array<std::size_t, blockHours> secondOf_{};  // change's place there, or blockHours
    std::array<float, blockHours> slope_{};
};

}  // namespace

void scanExtrema(const PredictionStation& station, UtcHours firstHour, UtcHours lastHour,
                 std::vector<TideExtreme>& out) {
    // One scanner a thread, so that its tables' pages are mapped once, not per station.
    thread_local ExtremeScanner scanner;
    scanner.reset(station);
    scanner.scan(firstHour, lastHour, out);
}

}  // namespace estuvane

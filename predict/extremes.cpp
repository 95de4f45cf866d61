#include "predict/extremes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>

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
 * and height comes from the refinement below, in double precision. So the hourly sums
 * are in single precision, scaled so that the slope is at most 1: eight hours to a
 * vector and half the tables. Their error, some 1e-6 of the largest slope, can only
 * misplace a change of sign that lies within a fraction of a second of a whole hour,
 * and the refinement then finds it at that hour all the same.
 *
 * Every change of sign of the slope between two hours is one extremum: a high where the
 * tide stops rising, a low where it stops falling. Two extrema inside one hour are less
 * than two hours apart and no tide anyway. The extremum is refined from the later hour
 * back: the phasors there, turned back by whole minutes (another fixed table), give h,
 * h', h'' and h''' at a minute; a Newton step of the cubic Taylor model from the minute
 * nearest the straight line's zero between the two hourly slopes locates the extremum
 * to well under a second and its height to far below 0.001 of the unit. At 1 January the
 * slope of the new year's hour 0 is compared with the last hour of the old year: each
 * change of sign is counted once, and refined with the new year's arguments.
 */

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr std::size_t blockHours = 64;
static_assert(blockHours <= 64, "the changes of sign of a block are the bits of one word");
constexpr int minutesPerHour = 60;
constexpr double minuteHours = 1.0 / minutesPerHour;
constexpr int newtonSteps = 6;                 // from a fair first guess two suffice
constexpr int bisectionSteps = 7;              // 2^7 > 60 minutes
constexpr double marginHours = tidalDayHours;  // neighbours judged outside a span
constexpr double longestTaylorStepHours = 0.1;
constexpr double taylorTimeTolerance = 1e-4;    // hours
constexpr double taylorHeightTolerance = 1e-6;  // of the unit

// The fixed rotations of every constituent: by whole hours within a block, by a whole
// block, and back by whole minutes within an hour.
struct RotationTables {
    std::array<std::array<double, blockHours>, tideConstituentCount> hourCos{}, hourSin{};
    std::array<double, tideConstituentCount> blockCos{}, blockSin{};
    std::array<std::array<double, minutesPerHour + 1>, tideConstituentCount> backCos{}, backSin{};
};

const RotationTables& rotationTables() {
    static const RotationTables tables = [] {
        RotationTables t;
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            const double a = constituentTable[j].speedDegreesPerHour;
            for (std::size_t k = 0; k < blockHours; ++k) {
                const double angle = reducedDegrees(a * static_cast<double>(k)) * degree;
                t.hourCos[j][k] = std::cos(angle);
                t.hourSin[j][k] = std::sin(angle);
            }
            const double blockAngle = reducedDegrees(a * static_cast<double>(blockHours)) * degree;
            t.blockCos[j] = std::cos(blockAngle);
            t.blockSin[j] = std::sin(blockAngle);
            for (int m = 0; m <= minutesPerHour; ++m) {
                const double angle = -reducedDegrees(a * m * minuteHours) * degree;
                t.backCos[j][static_cast<std::size_t>(m)] = std::cos(angle);
                t.backSin[j][static_cast<std::size_t>(m)] = std::sin(angle);
            }
        }
        return t;
    }();
    return tables;
}

// h and its first three derivatives at one instant (unit, unit per hour, ...).
struct LocalTide {
    double h0 = 0.0, h1 = 0.0, h2 = 0.0, h3 = 0.0;
};

// Where, in hours back from the later of two hours, the straight line between their
// slopes is zero. Near a high or low the slope is close to odd about its zero, so the
// line is off by about a minute; one Newton step mends that.
double zeroOfSlopes(double before, double at) {
    return at / (at - before);
}

// The three loops that take the time of a prediction, as plain functions over arrays so
// that each is compiled twice: for the processors with 256-bit vectors and for any other,
// the choice made once when the program starts. Neither fuses a multiply with an add,
// so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ESTUVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ESTUVANE_VECTOR_CLONES
#endif

// The vector types pass only between functions of this file, all compiled alike: the
// calling convention of a vector argument does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

// Four doubles side by side, added and multiplied lane by lane (GCC's vector types):
// the constituents of a station are padded to a whole number of them.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::size_t lanes = 4;

// The scan in single precision, eight hours side by side: see ExtremeScanner.
using ScanLanes = float __attribute__((vector_size(8 * sizeof(float))));
constexpr std::size_t scanLanes = 8;
constexpr std::size_t slopeRun = 32;  // hours whose slopes are summed in registers
static_assert(blockHours % slopeRun == 0 && slopeRun % scanLanes == 0);

inline Lanes loadLanes(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline double laneSum(Lanes v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

using ScanMask = std::int32_t __attribute__((vector_size(8 * sizeof(std::int32_t))));

// Bit l set where lane l is above zero.
inline std::uint64_t positiveLanes(ScanLanes v) {
    ScanMask bits = (v > 0.0F) & ScanMask{1, 2, 4, 8, 16, 32, 64, 128};
    bits |= __builtin_shufflevector(bits, bits, 4, 5, 6, 7, 0, 1, 2, 3);
    bits |= __builtin_shufflevector(bits, bits, 2, 3, 0, 1, 6, 7, 4, 5);
    bits |= __builtin_shufflevector(bits, bits, 1, 0, 3, 2, 5, 4, 7, 6);
    return static_cast<std::uint64_t>(bits[0]);
}

// slope[k] = sum over constituents i of x[i] sin[i][k] + y[i] cos[i][k], k < blockHours;
// returns the hours of rising tide, slope[k] > 0, as bit k.
ESTUVANE_VECTOR_CLONES
std::uint64_t sumSlopes(const float* x, const float* y, const float* sines, const float* cosines,
                        std::size_t count, float* slope) {
    std::uint64_t rising = 0;
    for (std::size_t first = 0; first < blockHours; first += slopeRun) {
        std::array<ScanLanes, slopeRun / scanLanes> sum{};
        for (std::size_t i = 0; i < count; ++i) {
            const float* s = sines + i * blockHours + first;
            const float* c = cosines + i * blockHours + first;
            const ScanLanes xi = ScanLanes{} + x[i];  // in every lane
            const ScanLanes yi = ScanLanes{} + y[i];
            for (std::size_t l = 0; l < sum.size(); ++l) {
                ScanLanes sl, cl;
                std::memcpy(&sl, s + l * scanLanes, sizeof sl);
                std::memcpy(&cl, c + l * scanLanes, sizeof cl);
                sum[l] += xi * sl + yi * cl;
            }
        }
        std::memcpy(slope + first, sum.data(), sizeof sum);
        for (std::size_t l = 0; l < sum.size(); ++l) {
            rising |= positiveLanes(sum[l]) << (first + l * scanLanes);
        }
    }
    return rising;
}

// Where to evaluate the tide: the phasors of an hour, turned by whole hours and then
// back by whole minutes; with the speeds and their powers. count: a multiple of lanes.
struct LocalTideTerms {
    const double* re;
    const double* im;
    const double* hourCos;
    const double* hourSin;
    const double* backCos;
    const double* backSin;
    const double* speed;
    const double* speed2;
    const double* speed3;
    std::size_t count;
};

// h and its derivatives, summed lane by lane and the lanes added at the end.
ESTUVANE_VECTOR_CLONES
LocalTide sumLocalTide(const LocalTideTerms& t) {
    // Two sums of each, over alternate groups of lanes, halve the chain of additions.
    struct Sums {
        Lanes h0{}, h1{}, h2{}, h3{};
    };
    std::array<Sums, 2> sums{};
    auto add = [&t](Sums& sum, std::size_t i) {
        const Lanes r0 = loadLanes(t.re + i), m0 = loadLanes(t.im + i);
        const Lanes hc = loadLanes(t.hourCos + i), hs = loadLanes(t.hourSin + i);
        const Lanes r = r0 * hc - m0 * hs;
        const Lanes m = r0 * hs + m0 * hc;
        const Lanes bc = loadLanes(t.backCos + i), bs = loadLanes(t.backSin + i);
        const Lanes vr = r * bc - m * bs;
        const Lanes vi = r * bs + m * bc;
        sum.h0 += vr;
        sum.h1 -= loadLanes(t.speed + i) * vi;
        sum.h2 -= loadLanes(t.speed2 + i) * vr;
        sum.h3 += loadLanes(t.speed3 + i) * vi;
    };
    std::size_t i = 0;
    for (; i + 2 * lanes <= t.count; i += 2 * lanes) {
        add(sums[0], i);
        add(sums[1], i + lanes);
    }
    if (i < t.count) add(sums[0], i);
    return LocalTide{laneSum(sums[0].h0 + sums[1].h0), laneSum(sums[0].h1 + sums[1].h1),
                     laneSum(sums[0].h2 + sums[1].h2), laneSum(sums[0].h3 + sums[1].h3)};
}

// The phasors at some instant and the whole hours after it where an extremum is refined.
struct HourPhasors {
    const double* re;
    const double* im;
    std::size_t hoursLater;  // below blockHours
};

// One Newton step's point: the whole minute it starts from and the step from there.
struct NewtonPoint {
    int minutesBack = 0;
    LocalTide local;
    double step = 0.0;    // hours forward from the minute
    bool curved = false;  // h'' has the extremum's sign there
    bool located = false;
};

// A change of sign of the slope inside a block, waiting for its refinement.
struct SlopeChange {
    std::size_t hourOfBlock = 0;
    TideKind kind = TideKind::high;
    NewtonPoint first;
};

// The scan of one station: the constituents with an amplitude, their tables gathered
// and laid out for the loops that run over hours (scan) and over constituents (refine),
// padded with silent constituents to a whole number of lanes.
class ExtremeScanner {
  public:
    explicit ExtremeScanner(const PredictionStation& station) : station_(station) {
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            if (station.amplitude[j] != 0.0) active_.push_back(j);
        }
        count_ = (active_.size() + lanes - 1) / lanes * lanes;
        const RotationTables& tables = rotationTables();
        scanCos_.assign(count_ * blockHours, 0.0F);
        scanSin_.assign(count_ * blockHours, 0.0F);
        x_.assign(count_, 0.0F);
        y_.assign(count_, 0.0F);
        hourCos_.assign(count_ * blockHours, 0.0);
        hourSin_.assign(count_ * blockHours, 0.0);
        backCos_.assign(count_ * (minutesPerHour + 1), 0.0);
        backSin_.assign(count_ * (minutesPerHour + 1), 0.0);
        for (std::vector<double>* v : {&speed_, &speed2_, &speed3_, &blockCos_, &blockSin_, &re_,
                                       &im_, &atHourRe_, &atHourIm_}) {
            v->assign(count_, 0.0);
        }
        double slopeBound = 0.0;  // of |h'|, f taken at most 2
        for (std::size_t i = 0; i < active_.size(); ++i) {
            const std::size_t j = active_[i];
            const double a = constituentTable[j].speedDegreesPerHour * degree;
            speed_[i] = a;
            speed2_[i] = a * a;
            speed3_[i] = a * a * a;
            fourthDerivativeBound_ += 2.0 * std::fabs(station.amplitude[j]) * a * a * a * a;
            slopeBound += 2.0 * std::fabs(station.amplitude[j]) * a;
            blockCos_[i] = tables.blockCos[j];
            blockSin_[i] = tables.blockSin[j];
            for (std::size_t k = 0; k < blockHours; ++k) {
                scanCos_[i * blockHours + k] = static_cast<float>(tables.hourCos[j][k]);
                scanSin_[i * blockHours + k] = static_cast<float>(tables.hourSin[j][k]);
                hourCos_[k * count_ + i] = tables.hourCos[j][k];
                hourSin_[k * count_ + i] = tables.hourSin[j][k];
            }
            for (std::size_t m = 0; m <= minutesPerHour; ++m) {
                backCos_[m * count_ + i] = tables.backCos[j][m];
                backSin_[m * count_ + i] = tables.backSin[j][m];
            }
        }
        for (std::size_t i = active_.size(); i < count_; ++i) blockCos_[i] = 1.0;
        if (slopeBound > 0.0) slopeScale_ = 1.0 / slopeBound;
    }

    // Appends the raw extrema of the whole hours firstHour..lastHour (hours since 1900,
    // whole numbers, inside 1900..2100) in time order.
    void scan(double firstHour, double lastHour, std::vector<TideExtreme>& out) {
        bool havePrevious = false;
        double previousSlope = 0.0;
        YearArguments previousYear;
        const int lastYear = std::min(lastPredictedYear + 1, utcYearOf(lastHour));
        for (int year = utcYearOf(firstHour); year <= lastYear; ++year) {
            const YearArguments arguments = yearArgumentsOf(year);
            const double segmentFirst = std::max(firstHour, arguments.startUtcHours);
            const double segmentLast = std::min(lastHour, arguments.endUtcHours - 1.0);
            if (segmentLast < segmentFirst) continue;
            phasorsOfYear(arguments, segmentFirst, re_, im_);
            const bool newYear = havePrevious && segmentFirst == arguments.startUtcHours;
            const auto hours = static_cast<std::size_t>(segmentLast - segmentFirst) + 1;
            for (std::size_t done = 0; done < hours; done += blockHours) {
                const std::size_t length = std::min(blockHours, hours - done);
                const std::uint64_t rising = slopesOfBlock();
                const double blockStart = segmentFirst + static_cast<double>(done);
                // The hours whose slope has another sign than the hour before: one bit
                // each, so that the hours between extrema cost one test a block.
                const std::uint64_t before =
                    (rising << 1) | static_cast<std::uint64_t>(previousSlope > 0.0);
                std::uint64_t changes = rising ^ before;
                if (!havePrevious) changes &= ~std::uint64_t{1};
                if (length < 64) changes &= (std::uint64_t{1} << length) - 1;
                if (newYear && done == 0 && (changes & 1) != 0) {
                    const TideKind kind = previousSlope > 0.0 ? TideKind::high : TideKind::low;
                    out.push_back(refineAtNewYear(blockStart, kind, previousSlope, previousYear));
                    changes &= ~std::uint64_t{1};
                }
                // Every change first, then each stage of their refinements for all of
                // them: no refinement waits on the one before, and the processor
                // overlaps their long chains of dependent operations.
                std::size_t found = 0;
                while (changes != 0) {  // at most blockHours bits
                    const auto k = static_cast<std::size_t>(std::countr_zero(changes));
                    changes &= changes - 1;
                    const double slopeBefore = k == 0 ? previousSlope : slope_[k - 1];
                    SlopeChange& change = changes_[found++];
                    change.hourOfBlock = k;
                    change.kind = slopeBefore > 0.0 ? TideKind::high : TideKind::low;
                    change.first.minutesBack = nearestMinute(zeroOfSlopes(slopeBefore, slope_[k]));
                }
                for (std::size_t i = 0; i < found; ++i) {
                    SlopeChange& change = changes_[i];
                    change.first.local =
                        localTide(HourPhasors{re_.data(), im_.data(), change.hourOfBlock},
                                  change.first.minutesBack);
                }
                for (std::size_t i = 0; i < found; ++i) {
                    takeNewtonStep(changes_[i].first, changes_[i].kind);
                }
                for (std::size_t i = 0; i < found; ++i) {
                    const SlopeChange& change = changes_[i];
                    out.push_back(refine(blockStart + static_cast<double>(change.hourOfBlock),
                                         HourPhasors{re_.data(), im_.data(), change.hourOfBlock},
                                         change.kind, change.first));
                }
                previousSlope = slope_[length - 1];
                havePrevious = true;
                advanceBlock();
            }
            previousYear = arguments;
        }
    }

  private:
    // The phasors of the year at the instant, into (re, im).
    void phasorsOfYear(const YearArguments& year, double instant, std::vector<double>& re,
                       std::vector<double>& im) const {
        const double hours = instant - year.startUtcHours;
        for (std::size_t i = 0; i < active_.size(); ++i) {
            const std::size_t j = active_[i];
            const double a = constituentTable[j].speedDegreesPerHour;
            const double g = station_.zoneEpochDegrees[j] + a * station_.timeZoneHours;
            const double argument =
                reducedDegrees(a * hours + year.equilibriumPlusNodeDegrees[j] - g) * degree;
            const double magnitude = year.nodeFactor[j] * station_.amplitude[j];
            re[i] = magnitude * std::cos(argument);
            im[i] = magnitude * std::sin(argument);
        }
    }

    // The slopes of the block's hours into slope_; returns the rising ones as bits.
    std::uint64_t slopesOfBlock() {
        for (std::size_t i = 0; i < count_; ++i) {
            x_[i] = static_cast<float>(-slopeScale_ * speed_[i] * re_[i]);
            y_[i] = static_cast<float>(-slopeScale_ * speed_[i] * im_[i]);
        }
        return sumSlopes(x_.data(), y_.data(), scanSin_.data(), scanCos_.data(), count_,
                         slope_.data());
    }

    void advanceBlock() {
        for (std::size_t i = 0; i < count_; ++i) {
            const double r = re_[i] * blockCos_[i] - im_[i] * blockSin_[i];
            const double m = re_[i] * blockSin_[i] + im_[i] * blockCos_[i];
            re_[i] = r;
            im_[i] = m;
        }
    }

    // An extremum between the last hour of the old year and 00:00 on 1 January. Each
    // extremum is located with the arguments of the year it falls in: when the old
    // year's tide turns before midnight it is the old year's; when it turns only after
    // midnight while the new year's tide has already turned, neither year has it on its
    // own side and it stands at 00:00, with the new year's height.
    TideExtreme refineAtNewYear(double hour, TideKind kind, double slopeBefore,
                                const YearArguments& oldYear) {
        phasorsOfYear(oldYear, hour, atHourRe_, atHourIm_);
        const HourPhasors oldAtMidnight{atHourRe_.data(), atHourIm_.data(), 0};
        const double oldSlopeAtMidnight = slopeScale_ * localTide(oldAtMidnight, 0).h1;
        if ((oldSlopeAtMidnight > 0.0) != (slopeBefore > 0.0)) {
            const double backHours = zeroOfSlopes(slopeBefore, oldSlopeAtMidnight);
            return refine(hour, oldAtMidnight, kind, newtonPoint(oldAtMidnight, kind, backHours));
        }
        const HourPhasors newAtMidnight{re_.data(), im_.data(), 0};
        return TideExtreme{hour, localTide(newAtMidnight, 0).h0, kind, TideRank::single};
    }

    // The tide `minutesBack` minutes before the hour of `at`.
    LocalTide localTide(const HourPhasors& at, int minutesBack) const {
        const std::size_t hourRow = at.hoursLater * count_;
        const auto minuteRow = static_cast<std::size_t>(minutesBack) * count_;
        return sumLocalTide(LocalTideTerms{at.re, at.im, &hourCos_[hourRow], &hourSin_[hourRow],
                                           &backCos_[minuteRow], &backSin_[minuteRow],
                                           speed_.data(), speed2_.data(), speed3_.data(), count_});
    }

    // The whole minute nearest backHours (in [0, 1], halves up): 0 to 60.
    static int nearestMinute(double backHours) {
        // In [0.5, 60.5] (NaN taken as 0.5), so that truncation is the floor.
        double minutes = backHours * minutesPerHour + 0.5;
        minutes = minutes > 0.5 ? minutes : 0.5;
        minutes = minutes < minutesPerHour + 0.5 ? minutes : minutesPerHour + 0.5;
        return std::min(static_cast<int>(minutes), minutesPerHour);
    }

    // The Newton step from the point's minute, whose tide is in point.local.
    void takeNewtonStep(NewtonPoint& point, TideKind kind) const {
        const double sign = kind == TideKind::high ? -1.0 : 1.0;  // of h'' at the extremum
        point.curved = point.local.h2 * sign > 0.0;
        point.step = point.curved ? newtonStep(point.local) : 0.0;
        point.located = point.curved && closeEnough(point.step, point.local);
    }

    // The Newton step from the whole minute nearest backHours before the hour of `at`.
    NewtonPoint newtonPoint(const HourPhasors& at, TideKind kind, double backHours) const {
        NewtonPoint point;
        point.minutesBack = nearestMinute(backHours);
        point.local = localTide(at, point.minutesBack);
        takeNewtonStep(point, kind);
        return point;
    }

    // The extremum between the hour of `at` and the hour before, from the first Newton
    // point; `hour` is the hour of `at` (hours since 1900).
    TideExtreme refine(double hour, const HourPhasors& at, TideKind kind, NewtonPoint point) const {
        const double sign = kind == TideKind::high ? -1.0 : 1.0;
        for (int iteration = 1; iteration < newtonSteps && point.curved && !point.located;
             ++iteration) {
            point = newtonPoint(at, kind,
                                std::clamp(point.minutesBack * minuteHours - point.step, 0.0, 1.0));
        }
        if (!point.located) {
            // Halve the hour on whole minutes until the slope's change of sign lies
            // between two neighbouring minutes, then take the step from the nearer one.
            int later = 0, earlier = minutesPerHour;  // minutes back
            for (int iteration = 0; iteration < bisectionSteps && earlier - later > 1;
                 ++iteration) {
                const int middle = (later + earlier) / 2;
                const bool rising = localTide(at, middle).h1 > 0.0;
                if (rising == (kind == TideKind::high)) {
                    earlier = middle;
                } else {
                    later = middle;
                }
            }
            point.minutesBack = later;
            point.local = localTide(at, later);
            point.step = point.local.h2 * sign > 0.0
                             ? std::clamp(newtonStep(point.local), -minuteHours, minuteHours)
                             : 0.0;
        }
        // Inside the hour: at 1 January the new year's tide may put it just outside.
        const int minutesBack = point.minutesBack;
        const LocalTide& local = point.local;
        const double offset =
            std::clamp(point.step, -(1.0 - minutesBack * minuteHours), minutesBack * minuteHours);
        TideExtreme extreme;
        extreme.time = hour - minutesBack * minuteHours + offset;
        extreme.height =
            local.h0 + offset * (local.h1 + offset * (local.h2 / 2.0 + offset * local.h3 / 6.0));
        extreme.kind = kind;
        return extreme;
    }

    // Whether the Taylor model of the point is good enough at `step` hours from it: the
    // term it leaves out, h step^4 / 24 with |h| at most fourthDerivativeBound_,
    // moves the time by under half a second and the height by under 1e-6 of the unit.
    // Within a minute it always is; a strong tide allows a few minutes, which spares a
    // second evaluation of every constituent.
    // The tests are combined without branches: which of them decides varies from one
    // extremum to the next, and a mispredicted branch costs more than all of them.
    bool closeEnough(double step, const LocalTide& local) const {
        const double size = std::fabs(step);
        const double cube = size * size * size;
        const bool withinAMinute = size <= minuteHours;
        const bool shortStep = size <= longestTaylorStepHours;
        const bool timeHolds =
            fourthDerivativeBound_ * cube / 6.0 <= taylorTimeTolerance * std::fabs(local.h2);
        const bool heightHolds =
            fourthDerivativeBound_ * cube * size / 24.0 <= taylorHeightTolerance;
        return withinAMinute | (shortStep & timeHolds & heightHolds);
    }

    // The zero of the slope's quadratic Taylor model nearest the point.
    static double newtonStep(const LocalTide& local) {
        const double inverseCurvature = 1.0 / local.h2;
        const double first = -local.h1 * inverseCurvature;
        return -(local.h1 + 0.5 * local.h3 * first * first) * inverseCurvature;
    }

    const PredictionStation& station_;
    std::vector<std::size_t> active_;              // constituents with an amplitude
    double fourthDerivativeBound_ = 0.0;           // of h, unit per hour^4, f taken at most 2
    std::size_t count_ = 0;                        // active_ padded to whole lanes
    std::vector<double> speed_, speed2_, speed3_;  // radians per hour, and powers
    double slopeScale_ = 1.0;                      // of the scanned slopes: at most 1
    std::vector<float> scanCos_, scanSin_;         // [constituent][hour of block]
    std::vector<double> hourCos_, hourSin_;        // [hour of block][constituent]
    std::vector<double> backCos_, backSin_;        // [minute back][constituent]
    std::vector<double> blockCos_, blockSin_;
    std::vector<double> re_, im_;              // phasors at the block's first hour
    std::vector<double> atHourRe_, atHourIm_;  // phasors at the hour being refined
    std::vector<float> x_, y_;                 // -a times the phasors, scaled, for the slopes
    std::array<SlopeChange, blockHours> changes_{};
    std::array<float, blockHours> slope_{};
};

// Whether a high and the low next to it are too close to be a tide.
bool tooCloseForATide(const TideExtreme& a, const TideExtreme& b, double smallestRange) {
    return std::fabs(b.time - a.time) < shortestTideHours ||
           std::fabs(b.height - a.height) < smallestRange;
}

bool moreExtreme(const TideExtreme& candidate, const TideExtreme& kept) {
    return candidate.kind == TideKind::high ? candidate.height > kept.height
                                            : candidate.height < kept.height;
}

// Removes each high with the low next to it that are no tide: of the two extrema of
// the same kind around the removed pair's inner one, the more extreme stays.
std::vector<TideExtreme> withoutSmallPairs(const std::vector<TideExtreme>& raw,
                                           double smallestRange) {
    std::vector<TideExtreme> kept;
    kept.reserve(raw.size());
    for (const TideExtreme& e : raw) {
        if (!kept.empty() && kept.back().kind == e.kind) {
            if (moreExtreme(e, kept.back())) kept.back() = e;
            continue;
        }
        if (!kept.empty() && tooCloseForATide(kept.back(), e, smallestRange)) {
            kept.pop_back();
            if (!kept.empty() && moreExtreme(e, kept.back())) kept.back() = e;
            continue;
        }
        kept.push_back(e);
    }
    return kept;
}

UtcHours predictionStart() {
    return yearStartUtcHours(firstPredictedYear);
}
UtcHours predictionEnd() {
    return yearStartUtcHours(lastPredictedYear + 1);
}

// An upper transit of the mean moon at Greenwich shortly before 1900-01-01 00:00 UTC,
// where T + h - s is zero; the hour angle then grows at 360 degrees per tidal day (its
// rate changes by a few parts in ten million over two centuries: seconds, not minutes).
UtcHours meanMoonTransitAnchor() {
    static const UtcHours anchor = [] {
        const FundamentalAngles angles = fundamentalAnglesAt(0.0);
        const double hourAngle =
            reducedDegrees(angles.sunHourAngle + angles.sunLongitude - angles.moonLongitude);
        return -hourAngle / 360.0 * tidalDayHours;
    }();
    return anchor;
}

// A high seen from the tidal days: x hours after the start of day `day` of phase zero.
struct PhaseEvent {
    double x;
    long day;
};

// Sorts the events by x, stably, a digit of x's bits at a time from the lowest: an x in
// [0, P] orders as its bits do (it is never -0: a difference of equal doubles is +0).
// A comparison sort branches on unpredictable x and costs ten times as much here.
void sortByPhase(std::vector<PhaseEvent>& events) {
    constexpr int digitBits = 11;
    constexpr std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
    std::vector<PhaseEvent> sorted(events.size());
    std::array<std::size_t, digitMask + 1> place{};
    for (int shift = 0; shift < 64; shift += digitBits) {
        auto digit = [shift](const PhaseEvent& e) {
            return static_cast<std::size_t>((std::bit_cast<std::uint64_t>(e.x) >> shift) &
                                            digitMask);
        };
        place.fill(0);
        for (const PhaseEvent& e : events) ++place[digit(e)];
        std::size_t start = 0;
        for (std::size_t& p : place) start += std::exchange(p, start);
        for (const PhaseEvent& e : events) sorted[place[digit(e)]++] = e;
        events.swap(sorted);
    }
}

}  // namespace

double smallestTideRange(HeightUnit unit) {
    return unit == HeightUnit::feet ? 0.1 : 0.03;
}

long tidalDayIndex(UtcHours instant, TidalDayPhase phase) {
    auto day = static_cast<long>(
        std::floor((instant - meanMoonTransitAnchor() - phase.hoursAfterTransit) / tidalDayHours));
    // The quotient may round across a day's start: the starts decide, so that an index
    // and the comparisons with tidalDayStart never disagree.
    if (instant < tidalDayStart(day, phase)) {
        --day;
    } else if (instant >= tidalDayStart(day + 1, phase)) {
        ++day;
    }
    return day;
}

UtcHours tidalDayStart(long dayIndex, TidalDayPhase phase) {
    return meanMoonTransitAnchor() + phase.hoursAfterTransit +
           static_cast<double>(dayIndex) * tidalDayHours;
}

std::expected<std::vector<TideExtreme>, ErrorNumber> findExtremes(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to) {
    if (auto checked = checkPredictionStation(station); !checked) {
        return std::unexpected(checked.error());
    }
    if (!(from >= predictionStart()) || !(to <= predictionEnd()) || !(from <= to)) {
        return std::unexpected(ErrorNumber::yearOutOfRange);
    }
    const double firstHour = std::max(predictionStart(), std::floor(from - marginHours));
    const double lastHour = std::min(predictionEnd(), std::ceil(to + marginHours));
    ExtremeScanner scanner(station);
    std::vector<TideExtreme> raw;
    raw.reserve(static_cast<std::size_t>((lastHour - firstHour) / 5.0) + 16);
    scanner.scan(firstHour, lastHour, raw);
    std::vector<TideExtreme> tides = withoutSmallPairs(raw, smallestTideRange(station.unit));
    std::erase_if(tides,
                  [from, to](const TideExtreme& e) { return e.time < from || e.time >= to; });
    return tides;
}

TidalDayPhase chooseTidalDayPhase(std::span<const TideExtreme> extremes, UtcHours from,
                                  UtcHours to) {
    // For a phase phi in [0, P) a high at u = t - anchor lies in day floor((u - phi) / P):
    // day q = floor(u / P) while phi <= x = u - qP, day q - 1 once phi passes x. Sweeping
    // phi over the highs sorted by x moves one high at a time to the day before, so the
    // count of bad days (no high, or three or more) is kept up to date in one pass.
    const double anchor = meanMoonTransitAnchor();
    const long firstDay = static_cast<long>(std::ceil((from - anchor) / tidalDayHours));
    const long lastDay = static_cast<long>(std::floor((to - anchor) / tidalDayHours)) - 2;
    if (lastDay < firstDay) return TidalDayPhase{tidalDayHours / 2.0};

    std::vector<PhaseEvent> events;
    std::vector<int> count(static_cast<std::size_t>(lastDay - firstDay + 1), 0);
    for (const TideExtreme& e : extremes) {
        if (e.kind != TideKind::high) continue;
        const double u = e.time - anchor;
        const auto day = static_cast<long>(std::floor(u / tidalDayHours));
        const double x =
            std::clamp(u - static_cast<double>(day) * tidalDayHours, 0.0, tidalDayHours);
        events.push_back(PhaseEvent{x, day});
        if (day >= firstDay && day <= lastDay) ++count[static_cast<std::size_t>(day - firstDay)];
    }
    sortByPhase(events);
    auto isBad = [](int n) { return n == 0 || n >= 3; };
    long bad = std::ranges::count_if(count, isBad);

    auto move = [&](long day, int by) {
        if (day < firstDay || day > lastDay) return;
        int& n = count[static_cast<std::size_t>(day - firstDay)];
        bad -= isBad(n) ? 1 : 0;
        n += by;
        bad += isBad(n) ? 1 : 0;
    };

    long bestBad = -1;
    double bestWidth = -1.0, bestPhase = tidalDayHours / 2.0;
    double runStart = 0.0;
    long runBad = bad;
    auto closeRun = [&](double runEnd) {
        const double width = runEnd - runStart;
        if (bestBad < 0 || runBad < bestBad || (runBad == bestBad && width > bestWidth)) {
            bestBad = runBad;
            bestWidth = width;
            bestPhase = 0.5 * (runStart + runEnd);
        }
    };
    for (const PhaseEvent& e : events) {
        move(e.day, -1);
        move(e.day - 1, +1);
        if (bad != runBad) {
            closeRun(e.x);
            runStart = e.x;
            runBad = bad;
        }
    }
    closeRun(tidalDayHours);
    return TidalDayPhase{bestPhase};
}

void rankWithinTidalDays(std::span<TideExtreme> extremes, TidalDayPhase phase) {
    std::size_t first = 0;
    while (first < extremes.size()) {  // a tidal day each pass
        const UtcHours dayEnd =
            tidalDayStart(tidalDayIndex(extremes[first].time, phase) + 1, phase);
        std::size_t last = first + 1;
        while (last < extremes.size() && extremes[last].time < dayEnd) ++last;
        // By kind (high, low): how many the day holds and its most extreme one.
        std::array<int, 2> found{};
        std::array<std::size_t, 2> chosen{last, last};
        for (std::size_t i = first; i < last; ++i) {
            const auto kind = static_cast<std::size_t>(extremes[i].kind == TideKind::low);
            ++found[kind];
            if (chosen[kind] == last || moreExtreme(extremes[i], extremes[chosen[kind]])) {
                chosen[kind] = i;
            }
        }
        static constexpr std::array<TideRank, 2> outer{TideRank::higher, TideRank::lower};
        static constexpr std::array<TideRank, 2> inner{TideRank::lower, TideRank::higher};
        for (std::size_t i = first; i < last; ++i) {
            const auto kind = static_cast<std::size_t>(extremes[i].kind == TideKind::low);
            extremes[i].rank = found[kind] == 1 ? TideRank::single
                                                : (i == chosen[kind] ? outer[kind] : inner[kind]);
        }
        first = last;
    }
}

std::expected<std::vector<TideExtreme>, ErrorNumber> predictTides(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to,
                                                                  TidalDayPhase phase) {
    if (!(from >= predictionStart()) || !(to <= predictionEnd()) || !(from <= to)) {
        return std::unexpected(ErrorNumber::yearOutOfRange);
    }
    const UtcHours wideFrom =
        std::max(predictionStart(), tidalDayStart(tidalDayIndex(from, phase), phase));
    const UtcHours wideTo =
        std::min(predictionEnd(), tidalDayStart(tidalDayIndex(to, phase) + 1, phase));
    auto tides = findExtremes(station, wideFrom, wideTo);
    if (!tides) return tides;
    rankWithinTidalDays(*tides, phase);
    std::erase_if(*tides,
                  [from, to](const TideExtreme& e) { return e.time < from || e.time >= to; });
    return tides;
}

std::expected<std::vector<TideExtreme>, ErrorNumber> findEveryExtremum(
    const PredictionStation& station, UtcHours from, UtcHours to) {
    if (auto checked = checkPredictionStation(station); !checked) {
        return std::unexpected(checked.error());
    }
    if (!(from >= predictionStart()) || !(to <= predictionEnd()) || !(from <= to)) {
        return std::unexpected(ErrorNumber::yearOutOfRange);
    }
    // The scan tells a turn by the slopes of two hours: an hour either side more.
    const double firstHour = std::max(predictionStart(), std::floor(from) - 1.0);
    const double lastHour = std::min(predictionEnd(), std::ceil(to) + 1.0);
    ExtremeScanner scanner(station);
    std::vector<TideExtreme> every;
    every.reserve(static_cast<std::size_t>((lastHour - firstHour) / 5.0) + 16);
    scanner.scan(firstHour, lastHour, every);
    std::erase_if(every,
                  [from, to](const TideExtreme& e) { return e.time < from || e.time >= to; });
    return every;
}

}  // namespace estuvane

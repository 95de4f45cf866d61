// The vector types of the Newton steps side by side pass only between functions of this
// file (and the header's templates it instantiates), all compiled alike.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "predict/extremum_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "predict/vector_clones.h"

namespace estuvane {

/*
 * The tide near an hour: the phasors there, turned back by whole minutes (a fixed table),
 * give h, h', h'' and h''' at a minute. A Newton step of the slope's quadratic Taylor
 * model from the minute nearest a first guess lands at s hours from that minute. There
 * the true slope is the model's, h' + h'' s + h''' s^2 / 2, to within B4 |s|^3 / 6 (B4
 * bounds |h''''| for every year, f taken at most 2), and the height is the cubic model's
 * to within B4 s^4 / 24. The step is taken only where both bounds show that the slope is
 * zero to within 0.0001 hour of time (the slope over the curvature there) and the height
 * holds to 0.000001 of the unit (or to 1e-12 of the tide's size, where a double holds no
 * more): the listed instant is then the extremum, never a point where the tide is still
 * rising or falling. Else Newton again from the minute nearest the new estimate.
 *
 * Where that does not settle (a flat top, a shoulder, a tide too large for the model over
 * half a minute), whole minutes halve the hour until the change of sign of the slope lies
 * within one minute, and the tide itself, every constituent turned by its own angle, is
 * refined there by Newton's method kept inside the bracket: exact and slower, and rare.
 */

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr int newtonSteps = 6;               // from a fair first guess two suffice
constexpr int bisectionSteps = 7;            // 2^7 > 60 minutes
constexpr int exactSteps = 60;               // Newton or halving in the bracket: far below a second
constexpr double exactTimeTolerance = 1e-9;  // hours
constexpr double smallestHeightTolerance = 1e-6;
constexpr double relativeHeightTolerance = 5e-13;  // of the amplitudes' sum: 1e-12 with rounding

// Four points side by side (GCC's vector types), compiled as predict/vector_clones.h
// says: both clones give the bits of the scalar steps.

using PointLanes = double __attribute__((vector_size(4 * sizeof(double))));
using PointTests = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
constexpr std::size_t pointLanes = 4;
static_assert(blockHours % pointLanes == 0);

[[gnu::always_inline]] inline PointLanes lanesAt(const NewtonPoints::Column& column,
                                                 std::size_t i) {
    PointLanes v;
    std::memcpy(&v, &column[i], sizeof v);
    return v;
}
// h0 .. h3 of point i.
[[gnu::always_inline]] inline PointLanes tideAt(const NewtonPoints& p, std::size_t i) {
    static_assert(sizeof(LocalTide) == sizeof(PointLanes));
    PointLanes v;
    std::memcpy(&v, &p.local[i], sizeof v);
    return v;
}
template <class V, class Column>
[[gnu::always_inline]] inline void storeLanes(V v, Column& column, std::size_t i) {
    std::memcpy(&column[i], &v, sizeof v);
}

ESTUVANE_VECTOR_CLONES
void newtonStepsSideBySide(NewtonPoints& p, std::size_t count, double stepBound,
                           double heightTolerance) {
    const auto magnitude = [](PointLanes x) __attribute__((always_inline)) {
        PointTests bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits &= ~(PointTests{} + std::numeric_limits<std::int64_t>::min());
        std::memcpy(&x, &bits, sizeof x);
        return x;
    };
    for (std::size_t i = 0; i < count; i += pointLanes) {  // the last lanes' values unused
        // Four tides (h0 .. h3 each) turned into h0 of the four, h1 of the four, ...
        const std::array<PointLanes, pointLanes> tide{tideAt(p, i), tideAt(p, i + 1),
                                                      tideAt(p, i + 2), tideAt(p, i + 3)};
        const PointLanes low01 = __builtin_shufflevector(tide[0], tide[1], 0, 4, 2, 6);
        const PointLanes high01 = __builtin_shufflevector(tide[0], tide[1], 1, 5, 3, 7);
        const PointLanes low23 = __builtin_shufflevector(tide[2], tide[3], 0, 4, 2, 6);
        const PointLanes high23 = __builtin_shufflevector(tide[2], tide[3], 1, 5, 3, 7);
        const PointLanes h0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
        const PointLanes h2 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
        const PointLanes h1 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
        const PointLanes h3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
        const PointLanes minutesBack = lanesAt(p.minutesBack, i);
        PointLanes step, offset, height, curvature;
        PointTests curved, located;
        newtonStepOf(h1, h2, h3, lanesAt(p.sign, i), stepBound, heightTolerance, magnitude, step,
                     curved, located);
        taylorExtremumOf(minutesBack, h0, h1, h2, h3, step, offset, height, curvature);
        // As inBracket of the whole hour, minutes 0 to 60 back.
        const PointTests inHour = located & (offset >= -(minutesPerHour + 1) * minuteHours) &
                                  (offset <= -(0 - 1) * minuteHours);
        storeLanes(step, p.step, i);
        storeLanes(offset, p.offset, i);
        storeLanes(height, p.height, i);
        storeLanes(curvature, p.curvature, i);
        storeLanes(curved, p.curved, i);
        storeLanes(located, p.located, i);
        storeLanes(inHour, p.inHour, i);
    }
}

}  // namespace

void ExtremumRefiner::localTides(const double* re, const double* im, NewtonPoints& points,
                                 std::size_t count) const {
    sumLocalTides(
        LocalTideTerms{re, im, hourCos_.data(), hourSin_.data(), backCos_.data(), backSin_.data(),
                       speed_.data(), speed2_.data(), speed3_.data(), count_},
        points.hoursLater.data(), points.minuteRow.data(), count, points.local.data());
}

void ExtremumRefiner::takeNewtonSteps(NewtonPoints& points, std::size_t count) const {
    newtonStepsSideBySide(points, count, stepBound_, heightTolerance_);
}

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

void ExtremumRefiner::reset(const PredictionStation& station) {
    station_ = &station;
    active_.clear();
    slopeBound_ = thirdDerivativeBound_ = fourthDerivativeBound_ = 0.0;
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (station.amplitude[j] != 0.0) active_.push_back(j);
    }
    count_ = (active_.size() + 3) / 4 * 4;
    sameConstituents_ = haveTables_ && active_ == tablesOf_;
    if (!sameConstituents_) fillTables();
    double amplitudeSum = 0.0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const std::size_t j = active_[i];
        const double a = speed_[i];
        const double largest = 2.0 * std::fabs(station.amplitude[j]);  // f at most 2
        amplitudeSum += std::fabs(station.amplitude[j]);
        slopeBound_ += largest * a;
        thirdDerivativeBound_ += largest * a * a * a;
        fourthDerivativeBound_ += largest * a * a * a * a;
    }
    stepBound_ = fourthDerivativeBound_;
    heightTolerance_ = std::max(smallestHeightTolerance, relativeHeightTolerance * amplitudeSum);
}

void ExtremumRefiner::fillTables() {
    const RotationTables& tables = rotationTables();
    for (LineAlignedVector<double>* v : {&speed_, &speed2_, &speed3_}) v->assign(count_, 0.0);
    hourCos_.assign(count_ * blockHours, 0.0);
    hourSin_.assign(count_ * blockHours, 0.0);
    backCos_.assign(count_ * (minutesPerHour + 1), 0.0);
    backSin_.assign(count_ * (minutesPerHour + 1), 0.0);
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const std::size_t j = active_[i];
        const double a = constituentTable[j].speedDegreesPerHour * degree;
        speed_[i] = a;
        speed2_[i] = a * a;
        speed3_[i] = a * a * a;
        for (std::size_t k = 0; k < blockHours; ++k) {
            hourCos_[k * count_ + i] = tables.hourCos[j][k];
            hourSin_[k * count_ + i] = tables.hourSin[j][k];
        }
        for (std::size_t m = 0; m <= minutesPerHour; ++m) {
            backCos_[m * count_ + i] = tables.backCos[j][m];
            backSin_[m * count_ + i] = tables.backSin[j][m];
        }
    }
    tablesOf_ = active_;
    haveTables_ = true;
}

void ExtremumRefiner::phasorsOfYear(const YearArguments& year, UtcHours instant, double* re,
                                    double* im) const {
    const double hours = instant - year.startUtcHours;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const std::size_t j = active_[i];
        const double a = constituentTable[j].speedDegreesPerHour;
        // G reduced first: an epoch of any size is an angle, and the hours' term must
        // not be lost beside it.
        const double g =
            reducedDegrees(station_->zoneEpochDegrees[j] + a * station_->zone.westHours());
        const double argument =
            reducedDegrees(a * hours + year.equilibriumPlusNodeDegrees[j] - g) * degree;
        const double magnitude = year.nodeFactor[j] * station_->amplitude[j];
        re[i] = magnitude * std::cos(argument);
        im[i] = magnitude * std::sin(argument);
    }
    for (std::size_t i = active_.size(); i < count_; ++i) re[i] = im[i] = 0.0;
}

LocalTide ExtremumRefiner::exactTide(const HourPhasors& at, double hoursForward) const {
    const double hours = static_cast<double>(at.hoursLater) + hoursForward;
    LocalTide sum;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const double angle = speed_[i] * hours;
        const double c = std::cos(angle), s = std::sin(angle);
        const double vr = at.re[i] * c - at.im[i] * s;
        const double vi = at.re[i] * s + at.im[i] * c;
        sum.h0 += vr;
        sum.h1 -= speed_[i] * vi;
        sum.h2 -= speed2_[i] * vr;
        sum.h3 += speed3_[i] * vi;
    }
    return sum;
}

ExtremumRefiner::YearBounds ExtremumRefiner::yearBounds(const YearArguments& year) const {
    YearBounds bounds;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const double largest =
            std::fabs(year.nodeFactor[active_[i]] * station_->amplitude[active_[i]]);
        bounds.third += largest * speed3_[i];
        bounds.fourth += largest * speed3_[i] * speed_[i];
    }
    return bounds;
}

ExtremumRefiner::Refined ExtremumRefiner::refineFurther(UtcHours hour, const HourPhasors& at,
                                                        TideKind kind, NewtonPoint point,
                                                        int laterBack, int earlierBack) const {
    for (int iteration = 1; iteration < newtonSteps && point.curved && !point.located;
         ++iteration) {
        const int from = point.minutesBack;
        point = newtonPoint(at, kind, nextBackHours(from, point.step, laterBack, earlierBack));
        if (point.minutesBack == from) break;  // the same minute gives the same step
        if (inBracket(point, laterBack, earlierBack)) return taylorExtremum(hour, kind, point);
    }
    // Halve the hour on whole minutes until the slope's change of sign lies between two
    // neighbouring minutes.
    int later = laterBack, earlier = earlierBack;
    for (int iteration = 0; iteration < bisectionSteps && earlier - later > 1; ++iteration) {
        const int middle = (later + earlier) / 2;
        const bool rising = localSlope(at, middle) > 0.0;
        if (rising == (kind == TideKind::high)) {
            earlier = middle;
        } else {
            later = middle;
        }
    }
    return refineBetween(hour, at, kind, -earlier * minuteHours, -later * minuteHours);
}

ExtremumRefiner::Refined ExtremumRefiner::refineBetween(UtcHours hour, const HourPhasors& at,
                                                        TideKind kind, double earlier,
                                                        double later) const {
    const bool risingBefore = kind == TideKind::high;
    double x = 0.5 * (earlier + later);
    LocalTide local = exactTide(at, x);
    for (int iteration = 0; iteration < exactSteps && local.h1 != 0.0; ++iteration) {
        if ((local.h1 > 0.0) == risingBefore) {
            earlier = x;
        } else {
            later = x;
        }
        double next = x - local.h1 / local.h2;
        if (!(next > earlier && next < later)) next = 0.5 * (earlier + later);
        const bool settled =
            std::fabs(next - x) < exactTimeTolerance || later - earlier < exactTimeTolerance;
        x = next;
        local = exactTide(at, x);
        if (settled) break;
    }
    return Refined{TideExtreme{hour + x, local.h0, kind, TideRank::single}, local.h2, local.h3};
}

void ExtremumRefiner::everyExtremumOfHour(UtcHours hour, const HourPhasors& at, bool risingBefore,
                                          bool risingAfter, const YearBounds& bounds,
                                          std::vector<TideExtreme>& out) const {
    // A part of the hour: its ends in whole minutes back and the slopes there.
    struct Part {
        int earlier = minutesPerHour, later = 0;
        double slopeEarlier = 0.0, slopeLater = 0.0;
    };
    // The slope at an end of the hour with the scan's sign (no size where they differ).
    auto endSlope = [&](int minutesBack, bool rising) {
        const double slope = localSlope(at, minutesBack);
        return (slope > 0.0) == rising ? slope : (rising ? 1e-300 : -1e-300);
    };
    // Halving gives at most 2 x 60 parts; the earlier half is taken first, so that the
    // extrema come in time order.
    std::array<Part, 2 * bisectionSteps + 2> stack{};
    std::size_t size = 0;
    stack[size++] =
        Part{minutesPerHour, 0, endSlope(minutesPerHour, risingBefore), endSlope(0, risingAfter)};
    while (size > 0) {
        const Part part = stack[--size];
        const double width = (part.earlier - part.later) * minuteHours;
        const bool change = (part.slopeEarlier > 0.0) != (part.slopeLater > 0.0);
        const double e = std::fabs(part.slopeEarlier), l = std::fabs(part.slopeLater);
        // As in the scan: two zeros need sqrt(2|s0|/B3) + sqrt(2|s1|/B3) <= width, three
        // need |s0| and |s1| at most B4 width^3 / 6.
        const bool mayHoldMore =
            change ? std::max(e, l) <= bounds.fourth * width * width * width / 6.0
                   : std::sqrt(2.0 * e) + std::sqrt(2.0 * l) <= std::sqrt(bounds.third) * width;
        if (!mayHoldMore || part.earlier - part.later <= 1) {
            if (!change) continue;
            const TideKind kind = part.slopeEarlier > 0.0 ? TideKind::high : TideKind::low;
            const double backHours =
                (part.later + (part.earlier - part.later) *
                                  (part.slopeLater / (part.slopeLater - part.slopeEarlier))) *
                minuteHours;
            out.push_back(
                refine(hour, at, kind, newtonPoint(at, kind, backHours), part.later, part.earlier)
                    .extreme);
            continue;
        }
        const int middle = (part.earlier + part.later) / 2;
        const double slopeMiddle = localSlope(at, middle);
        stack[size++] = Part{middle, part.later, slopeMiddle, part.slopeLater};
        stack[size++] = Part{part.earlier, middle, part.slopeEarlier, slopeMiddle};
    }
}

}  // namespace estuvane

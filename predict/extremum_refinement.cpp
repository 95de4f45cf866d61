#include "predict/extremum_refinement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
constexpr double minuteHours = 1.0 / minutesPerHour;
constexpr int newtonSteps = 6;     // from a fair first guess two suffice
constexpr int bisectionSteps = 7;  // 2^7 > 60 minutes
constexpr int exactSteps = 60;     // Newton or halving in the bracket: far below a second
constexpr double longestTaylorStepHours = 0.1;
constexpr double taylorTimeTolerance = 1e-4;  // hours
constexpr double exactTimeTolerance = 1e-9;   // hours
constexpr double smallestHeightTolerance = 1e-6;
constexpr double relativeHeightTolerance = 1e-12;  // of the sum of the amplitudes

}  // namespace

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

ExtremumRefiner::ExtremumRefiner(const PredictionStation& station) : station_(station) {
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (station.amplitude[j] != 0.0) active_.push_back(j);
    }
    count_ = (active_.size() + 3) / 4 * 4;
    const RotationTables& tables = rotationTables();
    for (std::vector<double>* v : {&speed_, &speed2_, &speed3_}) v->assign(count_, 0.0);
    hourCos_.assign(count_ * blockHours, 0.0);
    hourSin_.assign(count_ * blockHours, 0.0);
    backCos_.assign(count_ * (minutesPerHour + 1), 0.0);
    backSin_.assign(count_ * (minutesPerHour + 1), 0.0);
    double amplitudeSum = 0.0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const std::size_t j = active_[i];
        const double a = constituentTable[j].speedDegreesPerHour * degree;
        const double largest = 2.0 * std::fabs(station.amplitude[j]);  // f at most 2
        speed_[i] = a;
        speed2_[i] = a * a;
        speed3_[i] = a * a * a;
        amplitudeSum += largest;
        slopeBound_ += largest * a;
        thirdDerivativeBound_ += largest * a * a * a;
        fourthDerivativeBound_ += largest * a * a * a * a;
        for (std::size_t k = 0; k < blockHours; ++k) {
            hourCos_[k * count_ + i] = tables.hourCos[j][k];
            hourSin_[k * count_ + i] = tables.hourSin[j][k];
        }
        for (std::size_t m = 0; m <= minutesPerHour; ++m) {
            backCos_[m * count_ + i] = tables.backCos[j][m];
            backSin_[m * count_ + i] = tables.backSin[j][m];
        }
    }
    heightTolerance_ = std::max(smallestHeightTolerance, relativeHeightTolerance * amplitudeSum);
}

void ExtremumRefiner::phasorsOfYear(const YearArguments& year, UtcHours instant, double* re,
                                    double* im) const {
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
    for (std::size_t i = active_.size(); i < count_; ++i) re[i] = im[i] = 0.0;
}

LocalTide ExtremumRefiner::localTide(const HourPhasors& at, int minutesBack) const {
    const std::size_t hourRow = at.hoursLater * count_;
    const auto minuteRow = static_cast<std::size_t>(minutesBack) * count_;
    return sumLocalTide(LocalTideTerms{at.re, at.im, &hourCos_[hourRow], &hourSin_[hourRow],
                                       &backCos_[minuteRow], &backSin_[minuteRow], speed_.data(),
                                       speed2_.data(), speed3_.data(), count_});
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

int ExtremumRefiner::nearestMinute(double backHours) {
    // In [0.5, 60.5] (NaN taken as 0.5), so that truncation is the floor.
    double minutes = backHours * minutesPerHour + 0.5;
    minutes = minutes > 0.5 ? minutes : 0.5;
    minutes = minutes < minutesPerHour + 0.5 ? minutes : minutesPerHour + 0.5;
    return std::min(static_cast<int>(minutes), minutesPerHour);
}

// The tests are combined without branches: which of them decides varies from one
// extremum to the next, and a mispredicted branch costs more than all of them.
bool ExtremumRefiner::closeEnough(double step, const LocalTide& local) const {
    const double size = std::fabs(step);
    const double cube = size * size * size;
    const double modelSlope = local.h1 + step * (local.h2 + 0.5 * step * local.h3);
    const double curvature = std::fabs(local.h2 + step * local.h3);
    const bool shortStep = size <= longestTaylorStepHours;
    const bool timeHolds = std::fabs(modelSlope) + fourthDerivativeBound_ * cube / 6.0 <=
                           taylorTimeTolerance * curvature;
    const bool heightHolds = fourthDerivativeBound_ * cube * size / 24.0 <= heightTolerance_;
    return shortStep & timeHolds & heightHolds;
}

void ExtremumRefiner::takeNewtonStep(NewtonPoint& point, TideKind kind) const {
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

NewtonPoint ExtremumRefiner::newtonPoint(const HourPhasors& at, TideKind kind,
                                         double backHours) const {
    NewtonPoint point;
    point.minutesBack = nearestMinute(backHours);
    point.local = localTide(at, point.minutesBack);
    takeNewtonStep(point, kind);
    return point;
}

TideExtreme ExtremumRefiner::refine(double hour, const HourPhasors& at, TideKind kind,
                                    NewtonPoint point) const {
    for (int iteration = 1; iteration < newtonSteps && point.curved && !point.located;
         ++iteration) {
        const int from = point.minutesBack;
        point = newtonPoint(at, kind, std::clamp(from * minuteHours - point.step, 0.0, 1.0));
        if (point.minutesBack == from) break;  // the same minute gives the same step
    }
    const double offset = point.step - point.minutesBack * minuteHours;  // from the hour
    // A change of sign within a second of the hour may lie just outside it.
    if (point.located && offset >= -1.0 - minuteHours && offset <= minuteHours) {
        const LocalTide& local = point.local;
        const double s = point.step;
        TideExtreme extreme;
        extreme.time = hour + offset;
        extreme.height = local.h0 + s * (local.h1 + s * (local.h2 / 2.0 + s * local.h3 / 6.0));
        extreme.kind = kind;
        return extreme;
    }
    // Halve the hour on whole minutes until the slope's change of sign lies between two
    // neighbouring minutes.
    int later = 0, earlier = minutesPerHour;  // minutes back
    for (int iteration = 0; iteration < bisectionSteps && earlier - later > 1; ++iteration) {
        const int middle = (later + earlier) / 2;
        const bool rising = localTide(at, middle).h1 > 0.0;
        if (rising == (kind == TideKind::high)) {
            earlier = middle;
        } else {
            later = middle;
        }
    }
    return refineBetween(hour, at, kind, -earlier * minuteHours, -later * minuteHours);
}

TideExtreme ExtremumRefiner::refineBetween(double hour, const HourPhasors& at, TideKind kind,
                                           double earlier, double later) const {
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
    return TideExtreme{hour + x, local.h0, kind, TideRank::single};
}

void ExtremumRefiner::everyExtremumOfHour(double hour, const HourPhasors& at, bool risingBefore,
                                          bool risingAfter, std::vector<TideExtreme>& out) const {
    std::array<double, minutesPerHour + 1> slope{};  // [minutes back]
    for (int m = 1; m < minutesPerHour; ++m) {
        slope[static_cast<std::size_t>(m)] = localTide(at, m).h1;
    }
    slope[minutesPerHour] = risingBefore ? 1.0 : -1.0;
    slope[0] = risingAfter ? 1.0 : -1.0;
    for (int m = minutesPerHour; m > 0; --m) {
        const double before = slope[static_cast<std::size_t>(m)];
        const double after = slope[static_cast<std::size_t>(m - 1)];
        if ((before > 0.0) == (after > 0.0)) continue;
        const TideKind kind = before > 0.0 ? TideKind::high : TideKind::low;
        out.push_back(refineBetween(hour, at, kind, -m * minuteHours, -(m - 1) * minuteHours));
    }
}

}  // namespace estuvane

#include "predict/datums.h"

#include "predict/hourly_scan.h"
#include "predict/tide_sums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

namespace estuvane {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr std::size_t m2 = 0, s2 = 1, k1 = 3, o1 = 5;  // places in constituentTable

constexpr double halfTidalDayHours = tidalDayHours / 2.0;

/*
 * Mean sea level is the mean of the hourly heights. Within a year of N hours a
 * constituent contributes sum_{n<N} Re(z r^n) = Re(z (1 - r^N) / (1 - r)), r = e^{i a}:
 * the mean is exact without summing the hours. Only the long-period constituents leave
 * more than rounding: a year is a whole number of periods of nothing else but S1 ... S6.
 */
double meanHourlyHeight(const PredictionStation& station, int firstYear, int lastYear) {
    double sum = 0.0;
    double hours = 0.0;
    for (int year = firstYear; year <= lastYear; ++year) {
        const YearArguments arguments = yearArgumentsOf(year);
        const double yearHours = arguments.endUtcHours - arguments.startUtcHours;
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            if (station.amplitude[j] == 0.0) continue;
            const double a = constituentTable[j].speedDegreesPerHour;
            const double g = station.zoneEpochDegrees[j] + a * station.zone.westHours();
            const std::complex<double> z =
                arguments.nodeFactor[j] * station.amplitude[j] *
                std::polar(1.0,
                           reducedDegrees(arguments.equilibriumPlusNodeDegrees[j] - g) * degree);
            const std::complex<double> r = std::polar(1.0, a * degree);
            const std::complex<double> rN = std::polar(1.0, reducedDegrees(a * yearHours) * degree);
            sum += (z * (1.0 - rN) / (1.0 - r)).real();
        }
        hours += yearHours;
    }
    return sum / hours;
}

// The circular mean of intervals summed as unit vectors, back in hours [0, 12.42).
double circularMeanHours(double sumCos, double sumSin) {
    double angle = std::atan2(sumSin, sumCos);
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    const double hours = angle / (2.0 * std::numbers::pi) * halfTidalDayHours;
    return hours >= halfTidalDayHours ? 0.0 : hours;
}

// The mean of the outermost extreme of one kind (the higher high, or the lower low) of
// each tidal day that begins inside [from, to), and the days' counts.
struct OuterMean {
    double sum = 0.0;
    long count = 0;
    long days = 0;
    long daysWithNone = 0;
    long daysWithThree = 0;  // three or more
};
OuterMean outerMean(std::span<const TideExtreme> extremes, TideKind kind, TidalDayPhase phase,
                    UtcHours from, UtcHours to) {
    OuterMean mean;
    const UtcHours dayZero = tidalDayStart(0, phase);
    const auto firstDay = static_cast<long>(std::ceil((from - dayZero) / tidalDayHours));
    const auto lastDay = static_cast<long>(std::ceil((to - dayZero) / tidalDayHours)) - 1;
    std::size_t i = 0;
    for (long day = firstDay; day <= lastDay; ++day) {
        int found = 0;
        const TideExtreme* outermost = nullptr;
        // tidalDayStart's own sum, without its call for every day.
        const UtcHours dayStart = dayZero + static_cast<double>(day) * tidalDayHours;
        const UtcHours dayEnd = dayZero + static_cast<double>(day + 1) * tidalDayHours;
        while (i < extremes.size() && extremes[i].time < dayStart) ++i;
        for (; i < extremes.size() && extremes[i].time < dayEnd; ++i) {
            const TideExtreme& e = extremes[i];
            if (e.kind != kind) continue;
            ++found;
            if (outermost == nullptr || moreExtreme(e, *outermost)) outermost = &e;
        }
        if (outermost != nullptr) {
            mean.sum += outermost->height;
            ++mean.count;
        }
        ++mean.days;
        if (found == 0) ++mean.daysWithNone;
        if (found >= 3) ++mean.daysWithThree;
    }
    return mean;
}

// The station can be predicted over the 19 years from firstYear: as checkPredictionStation,
// and 92 for an epoch outside 1900..2100.
std::expected<void, ErrorNumber> checkEpoch(const PredictionStation& station, int firstYear) {
    if (auto checked = checkPredictionStation(station); !checked) return checked;
    if (firstYear < firstPredictedYear || firstYear + epochYears - 1 > lastPredictedYear) {
        return std::unexpected(ErrorNumber::yearOutOfRange);
    }
    return {};
}

}  // namespace

std::string_view tideClassName(TideClass tideClass) {
    switch (tideClass) {
        case TideClass::semidiurnal:
            return "semidiurnal";
        case TideClass::mixedSemidiurnal:
            return "mixed semidiurnal";
        case TideClass::mixedDiurnal:
            return "mixed diurnal";
        case TideClass::diurnal:
            return "diurnal";
    }
    return "semidiurnal";
}

std::optional<double> formFactorOf(const PredictionStation& station) {
    const double semidiurnal = station.amplitude[m2] + station.amplitude[s2];
    if (semidiurnal == 0.0) return std::nullopt;
    const double ratio = (station.amplitude[k1] + station.amplitude[o1]) / semidiurnal;
    if (!std::isfinite(ratio)) return std::nullopt;
    return ratio;
}

TideClass tideClassOf(std::optional<double> formFactor) {
    if (!formFactor) return TideClass::diurnal;
    if (*formFactor < 0.25) return TideClass::semidiurnal;
    if (*formFactor <= 1.5) return TideClass::mixedSemidiurnal;
    if (*formFactor <= 3.0) return TideClass::mixedDiurnal;
    return TideClass::diurnal;
}

std::expected<PredictedDatums, ErrorNumber> predictDatums(const PredictionStation& station,
                                                          int firstYear) {
    if (auto checked = checkEpoch(station, firstYear); !checked) {
        return std::unexpected(checked.error());
    }
    const int lastYear = firstYear + epochYears - 1;
    const UtcHours epochStart = yearStartUtcHours(firstYear);
    const UtcHours epochEnd = yearStartUtcHours(lastYear + 1);
    // The tidal days that begin inside the epoch end up to a day after it.
    const UtcHours scanEnd =
        std::min(epochEnd + tidalDayHours, yearStartUtcHours(lastPredictedYear + 1));
    // Kept from station to station: some 27,000 extremes, whose pages would else be
    // mapped afresh for each.
    thread_local std::vector<TideExtreme> extremes;
    if (auto found = findExtremesInto(station, epochStart, scanEnd, extremes); !found) {
        return std::unexpected(found.error());
    }

    PredictedDatums datums;
    datums.firstYear = firstYear;
    datums.lastYear = lastYear;
    std::size_t inEpoch = 0;
    while (inEpoch < extremes.size() && extremes[inEpoch].time < epochEnd) ++inEpoch;
    const std::span<const TideExtreme> epochExtremes(extremes.data(), inEpoch);
    datums.tidalDays = chooseTidalDays(epochExtremes, epochStart, epochEnd);

    double highSum = 0.0, lowSum = 0.0;
    double highCos = 0.0, highSin = 0.0, lowCos = 0.0, lowSin = 0.0;
    double lowest = 0.0, highest = 0.0;
    const UtcHours upperTransit = tidalDayStart(0, TidalDayPhase{0.0});
    // The time since the preceding Greenwich transit of the mean moon, upper or lower,
    // as a unit vector on the half tidal day; a chunk of extremes at a time.
    constexpr std::size_t chunk = 256;
    std::array<double, chunk> turns{}, cosines{}, sines{};
    for (std::size_t first = 0; first < epochExtremes.size(); first += chunk) {
        const std::size_t n = std::min(chunk, epochExtremes.size() - first);
        for (std::size_t k = 0; k < n; ++k) {
            turns[k] = (epochExtremes[first + k].time - upperTransit) / halfTidalDayHours;
        }
        unitVectorsOfTurns(turns.data(), n, cosines.data(), sines.data());
        for (std::size_t k = 0; k < n; ++k) {
            const TideExtreme& e = epochExtremes[first + k];
            const double cosine = cosines[k], sine = sines[k];
            if (e.kind == TideKind::high) {
                highSum += e.height;
                highCos += cosine;
                highSin += sine;
                if (datums.highCount == 0 || e.height > highest) highest = e.height;
                ++datums.highCount;
            } else {
                lowSum += e.height;
                lowCos += cosine;
                lowSin += sine;
                if (datums.lowCount == 0 || e.height < lowest) lowest = e.height;
                ++datums.lowCount;
            }
        }
    }
    if (datums.highCount == 0 || datums.lowCount == 0)
        return std::unexpected(ErrorNumber::noTideCounted);

    // Per tidal day beginning inside the epoch: the higher high of each of the highs'
    // days, the lower low of each of the lows' days.
    const OuterMean higher =
        outerMean(extremes, TideKind::high, datums.tidalDays.highs, epochStart, epochEnd);
    const OuterMean lower =
        outerMean(extremes, TideKind::low, datums.tidalDays.lows, epochStart, epochEnd);
    datums.tidalDayCount = higher.days;
    datums.daysWithoutHigh = higher.daysWithNone;
    datums.daysWithThreeHighs = higher.daysWithThree;
    datums.daysWithoutLow = lower.daysWithNone;
    datums.daysWithThreeLows = lower.daysWithThree;
    if (higher.count == 0 || lower.count == 0) return std::unexpected(ErrorNumber::noTideCounted);

    const double mhhw = higher.sum / static_cast<double>(higher.count);
    const double mllw = lower.sum / static_cast<double>(lower.count);
    const double mhw = highSum / static_cast<double>(datums.highCount);
    const double mlw = lowSum / static_cast<double>(datums.lowCount);
    datums.mllwFromMeanLevel = mllw;
    datums.mhhw = mhhw - mllw;
    datums.mhw = mhw - mllw;
    datums.mlw = mlw - mllw;
    datums.msl = meanHourlyHeight(station, firstYear, lastYear) - mllw;
    datums.mtl = (datums.mhw + datums.mlw) / 2.0;
    datums.dtl = datums.mhhw / 2.0;
    datums.gt = datums.mhhw;
    datums.mn = datums.mhw - datums.mlw;
    datums.dhq = datums.mhhw - datums.mhw;
    datums.dlq = datums.mlw;
    datums.lat = lowest - mllw;
    datums.hat = highest - mllw;
    datums.highWaterIntervalHours = circularMeanHours(highCos, highSin);
    datums.lowWaterIntervalHours = circularMeanHours(lowCos, lowSin);
    datums.formFactor = formFactorOf(station);
    datums.tideClass = tideClassOf(datums.formFactor);
    for (const double value :
         {datums.mhhw, datums.mhw, datums.msl, datums.mlw, datums.lat, datums.hat,
          datums.mllwFromMeanLevel, datums.highWaterIntervalHours, datums.lowWaterIntervalHours}) {
        if (!std::isfinite(value)) return std::unexpected(ErrorNumber::overflow);
    }
    return datums;
}

std::expected<PredictedLevels, ErrorNumber> predictLevels(const PredictionStation& station,
                                                          int firstYear) {
    if (auto checked = checkEpoch(station, firstYear); !checked) {
        return std::unexpected(checked.error());
    }
    const int lastYear = firstYear + epochYears - 1;
    PredictedLevels levels;
    levels.msl = meanHourlyHeight(station, firstYear, lastYear);
    std::vector<TideExtreme> raw;
    scanExtrema(station, yearStartUtcHours(firstYear), yearStartUtcHours(lastYear + 1), raw);
    levels.lat = levels.hat = levels.msl;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        levels.lat = i == 0 ? raw[i].height : std::min(levels.lat, raw[i].height);
        levels.hat = i == 0 ? raw[i].height : std::max(levels.hat, raw[i].height);
    }
    for (const double value : {levels.msl, levels.lat, levels.hat}) {
        if (!std::isfinite(value)) return std::unexpected(ErrorNumber::overflow);
    }
    return levels;
}

}  // namespace estuvane

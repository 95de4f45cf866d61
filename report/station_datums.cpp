/*
 * Sets the datums got by prediction beside those the reductions derived, and serves them in two
 * shapes: tables of columns, each computed from one station, and the text lines of a report.
 * predictStationDatums comes first, as it stores on the StationReduction the prediction or the
 * error that stopped it, and the rest only reads them. The table `compared` drives both shapes:
 * comparison() turns one entry and a station into a row, from which a column picks one member and
 * of which the report prints the whole. A value that cannot be had travels as a missing
 * ColumnValue, with the error number that explains it if there is one.
 */
#include "report/station_datums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/ascii_case.h"
#include "reduce/ages.h"
#include "reduce/result_fields.h"
#include "report/height_unit_text.h"
#include "report/hours_minutes.h"
#include "report/prediction_station.h"

namespace estuvane {
namespace {

constexpr std::string_view hours = "hours";
constexpr std::string_view height = "station unit";
constexpr std::string_view ratio = "ratio";
constexpr std::string_view flag = "1 flagged, 0 not";

using F = ResultField;
using P = PredictedDatums;

constexpr std::size_t reportWidth = 72;  // of a line of the comparison

// The words of a text in lines of at most `width` characters, broken at blanks (a word
// longer than a line stands alone on its line).
void appendWrapped(std::vector<std::string>& lines, std::string_view text, std::size_t width) {
    std::string line;
    while (!text.empty()) {  // one word a pass: at most text's length
        // Without a further blank find() gives npos, which min() turns into the length, so the
        // last word is all that is left.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        // Drops the word and the blank after it; the last word has no blank, and removing end + 1
        // characters there would go past the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        // The 1 is the joining blank: at width 72 a line of 66 takes a word of 5 (72) but not one
        // of 6 (73). An empty line takes a word of whatever length, so no empty line is pushed.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            // A moved-from string holds an unspecified value; clearing it makes the word start a
            // truly new line.
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
}

// How the empirical value of a compared quantity is read.
enum class Measure {
    level,       // a height from mean water level: shifted to the predicted MLLW
    difference,  // a difference of heights: as it is
    // The page's modified interval, referred to the zone's meridian, back at Greenwich:
    // G = kappa' + a TZ, so the interval grows by the time zone; hours in [0, 12.42),
    // compared on the circle of the half tidal day.
    interval,
    tideType,  // the class of the type ratio against that of the form factor
};

// One quantity that both methods give: the result field holding the reductions' value, the member
// holding the prediction's, and the measure that says how the first is brought to the footing of
// the second before they are subtracted.
struct ComparedQuantity {
    std::string_view key;
    std::string_view label;
    Measure measure;
    ResultField empirical;
    // comparison() returns for the tide type before it uses this pointer, so only an entry with
    // that measure may leave it null.
    double P::*predicted;  // none for the tide type
};

// clang-format off
constexpr std::array compared = {
    ComparedQuantity{"mhw", "MEAN HIGH WATER", Measure::level, F::meanHighWater, &P::mhw},
    ComparedQuantity{"mlw", "MEAN LOW WATER", Measure::level, F::meanLowWater, &P::mlw},
    ComparedQuantity{"dhq", "MHHW - MHW", Measure::difference, F::mhhwMinusMhw, &P::dhq},
    ComparedQuantity{"dlq", "MLW - MLLW", Measure::difference, F::mlwMinusMllw, &P::dlq},
    ComparedQuantity{"z0", "MEAN WATER LEVEL - MLLW = Z0", Measure::difference, F::mwlMinusMllw, &P::msl},
    ComparedQuantity{"mn", "MEAN RANGE", Measure::difference, F::meanRange, &P::mn},
    ComparedQuantity{"hwi_h", "GREENWICH HIGH WATER INTERVAL", Measure::interval, F::zoneMeridianHighInterval, &P::highWaterIntervalHours},
    ComparedQuantity{"lwi_h", "GREENWICH LOW WATER INTERVAL",  Measure::interval, F::zoneMeridianLowInterval, &P::lowWaterIntervalHours},
    ComparedQuantity{"tide_type", "TIDE TYPE", Measure::tideType, F::typeRatio, nullptr},
};
// clang-format on

bool present(const ColumnValue& value) {
    return value.kind != ColumnValue::Kind::missing;
}

HeightUnit unitOf(const StationReduction& reduction) {
    return reduction.station.header.unit;
}

// The prediction's datums, or why there are none.
const PredictedDatums* prediction(const StationReduction& reduction,
                                  std::optional<ErrorNumber>& error) {
    // Tested first because predictStationDatums leaves a file that did not open without a
    // prediction and without a predictionError; the open error is then the one to report.
    if (reduction.openError) {
        error = reduction.openError;
        return nullptr;
    }
    if (!reduction.prediction) {
        // Stays empty when no prediction was run, and the values then come out missing without an
        // error number.
        error = reduction.predictionError;
        return nullptr;
    }
    // Points into the reduction itself, so it holds only while that object lives and its
    // prediction is not replaced.
    return &*reduction.prediction;
}

// The reductions' tide type against the prediction's in the same scheme, the page's:
// the type ratio (K1+O1)/M2 of the constants the prediction sums, semidiurnal below 2,
// mixed below 4, diurnal above. None when the prediction has no M2. (The form factor's
// classes are another scheme: "semidiurnal" there and "mixed" here are no disagreement.)
std::optional<bool> sameTideType(double typeRatio, const StationReduction& reduction) {
    const PredictionStation station = predictionStationOf(reduction.station);
    constexpr std::size_t m2 = 0, k1 = 3, o1 = 5;  // places in constituentTable
    // Without M2 the ratio would divide by zero, and there is no class to compare with.
    if (station.amplitude[m2] == 0.0) return std::nullopt;
    const double predicted =
        (station.amplitude[k1] + station.amplitude[o1]) / station.amplitude[m2];
    // A very small M2 can still overflow the quotient to infinity, which would otherwise pass for
    // a diurnal tide.
    if (!std::isfinite(predicted)) return std::nullopt;
    // Both ratios go through the same function, so the bounds are the same. With K1 0.9, O1 0.6
    // and M2 0.5 the predicted ratio is 3, mixed: a type ratio of 2.5 agrees, one of 1.9 does not.
    return tideTypeOf(typeRatio) == tideTypeOf(predicted);
}

// Fills one row for one quantity. The tide type is settled first and returns, as it has texts and
// no difference; the numeric measures then share the subtraction and the flag at the end. Nothing
// is stored on the reduction, so repeated calls for the same station give the same row.
DatumComparison comparison(const StationReduction& reduction, const ComparedQuantity& quantity) {
    DatumComparison row;
    row.key = quantity.key;
    row.label = quantity.label;
    row.interval = quantity.measure == Measure::interval;
    std::optional<ErrorNumber> predictionError;
    const PredictedDatums* datums = prediction(reduction, predictionError);

    // The open error goes before the field's own, since no result of a file that did not open
    // means anything.
    std::optional<ErrorNumber> empiricalError = reduction.openError;
    if (!empiricalError) empiricalError = reduction.resultError(quantity.empirical);
    // Read even when its step failed, and then it may hold a leftover number; the branches below
    // use it only once empiricalError is known to be empty.
    const double empirical = resultValue(reduction.station.results, quantity.empirical);

    if (quantity.measure == Measure::tideType) {
        row.empirical =
            empiricalError ? missingValue(empiricalError) : textValue(tideTypeName(empirical));
        row.predicted =
            datums ? textValue(tideClassName(datums->tideClass)) : missingValue(predictionError);
        row.difference = missingValue(std::nullopt);  // classes have no difference
        // Compares the two ratios in one scheme, not the two names shown in the row, which come
        // from different schemes: the names may differ while the flag is 0.
        const std::optional<bool> same =
            present(row.empirical) && datums ? sameTideType(empirical, reduction) : std::nullopt;
        if (same) {
            row.flagged = numberValue(*same ? 0.0 : 1.0);
        } else if (present(row.empirical) && datums) {
            // Both names exist but the constants give no usable type ratio: the flag is missing
            // without an error number, because no step failed.
            row.flagged = missingValue(std::nullopt);
        } else {
            // When both sides failed, the reductions' error is the one given.
            row.flagged = missingValue(empiricalError ? empiricalError : predictionError);
        }
        return row;
    }

    row.predicted =
        datums ? numberValue(datums->*quantity.predicted) : missingValue(predictionError);
    if (empiricalError) {
        row.empirical = missingValue(empiricalError);
    } else if (quantity.measure == Measure::interval) {
        const double half = tidalDayHours / 2.0;
        double greenwich = std::fmod(reduction.station.header.zone.utcFromZone(empirical), half);
        // fmod keeps the sign of its first operand, so an interval of -1 hour stays -1 and is
        // brought round to 11.42.
        if (greenwich < 0.0) greenwich += half;
        // A tiny negative such as -1e-20 plus 12.42 rounds to 12.42 itself, the end the range
        // leaves out; on the circle that is 0.
        row.empirical = numberValue(greenwich >= half ? 0.0 : greenwich);
    } else if (quantity.measure == Measure::level) {
        // From mean water level to the predicted MLLW: both methods share the mean level.
        row.empirical = datums ? numberValue(empirical - datums->mllwFromMeanLevel)
                               : missingValue(predictionError);
    } else {
        row.empirical = numberValue(empirical);
    }
    // A difference needs both sides. A level without a prediction is already missing here, with
    // the prediction's error, since it has no MLLW to be shifted to.
    if (!present(row.empirical) || !datums) {
        const std::optional<ErrorNumber> error =
            present(row.empirical) ? predictionError : row.empirical.error;
        row.difference = missingValue(error);
        row.flagged = missingValue(error);
        return row;
    }
    // For a level, an empirical 0.90 with the predicted MLLW at -1.20 was shifted to 2.10; against
    // a predicted 2.08 the difference is 0.02, under the metre bound of 0.03, so the flag is 0.
    double difference = row.empirical.number - row.predicted.number;
    double bound = flaggedHeight(unitOf(reduction));
    if (row.interval) {
        const double half = tidalDayHours / 2.0;
        // Takes the short way round the circle, within 6.21 hours either way: 0.10 against 12.30
        // is -12.20 by subtraction but 0.22 here, inside the quarter hour and not flagged.
        difference = std::remainder(difference, half);
        bound = flaggedIntervalHours;
    }
    row.difference = numberValue(difference);
    // The bound itself still counts as agreement; only a larger difference is flagged.
    row.flagged = numberValue(std::fabs(difference) > bound ? 1.0 : 0.0);
    return row;
}

// The place in `compared` is a template argument so that each column function below takes the
// reduction alone, as a StationColumn calls it; a place past the end does not compile.
template <std::size_t index>
const ComparedQuantity& quantityAt() {
    static_assert(index < compared.size());
    return compared[index];
}

// Each of the three column functions builds the whole row and keeps one member, so a quantity's
// emp_, diff_ and flag_ columns follow the same rules as the report.
template <std::size_t index>
ColumnValue empiricalColumn(const StationReduction& reduction) {
    return comparison(reduction, quantityAt<index>()).empirical;
}
template <std::size_t index>
ColumnValue differenceColumn(const StationReduction& reduction) {
    return comparison(reduction, quantityAt<index>()).difference;
}
template <std::size_t index>
ColumnValue flagColumn(const StationReduction& reduction) {
    return comparison(reduction, quantityAt<index>()).flagged;
}

// The levels a prediction without highs and lows still gives (from the mean water level).
template <double P::*member>
std::optional<double> levelWithoutTides(const StationReduction& reduction) {
    // Set only when the prediction failed for want of counted tides and the levels could still be
    // computed.
    if (!reduction.predictionLevels) return std::nullopt;
    // The member is chosen at compile time: msl, lat and hat have a level here, and the other
    // members fall through to none.
    if constexpr (member == &P::msl) return reduction.predictionLevels->msl;
    if constexpr (member == &P::lat) return reduction.predictionLevels->lat;
    if constexpr (member == &P::hat) return reduction.predictionLevels->hat;
    return std::nullopt;
}

// With a full prediction the member is given as it is. Failing that, pred_msl, pred_lat and
// pred_hat fall back on the levels, which then count from the mean water level and not from the
// predicted MLLW, and the other columns are missing with the prediction's error.
template <double P::*member>
ColumnValue predictedColumn(const StationReduction& reduction) {
    std::optional<ErrorNumber> error;
    const PredictedDatums* datums = prediction(reduction, error);
    if (datums) return numberValue(datums->*member);
    const std::optional<double> level = levelWithoutTides<member>(reduction);
    return level ? numberValue(*level) : missingValue(error);
}

// Worked out from the station's constants and not from the stored prediction, so it is given even
// when the prediction failed or was never run. A station without a form factor gets a missing
// value with no error number.
ColumnValue formFactorColumn(const StationReduction& reduction) {
    if (reduction.openError) return missingValue(reduction.openError);
    const std::optional<double> formFactor = formFactorOf(predictionStationOf(reduction.station));
    return formFactor ? numberValue(*formFactor) : missingValue(std::nullopt);
}
// tideClassOf takes the optional form factor as it is, so a station that was opened gets a text
// here even without one.
ColumnValue tideClassColumn(const StationReduction& reduction) {
    if (reduction.openError) return missingValue(reduction.openError);
    return textValue(
        tideClassName(tideClassOf(formFactorOf(predictionStationOf(reduction.station)))));
}

// clang-format off
#define ESTUVANE_PREDICTED_COLUMNS                                                             \
    StationColumn{"pred_mhhw", height, ColumnKind::value, predictedColumn<&P::mhhw>},          \
    StationColumn{"pred_mhw", height, ColumnKind::value, predictedColumn<&P::mhw>},            \
    StationColumn{"pred_dtl", height, ColumnKind::value, predictedColumn<&P::dtl>},            \
    StationColumn{"pred_mtl", height, ColumnKind::value, predictedColumn<&P::mtl>},            \
    StationColumn{"pred_msl", height, ColumnKind::value, predictedColumn<&P::msl>},            \
    StationColumn{"pred_mlw", height, ColumnKind::value, predictedColumn<&P::mlw>},            \
    StationColumn{"pred_gt", height, ColumnKind::value, predictedColumn<&P::gt>},              \
    StationColumn{"pred_mn", height, ColumnKind::value, predictedColumn<&P::mn>},              \
    StationColumn{"pred_dhq", height, ColumnKind::value, predictedColumn<&P::dhq>},            \
    StationColumn{"pred_dlq", height, ColumnKind::value, predictedColumn<&P::dlq>},            \
    StationColumn{"pred_lat", height, ColumnKind::value, predictedColumn<&P::lat>},            \
    StationColumn{"pred_hat", height, ColumnKind::value, predictedColumn<&P::hat>},            \
    StationColumn{"pred_hwi_h", hours, ColumnKind::value, predictedColumn<&P::highWaterIntervalHours>}, \
    StationColumn{"pred_lwi_h", hours, ColumnKind::value, predictedColumn<&P::lowWaterIntervalHours>},  \
    StationColumn{"form_factor", ratio, ColumnKind::value, formFactorColumn},                  \
    StationColumn{"tide_class", "", ColumnKind::value, tideClassColumn}

// The three columns of one compared quantity. The key must be a string literal, as it is joined to
// the prefix by the compiler: "dhq" gives emp_dhq, diff_dhq and flag_dhq. The index must be the
// place of the same key in `compared`; the compiler checks only that it is in range, so reordering
// that table means renumbering the uses below.
#define ESTUVANE_COMPARED_COLUMNS(index, key, unit)                                            \
    StationColumn{"emp_" key, unit, ColumnKind::value, empiricalColumn<index>},                \
    StationColumn{"diff_" key, unit, ColumnKind::value, differenceColumn<index>},              \
    StationColumn{"flag_" key, flag, ColumnKind::value, flagColumn<index>}

// Built from the same macro as the middle of datumsColumns, so a predicted column added there
// appears in both tables.
constexpr std::array predictedOnly = {ESTUVANE_PREDICTED_COLUMNS};

constexpr std::array datumsColumns = {
    ESTUVANE_STATION_IDENTITY_COLUMNS,
    ESTUVANE_PREDICTED_COLUMNS,
    ESTUVANE_COMPARED_COLUMNS(0, "mhw", height),
    ESTUVANE_COMPARED_COLUMNS(1, "mlw", height),
    ESTUVANE_COMPARED_COLUMNS(2, "dhq", height),
    ESTUVANE_COMPARED_COLUMNS(3, "dlq", height),
    ESTUVANE_COMPARED_COLUMNS(4, "z0", height),
    ESTUVANE_COMPARED_COLUMNS(5, "mn", height),
    ESTUVANE_COMPARED_COLUMNS(6, "hwi_h", hours),
    ESTUVANE_COMPARED_COLUMNS(7, "lwi_h", hours),
    ESTUVANE_COMPARED_COLUMNS(8, "tide_type", ""),
    StationColumn{"failed_steps", "", ColumnKind::failedSteps, nullptr},
    StationColumn{"warnings", "", ColumnKind::warnings, nullptr},
};
// clang-format on
#undef ESTUVANE_PREDICTED_COLUMNS
#undef ESTUVANE_COMPARED_COLUMNS

// The format must take exactly one double. A result longer than 63 characters would be cut, though
// still ended by a null.
std::string formatted(const char* format, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

// A height of the report: three decimals while it has at most 6 digits before the
// point, else in E notation, so that it never takes more than 11 columns and every line
// fits 80 whatever the constants.
std::string shortHeight(double value) {
    return formatted(std::fabs(value) < 1e6 ? "%+.3f" : "%+.3E", value);
}

// Fills up on the right; a text already as wide or wider is returned whole, never cut.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// A value in a report column of 12: a height to 0.001, an interval as hours and
// minutes, a text as it is; "-" when there is none.
std::string shownValue(const ColumnValue& value, bool interval) {
    if (value.kind == ColumnValue::Kind::text) return std::string(value.text);
    if (value.kind == ColumnValue::Kind::missing) return std::string(1, '-');
    return interval ? formatHoursMinutes(value.number) : shortHeight(value.number);
}
std::string reportValue(const ColumnValue& value, bool interval) {
    std::string shown = shownValue(value, interval);
    // Blanks go in front, so values line up on the right; a text longer than 12 is kept whole and
    // pushes the rest of the line along.
    if (shown.size() < 12) shown.insert(0, 12 - shown.size(), ' ');
    return shown;
}

}  // namespace

// The bound is in the station's own unit, so a difference is tested without conversion.
double flaggedHeight(HeightUnit unit) {
    return unit == HeightUnit::feet ? 0.1 : 0.03;
}

// To be called once per reduction: it does not clear an earlier prediction or error, and each
// failure adds another entry to the failures.
void predictStationDatums(StationReduction& reduction, int firstYear) {
    // Stored before the return below, so that the report's title names the years asked for even
    // when the file did not open.
    reduction.predictionFirstYear = firstYear;
    if (reduction.openError) return;
    auto datums = predictDatums(predictionStationOf(reduction.station), firstYear);
    if (datums) {
        reduction.prediction = *datums;
    } else {
        reduction.predictionError = datums.error();
        // The error is kept twice: predictionError explains the missing columns, and this entry
        // makes failed() true and shows in failed_steps.
        reduction.failures.push_back({predictionStep, datums.error()});
        // Of the prediction's errors only this one is followed by a try for the levels, which need
        // no highs and lows. If that fails too, the first error stands alone.
        if (datums.error() == ErrorNumber::noTideCounted) {
            auto levels = predictLevels(predictionStationOf(reduction.station), firstYear);
            if (levels) reduction.predictionLevels = *levels;
        }
    }
}

std::vector<DatumComparison> compareDatums(const StationReduction& reduction) {
    std::vector<DatumComparison> rows;
    rows.reserve(compared.size());
    for (const ComparedQuantity& quantity : compared)
        rows.push_back(comparison(reduction, quantity));
    return rows;
}

// Like predictedColumns(), a view of a constant table that lasts as long as the program, so the
// caller may keep it.
std::span<const StationColumn> datumColumns() {
    return datumsColumns;
}

std::span<const StationColumn> predictedColumns() {
    return predictedOnly;
}

std::vector<std::string> datumReportLines(const StationReduction& reduction) {
    std::vector<std::string> lines;
    const int firstYear = reduction.predictionFirstYear.value_or(defaultEpochFirstYear);
    const HeightUnit unit = reduction.station.header.unit;
    // Both end years are included, hence the - 1: nineteen years from 2000 are 2000-2018.
    lines.push_back("DATUMS BY PREDICTION OVER " + std::to_string(firstYear) + "-" +
                    std::to_string(firstYear + epochYears - 1) + ", " +
                    std::string(heightUnitLabel(unit)) + " ABOVE PREDICTED MLLW");
    if (!reduction.prediction) {
        const ErrorNumber error = reduction.predictionError.value_or(ErrorNumber::overflow);
        lines.push_back("");
        lines.push_back("NO PREDICTION, ERROR " + std::to_string(errorCode(error)) + ":");
        // The upper-case text is a temporary that lasts to the end of this statement;
        // appendWrapped copies the words it keeps.
        appendWrapped(lines, asciiUpperCase(errorMeaning(error)), reportWidth);
        if (reduction.predictionLevels) {
            const PredictedLevels& levels = *reduction.predictionLevels;
            lines.push_back("");
            lines.push_back("ABOVE MEAN WATER LEVEL: MSL " + shortHeight(levels.msl) + "   LAT " +
                            shortHeight(levels.lat) + "   HAT " + shortHeight(levels.hat));
        }
        return lines;
    }
    // Without a prediction the function has returned above, so from here on each row has its
    // predicted side and a missing value comes from the reductions.
    const PredictedDatums& datums = *reduction.prediction;
    lines.push_back("");
    // Each heading is 12 wide with its blanks, as reportValue makes the values: 30 + 3 x 12 = 66,
    // and the " *" of a flagged row makes 68, within the 72.
    lines.push_back(padded("", 30) + "   EMPIRICAL   PREDICTED  DIFFERENCE");
    for (const DatumComparison& row : compareDatums(reduction)) {
        std::string line = padded(std::string(row.label), 30);
        if (row.key == "tide_type") {
            // Class names: the type ratio's, then the form factor's.
            line +=
                reportValue(textValue(asciiUpperCase(shownValue(row.empirical, false))), false) +
                "   " + asciiUpperCase(shownValue(row.predicted, false));
        } else {
            line += reportValue(row.empirical, row.interval) +
                    reportValue(row.predicted, row.interval) +
                    reportValue(row.difference, row.interval);
        }
        // The kind is tested before the number, as a missing flag has none to read. Such a row
        // gets no star, so a row without one has not always been found to agree.
        if (row.flagged.kind == ColumnValue::Kind::number && row.flagged.number != 0.0) {
            line += " *";
        }
        lines.push_back(line);
    }
    lines.push_back("");
    lines.push_back("PREDICTED ONLY:");
    lines.push_back("MHHW " + shortHeight(datums.mhhw) + "   DTL " + shortHeight(datums.dtl) +
                    "   MTL " + shortHeight(datums.mtl) + "   MSL " + shortHeight(datums.msl));
    lines.push_back("GREAT DIURNAL RANGE " + shortHeight(datums.gt) + "   LAT " +
                    shortHeight(datums.lat) + "   HAT " + shortHeight(datums.hat));
    // The form factor is optional even in a complete prediction and shows as "-" when there is
    // none; from 1e6 up it turns to E notation to keep the line short.
    std::string form = "FORM FACTOR (K1+O1)/(M2+S2) = ";
    form += datums.formFactor
                ? formatted(*datums.formFactor < 1e6 ? "%.2f" : "%.3E", *datums.formFactor)
                : std::string("-");
    form += "   " + asciiUpperCase(tideClassName(datums.tideClass));
    lines.push_back(form);
    lines.push_back("");
    lines.push_back(unit == HeightUnit::metres
                        ? "* DIFFER BY MORE THAN 0.03 METRE OR A QUARTER OF AN HOUR"
                        : "* DIFFER BY MORE THAN 0.1 FOOT OR A QUARTER OF AN HOUR");
    return lines;
}

}  // namespace estuvane

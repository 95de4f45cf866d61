/*
 * Resolves datum names and works out the shift from heights above the predicted MLLW to heights
 * above a chosen datum. One constant table drives name lookup, name listing and the predicted
 * offsets. heightFrameOf starts from the predicted offset and, when published datums are given,
 * replaces it with one tied to their MSL, using the predicted one to report the difference.
 */
#include "report/tide_datum.h"

#include <array>

#include "base/ascii_case.h"

namespace estuvane {

namespace {

struct DatumRow {
    TideDatum datum;
    std::string_view name;
    double PredictedDatums::*aboveMllw;  // none for MLLW and STATION
};
// Row order is the order tideDatumNames lists. Names must be upper case, since tideDatumNamed
// folds only its input.
constexpr std::array<DatumRow, 9> datumRows{{
    {TideDatum::mllw, "MLLW", nullptr},
    {TideDatum::mlw, "MLW", &PredictedDatums::mlw},
    {TideDatum::msl, "MSL", &PredictedDatums::msl},
    {TideDatum::mtl, "MTL", &PredictedDatums::mtl},
    {TideDatum::mhw, "MHW", &PredictedDatums::mhw},
    {TideDatum::mhhw, "MHHW", &PredictedDatums::mhhw},
    {TideDatum::lat, "LAT", &PredictedDatums::lat},
    {TideDatum::hat, "HAT", &PredictedDatums::hat},
    {TideDatum::station, "STATION", nullptr},
}};

const DatumRow& rowOf(TideDatum datum) {
    // Dereferenced without an end check, so each enumerator must have a row.
    return *std::ranges::find(datumRows, datum, &DatumRow::datum);
}

}  // namespace

std::optional<TideDatum> tideDatumNamed(std::string_view name) {
    const std::string upper = asciiUpperCase(name);
    const auto found = std::ranges::find(datumRows, upper, &DatumRow::name);
    if (found == datumRows.end()) return std::nullopt;
    return found->datum;
}

std::string_view tideDatumName(TideDatum datum) {
    return rowOf(datum).name;
}

std::string tideDatumNames() {
    std::string names;
    for (const DatumRow& row : datumRows) {
        if (!names.empty()) names.push_back('|');
        names.append(row.name);
    }
    return names;
}

double predictedDatumAboveMllw(const PredictedDatums& datums, TideDatum datum) {
    // STATION has to be caught before the table lookup: its null member would otherwise give 0.0,
    // the answer for MLLW.
    if (datum == TideDatum::station) return -datums.mllwFromMeanLevel;
    const DatumRow& row = rowOf(datum);
    return row.aboveMllw == nullptr ? 0.0 : datums.*row.aboveMllw;
}

std::expected<HeightFrame, std::string> heightFrameOf(const PredictedDatums& datums,
                                                      HeightUnit stationUnit, TideDatum datum,
                                                      std::optional<HeightUnit> shownUnit,
                                                      const PublishedDatums* published) {
    HeightFrame frame;
    frame.stationUnit = stationUnit;
    frame.shownUnit = shownUnit.value_or(stationUnit);
    frame.datumName = std::string(tideDatumName(datum));
    const double predicted = predictedDatumAboveMllw(datums, datum);
    frame.datumAboveMllw = predicted;
    if (published == nullptr || datum == TideDatum::station) return frame;

    const std::optional<double> msl = publishedDatumValue(*published, "MSL");
    if (!msl) return std::unexpected(std::string("the published datums give no MSL"));
    // Looked up by the bare name, so the "published " prefix can be added only after this.
    const std::optional<double> value = publishedDatumValue(*published, frame.datumName);
    if (!value) {
        return std::unexpected("the published datums give no " + frame.datumName);
    }
    const HeightUnit publishedUnit = published->unit.value_or(stationUnit);
    const double meanLevelAboveMllw = -datums.mllwFromMeanLevel;
    // Only a difference of published values enters, so the zero they are measured from cancels
    // out. In feet, with the constants' zero 4 above MLLW, published MSL 5 and datum 2, the datum
    // lies at 4 - (5 - 2) = 1.
    frame.datumAboveMllw =
        meanLevelAboveMllw - convertedHeight(*msl - *value, publishedUnit, stationUnit);
    frame.publishedAbovePredicted =
        convertedHeight(frame.datumAboveMllw - predicted, stationUnit, frame.shownUnit);
    frame.datumName = "published " + frame.datumName;
    return frame;
}

}  // namespace estuvane

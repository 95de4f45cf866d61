// What a table's or plot's heights are referred to and shown in: a datum of the
// prediction (or the agency's published one) and a unit.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/height_unit.h"
#include "predict/datums.h"
#include "station/published_datums.h"

namespace estuvane {

// STATION is the constants' own zero: the mean level of the harmonic tide (Z0).
enum class TideDatum { mllw, mlw, msl, mtl, mhw, mhhw, lat, hat, station };

// The datum a name gives (any case: "mllw", "Station"), or none.
std::optional<TideDatum> tideDatumNamed(std::string_view name);
// "MLLW", ..., "STATION".
std::string_view tideDatumName(TideDatum datum);
// The names, "MLLW|MLW|...|STATION", for a help line.
std::string tideDatumNames();

// The predicted datum above the predicted MLLW, in the station's unit.
double predictedDatumAboveMllw(const PredictedDatums& datums, TideDatum datum);

// A height above the predicted MLLW in the station's unit becomes a height above the
// chosen datum in the shown unit.
struct HeightFrame {
    std::string datumName = "MLLW";  // for headings: "MLLW", "published MLLW", "STATION"
    double datumAboveMllw = 0.0;     // the station's unit, above the predicted MLLW
    HeightUnit stationUnit = HeightUnit::feet;
    HeightUnit shownUnit = HeightUnit::feet;
    // For a published datum: how far it lies above the predicted datum of its name, in
    // the shown unit (negative: below).
    std::optional<double> publishedAbovePredicted;

    double shown(double heightAboveMllw) const {
        return convertedHeight(heightAboveMllw - datumAboveMllw, stationUnit, shownUnit);
    }
};

// The frame of the datum in the unit (default the station's). With published datums the
// datum is the agency's, placed by its MSL, which the harmonic constants' zero stands
// for: it lies (published MSL - published datum) below the constants' zero. STATION
// needs no published value. Fails with one printable line when the published datums
// lack MSL or the datum.
std::expected<HeightFrame, std::string> heightFrameOf(const PredictedDatums& datums,
                                                      HeightUnit stationUnit, TideDatum datum,
                                                      std::optional<HeightUnit> shownUnit,
                                                      const PublishedDatums* published);

}  // namespace estuvane

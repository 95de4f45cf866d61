#include "report/station_columns.h"

#include <array>
#include <cmath>

#include "base/height_unit.h"

#include "reduce/ages.h"
#include "report/height_unit_text.h"

namespace estuvane {
namespace {

using F = ResultField;

constexpr std::string_view hours = "hours";
constexpr std::string_view height = "station unit";  // feet or metres, as the unit column says
constexpr std::string_view ratio = "ratio";

ColumnValue fileName(const StationReduction& reduction) {
    return textValue(reduction.fileName);
}

// A value read from the station file: there when the file opened and its read did not
// fail (the unit always is: a units word that is not METRIC, or none, gives FEET).
template <std::string StationHeader::*member,
          std::optional<ErrorNumber> StationReduction::HeaderReadErrors::*error = nullptr>
ColumnValue headerText(const StationReduction& reduction) {
    if (reduction.openError) return missingValue(reduction.openError);
    if constexpr (error != nullptr) {
        if (reduction.headerErrors.*error) return missingValue(reduction.headerErrors.*error);
    }
    return textValue(reduction.station.header.*member);
}

// A value of the reductions: there when its step and every step it depends on succeeded.
template <ResultField field>
ColumnValue result(const StationReduction& reduction) {
    if (reduction.openError) return missingValue(reduction.openError);
    if (const auto error = reduction.resultError(field)) return missingValue(error);
    return numberValue(resultValue(reduction.station.results, field));
}

// The column of a reduction's value, named as the field table names it (the name a failed
// step's values are reported by).
template <ResultField field>
constexpr StationColumn resultColumn(std::string_view unit) {
    return StationColumn{resultFieldName(field), unit, ColumnKind::value, result<field>};
}

ColumnValue tideType(const StationReduction& reduction) {
    const ColumnValue typeRatio = result<ResultField::typeRatio>(reduction);
    if (typeRatio.kind == ColumnValue::Kind::missing) return typeRatio;
    return textValue(tideTypeName(typeRatio.number));
}

// Character 52 of header item 1, where the longitude begins.
constexpr std::size_t longitudeColumn = 52;

}  // namespace

ColumnValue fileNameColumn(const StationReduction& reduction) {
    return fileName(reduction);
}

ColumnValue stationNameColumn(const StationReduction& reduction) {
    const ColumnValue line =
        headerText<&StationHeader::headerLine1, &StationReduction::HeaderReadErrors::headerLine1>(
            reduction);
    if (line.kind != ColumnValue::Kind::text) return line;
    std::string_view name = line.text.substr(0, longitudeColumn - 1);
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return textValue({});
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return textValue(name);
}

ColumnValue headerLine1Column(const StationReduction& reduction) {
    return headerText<&StationHeader::headerLine1,
                      &StationReduction::HeaderReadErrors::headerLine1>(reduction);
}

ColumnValue longitudeEastColumn(const StationReduction& reduction) {
    const ColumnValue west = result<F::stationLongitude>(reduction);
    if (west.kind != ColumnValue::Kind::number) return west;
    // East positive within (-180, 180]; adding 0.0 turns -0 into 0.
    double east = std::remainder(-west.number, 360.0);
    if (east == -180.0) east = 180.0;
    return numberValue(east + 0.0);
}

ColumnValue utcOffsetColumn(const StationReduction& reduction) {
    if (reduction.openError) return missingValue(reduction.openError);
    if (reduction.headerErrors.timeZone) return missingValue(reduction.headerErrors.timeZone);
    // The file's zone is hours west of Greenwich; ISO 8601 counts them east.
    return numberValue(reduction.station.header.zone.eastHours() + 0.0);
}

ColumnValue unitSymbolColumn(const StationReduction& reduction) {
    if (reduction.openError) return missingValue(reduction.openError);
    return textValue(heightUnitSymbol(reduction.station.header.unit));
}

namespace {

using H = StationHeader;
using E = StationReduction::HeaderReadErrors;

// clang-format off
constexpr std::array columns = {
    ESTUVANE_STATION_IDENTITY_COLUMNS,
    // Page one.
    resultColumn<F::phaseAge>(hours),
    resultColumn<F::parallaxAge>(hours),
    resultColumn<F::diurnalAge>(hours),
    resultColumn<F::typeRatio>(ratio),
    StationColumn{"tide_type", "", ColumnKind::value, tideType},
    resultColumn<F::zoneMeridianHighInterval>(hours),
    resultColumn<F::zoneMeridianLowInterval>(hours),
    resultColumn<F::meanRange>(height),
    resultColumn<F::springRange>(height),
    resultColumn<F::neapRange>(height),
    resultColumn<F::perigeeRange>(height),
    resultColumn<F::apogeeRange>(height),
    resultColumn<F::meanHighWater>(height),
    resultColumn<F::meanLowWater>(height),
    resultColumn<F::mtlMinusMwl>(height),
    resultColumn<F::mhhwMinusMhw>(height),
    resultColumn<F::mlwMinusMllw>(height),
    resultColumn<F::mwlMinusMllw>(height),
    // Page two.
    StationColumn{"header_item_3", "", ColumnKind::value, headerText<&H::headerLine3, &E::headerLine3>},
    resultColumn<F::ltiModification>(hours),
    resultColumn<F::demodifiedHighInterval>(hours),
    resultColumn<F::demodifiedLowInterval>(hours),
    resultColumn<F::meanLocalInterval>(hours),
    resultColumn<F::highWaterFullAndChange>(hours),
    StationColumn{"failed_steps", "", ColumnKind::failedSteps, nullptr},
    StationColumn{"warnings", "", ColumnKind::warnings, nullptr},
};
// clang-format on

}  // namespace

ColumnValue missingValue(std::optional<ErrorNumber> error) {
    ColumnValue value;
    value.error = error;
    return value;
}

ColumnValue numberValue(double number) {
    ColumnValue value;
    value.kind = ColumnValue::Kind::number;
    value.number = number;
    return value;
}

ColumnValue textValue(std::string_view text) {
    ColumnValue value;
    value.kind = ColumnValue::Kind::text;
    value.text = text;
    return value;
}

std::span<const StationColumn> stationColumns() {
    return columns;
}

std::string_view tideTypeName(double typeRatio) {
    switch (tideTypeOf(typeRatio)) {
        case TideType::semidiurnal:
            return "semidiurnal";
        case TideType::mixed:
            return "mixed";
        case TideType::diurnal:
            return "diurnal";
    }
    return {};
}

}  // namespace estuvane

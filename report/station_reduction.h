// One station reduced for a batch output: the values of both pages, and for each value
// whether it could be derived, and if not, the error number of the step that failed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datums.h"
#include "error_number.h"
#include "result_fields.h"
#include "station.h"

namespace estuvane {

// A step that failed: a result field's name, the part of the station file the reader
// was to read ("units_line", "time_zone", "amplitude" ...), "open" when the file could
// not be opened, "reduction" for a step that stores no field.
struct StepFailure {
    std::string step;
    ErrorNumber number = ErrorNumber::overflow;
};

inline constexpr char openStep[] = "open";
inline constexpr char otherStep[] = "reduction";

struct StationReduction {
    std::string fileName;                  // as given
    std::optional<ErrorNumber> openError;  // set: the file did not open and nothing else holds
    Station station;  // as read (fresh, never from an earlier station), then reduced
    std::vector<StepFailure> failures;  // in the order they happened
    // Per row of resultFields: none when the value was derived; otherwise the number of
    // its own failed step or, when it was computed from a value whose step failed, that
    // step's number (the earliest such step).
    std::array<std::optional<ErrorNumber>, resultFieldCount> resultErrors{};
    std::vector<std::string> warnings;  // what the station file check found, one line each
    // The datums by prediction, when asked for (station_datums.h): the epoch's first
    // year, and the datums or the error that stopped the prediction.
    std::optional<int> predictionFirstYear;
    std::optional<PredictedDatums> prediction;
    std::optional<ErrorNumber> predictionError;
    // When the tide counting rule left no tide (93): MSL, LAT and HAT all the same, from
    // the mean water level.
    std::optional<PredictedLevels> predictionLevels;
    // Header values the reader could not read (set by whoever read the file): their
    // columns are empty, and so is every value computed from the time zone.
    struct HeaderReadErrors {
        std::optional<ErrorNumber> headerLine1;
        std::optional<ErrorNumber> headerLine3;
        std::optional<ErrorNumber> timeZone;
    } headerErrors;

    bool failed() const { return !failures.empty(); }
    std::optional<ErrorNumber> resultError(double ReductionResults::*member) const;
};

// Runs the reductions of both pages on reduction.station, as the pages run them, and
// records each failed step and every value it leaves unknown.
void reduceStation(StationReduction& reduction);

}  // namespace estuvane

// One station reduced for a batch output: the values of both pages, and for each value
// whether it could be derived, and if not, the error number of the step that failed.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_number.h"
#include "predict/datums.h"
#include "reduce/failure_reach.h"
#include "reduce/result_fields.h"
#include "reduce/station.h"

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

// Each trapped failure as a step named by the field it was to store (otherStep for a
// failure outside the reductions), appended in order.
void appendStepFailures(std::span<const TrappedFailure> trapped,
                        std::vector<StepFailure>& failures);

struct StationReduction {
    std::string fileName;                  // as given
    std::optional<ErrorNumber> openError;  // set: the file did not open and nothing else holds
    Station station;  // as read (fresh, never from an earlier station), then reduced
    std::vector<StepFailure> failures;  // in the order they happened
    int readError = 0;  // the errno of a read of the file that failed part way (step "read")
    // Per result field: none when the value was derived; otherwise the number of its own
    // failed step or, when it was computed from a value whose step failed, that step's
    // number (the earliest such step), or the time zone's read error.
    ResultErrors resultErrors{};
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
    std::optional<ErrorNumber> resultError(ResultField field) const {
        return resultErrors[static_cast<std::size_t>(field)];
    }
};

// Runs the reductions of both pages on reduction.station, as the pages run them, and
// records each failed step and every value it leaves unknown.
void reduceStation(StationReduction& reduction);

}  // namespace estuvane

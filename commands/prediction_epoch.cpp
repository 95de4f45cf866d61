#include "commands/prediction_epoch.h"

#include "base/error_number.h"
#include "predict/datums.h"

namespace estuvane {

std::optional<std::string> epochUsageError(int firstYear) {
    // The last year is compared and told in long long: a first year near the end of
    // int's range must not wrap round into the range of the prediction.
    const long long lastYear = static_cast<long long>(firstYear) + epochYears - 1;
    if (firstYear >= firstPredictedYear && lastYear <= lastPredictedYear) return std::nullopt;
    return "--epoch " + std::to_string(firstYear) + ": the epoch " + std::to_string(firstYear) +
           "-" + std::to_string(lastYear) + " is not inside " + std::to_string(firstPredictedYear) +
           "-" + std::to_string(lastPredictedYear) + " (" +
           errorDescription(ErrorNumber::yearOutOfRange) + ")";
}

}  // namespace estuvane

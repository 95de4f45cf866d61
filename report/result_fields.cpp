/*
 * Searches resultFields from the first row, by a double's address or by member pointer.
 */
#include "report/result_fields.h"

namespace estuvane {

std::optional<std::size_t> resultFieldIndex(const ReductionResults& results, const double& target) {
    for (std::size_t index = 0; index < resultFields.size(); ++index) {
        // Compares addresses, not values: a copy of a field matches no row.
        if (&(results.*resultFields[index].member) == &target) return index;
    }
    return std::nullopt;
}

std::size_t resultFieldIndex(double ReductionResults::*member) {
    for (std::size_t index = 0; index < resultFields.size(); ++index) {
        if (resultFields[index].member == member) return index;
    }
    // One past the last row, so not an index to read with.
    return resultFields.size();
}

}  // namespace estuvane

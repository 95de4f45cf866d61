// What failed steps reach, found by running the reductions again with NaN in place of
// the failed values: a check of the step table's inputs against the code itself.
#pragma once

#include <cstddef>

#include "reduce/reduction_steps.h"
#include "reduce/station.h"

namespace estuvane {

// The fields left NaN when the reductions run on `asRead` with the target of the
// failure at index firstPoisoned (in the order the failures come) and of every failure
// after it made NaN, and with the time zone NaN when timeZoneNaN: a step that reads a
// NaN fails too (a non-finite operand fails with 6) and is made NaN in turn, so the NaN
// values at the end are exactly those derived from the poisoned failures. The run is the
// same as a plain one up to the first of them, so the failures are counted to find it.
ResultFieldSet fieldsLeftNaN(const Station& asRead, std::size_t firstPoisoned, bool timeZoneNaN);

}  // namespace estuvane

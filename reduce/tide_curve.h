// First and second time derivatives of the semidiurnal tide curve: M2, M4, M6, M8 and
// optionally the solar and compound waves S2, S4, S6, MU2, 2SM2, MS4.
#pragma once

#include <expected>

#include "base/constituents.h"
#include "base/error_number.h"

namespace estuvane {

struct TideCurveDerivatives {
    double firstDerivative = 0.0;   // height unit per hour
    double secondDerivative = 0.0;  // height unit per hour squared
};

// At time t in hours; the six solar and compound rows are included exactly when
// includeSolarTerms == 1. Fails with 6 when a term or sum overflows.
std::expected<TideCurveDerivatives, ErrorNumber> evaluateTideCurve(
    const HarmonicConstants& constants, double timeHours, int includeSolarTerms);

}  // namespace estuvane

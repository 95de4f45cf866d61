// Harmonic constants from observed heights: the least-squares fit of a mean and the
// constituents, with their node factors, and the noise of each from the residual's spectrum.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error_number.h"
#include "base/tide_time.h"
#include "predict/astronomy.h"

namespace estuvane {

// A constituent the record cannot resolve, given by a resolved one: amplitude
// ratio * H(reference), Greenwich phase G(reference) + phaseDifferenceDegrees. Places are
// those of constituentTable.
struct ConstituentInference {
    std::size_t constituent = 0;
    std::size_t reference = 0;
    double amplitudeRatio = 0.0;          // finite, >= 0
    double phaseDifferenceDegrees = 0.0;  // G(constituent) - G(reference), finite
};

// How an inference enters: the classical correction of the reference fitted alone (by the
// ratio, the node factors, V + u at the record's centre and the sinc of the two speeds'
// beat over the record), as the published analyses have it; or the inferred constituent's
// columns joined to the reference's in the fit, exact for any gaps.
enum class InferenceMethod { correctionAfterFit, jointFit };

struct AnalysisOptions {
    // The constituents to fit (places in constituentTable); none: those the record
    // resolves by the Rayleigh criterion.
    std::optional<std::vector<std::size_t>> constituents;
    double rayleigh = 1.0;  // > 0: two speeds a and b are resolved when |a - b| T >= R
    std::vector<ConstituentInference> inferences;
    InferenceMethod inferenceMethod = InferenceMethod::correctionAfterFit;
};

struct AnalysedConstituent {
    std::size_t place = 0;               // in constituentTable
    double amplitude = 0.0;              // the heights' unit, >= 0
    double amplitudeCi95 = 0.0;          // half-width of the 95 % interval, the heights' unit
    double greenwichPhaseDegrees = 0.0;  // G, referred to UTC, [0, 360)
    double phaseCi95Degrees = 0.0;       // half-width, 0..180
    double snr = 0.0;                    // (amplitude / amplitudeCi95)^2
    bool inferred = false;
};

struct HarmonicAnalysis {
    double mean = 0.0;                       // Z0, the heights' unit
    double residualStandardDeviation = 0.0;  // sqrt(residual sum of squares / (n - parameters))
    double explainedVariance = 0.0;          // 1 - residual / total variance, 0..1
    std::size_t sampleCount = 0;
    double spanHours = 0.0;                         // the record's length T
    std::vector<AnalysedConstituent> constituents;  // in constituentTable order
};

// What a refused analysis says: the error number and one line for the user.
struct AnalysisError {
    ErrorNumber number = ErrorNumber::recordTooShort;
    std::string message;
};

// The Rayleigh choice of a record of spanHours: the constituents in order of precedence
// (the largest tides first), each kept when its speed and zero frequency (for the long
// period ones) differ from those already kept by at least rayleigh / spanHours cycles
// per hour. Places in constituentTable, in table order.
std::vector<std::size_t> resolvedConstituents(double spanHours, double rayleigh);

// Fits heights[i] at times[i] (UTC hours; finite, strictly ascending, within 1900..2100;
// heights finite, same count), each sample with V0 of its year's 1 January and f and u
// at the centre of the record's part of that year (the middle of a whole year, as the
// prediction has them). Memory: the normal equations and a fixed grid of the residual's
// spectrum (at most a few hundred kilobytes, whatever the count).
// Fails with 95 when the record is too short for M2 and S2 and no inference is given or
// for the constituents asked, 96 when it shows no tide above its noise, 97 when the
// constituents asked (or inferred) cannot be told apart by these samples, 6 for a time
// or height that is not finite, out of order, or outside 1900..2100.
std::expected<HarmonicAnalysis, AnalysisError> analyseHeights(std::span<const UtcHours> times,
                                                              std::span<const double> heights,
                                                              const AnalysisOptions& options);

}  // namespace estuvane

// Arbitrary bytes as a gauge record, through the series reader with and without a time
// zone and a unit, and what it reads through the harmonic analysis.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/printable_text.h"
#include "fuzz/fuzz_support.h"
#include "predict/harmonic_analysis.h"
#include "station/gauge_series.h"

namespace {

using namespace estuvane;

// A refusal ends the check once its message is examined. A series that was read must first prove
// well formed, and only then goes to the harmonic analysis, whose results are checked in turn.
void requireSeriesSound(const std::expected<GaugeSeries, InputError>& series) {
    if (!series) {
        const std::string& message = series.error().message;
        fuzz::require(!message.empty() && message.find('\n') == std::string::npos &&
                          std::ranges::all_of(message, isPrintableAscii),
                      "a refusal is one printable line");
        return;
    }
    fuzz::require(series->times.size() == series->heights.size() && series->times.size() >= 2,
                  "as many times as heights, two at least");
    // Leaves 0.02 minutes, or 1.2 seconds, of slack at either end.
    fuzz::require(series->stepMinutes >= 0.98 && series->stepMinutes <= 60.02,
                  "the interval is 1 to 60 minutes");
    for (std::size_t i = 0; i < series->times.size(); ++i) {
        fuzz::require(
            std::isfinite(series->times[i].hoursSince1900()) && std::isfinite(series->heights[i]),
            "finite times and heights");
        // Strictly ascending, so a repeated time aborts too. The test for i == 0 must come first,
        // or i - 1 would wrap round and index far outside the vector.
        fuzz::require(i == 0 || series->times[i] > series->times[i - 1], "ascending times");
    }
    const auto analysis = analyseHeights(series->times, series->heights, {});
    // The analysis may decline a sound series; that is accepted, and its error is not examined.
    if (!analysis) return;
    fuzz::require(
        std::isfinite(analysis->mean) && std::isfinite(analysis->residualStandardDeviation),
        "a finite mean and residual");
    for (const AnalysedConstituent& c : analysis->constituents) {
        // The two phase fields need no isfinite, because NaN and infinity fail their range
        // comparisons. A phase of 360 must be given as 0, while the interval may reach 180, the
        // farthest two phases can lie apart.
        fuzz::require(std::isfinite(c.amplitude) && std::isfinite(c.amplitudeCi95) &&
                          c.greenwichPhaseDegrees >= 0.0 && c.greenwichPhaseDegrees < 360.0 &&
                          c.phaseCi95Degrees >= 0.0 && c.phaseCi95Degrees <= 180.0 &&
                          std::isfinite(c.snr),
                      "finite constants in their ranges");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes are read three times, first with neither zone nor unit supplied, so that
    // input refused for lacking them can still reach the analysis in the later calls.
    requireSeriesSound(readGaugeSeries(text, {}));
    requireSeriesSound(readGaugeSeries(text, {0.0, HeightUnit::feet}));
    requireSeriesSound(readGaugeSeries(text, {-10.0, HeightUnit::metres}));
    return 0;
}

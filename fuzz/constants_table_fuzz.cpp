// Arbitrary bytes as a published table of constants (CSV or TSV), through the reader (for
// Greenwich phases, for the zone's and as the headings say), the phase conversion, the station file
// writer and the check of what it wrote.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "station/published_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using estuvane::PhaseConvention;
    estuvane::fuzz::requirePublishedConstantsSound(
        estuvane::readConstantsTable(text, PhaseConvention::greenwich));
    estuvane::fuzz::requirePublishedConstantsSound(
        estuvane::readConstantsTable(text, PhaseConvention::zone));
    estuvane::fuzz::requirePublishedConstantsSound(
        estuvane::readConstantsTable(text, std::nullopt));
    return 0;
}

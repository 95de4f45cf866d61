// Arbitrary bytes as CO-OPS JSON harmonic constituents, through the reader in both of its
// phase conventions and with none asked, the phase conversion, the station file writer and the
// check.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "station/published_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::requirePublishedConstantsSound(readCoopsJson(text, PhaseConvention::greenwich));
    fuzz::requirePublishedConstantsSound(readCoopsJson(text, PhaseConvention::zone));
    fuzz::requirePublishedConstantsSound(readCoopsJson(text, std::nullopt));
    return 0;
}

#include "fuzz_support.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace estuvane::fuzz {
namespace {

class CapturedDevice final : public OutputDevice {
  public:
    explicit CapturedDevice(std::string& bytes) : bytes_(bytes) {}
    std::expected<void, ErrorNumber> write(std::string_view bytes) override {
        bytes_.append(bytes);
        return {};
    }
    std::expected<void, ErrorNumber> close() override { return {}; }

  private:
    std::string& bytes_;
};

}  // namespace

std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> CapturedDevices::open(std::string_view) {
    return std::make_unique<CapturedDevice>(bytes);
}

void require(bool condition, const char* message) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", message);
        std::abort();
    }
}

void requireFiniteStation(const Station& station) {
    static_assert(sizeof(ReductionResults) % sizeof(double) == 0);
    constexpr std::size_t count = sizeof(ReductionResults) / sizeof(double);
    const auto values = std::bit_cast<std::array<double, count>>(station.results);
    for (double v : values) require(std::isfinite(v), "a reduction result is not finite");
    for (double v : station.constants.amplitude) require(std::isfinite(v), "amplitude not finite");
    for (double v : station.constants.epoch) require(std::isfinite(v), "epoch not finite");
    require(std::isfinite(station.header.timeZone), "time zone not finite");
}

}  // namespace estuvane::fuzz

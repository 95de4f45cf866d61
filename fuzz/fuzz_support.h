// What the fuzz targets share: a printer that keeps its bytes, a trap that shows errors
// the way the program does, and the invariants every input must keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices.h"
#include "station.h"

namespace estuvane::fuzz {

// Every job's bytes, appended.
class CapturedDevices final : public DeviceTable {
  public:
    std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> open(
        std::string_view deviceName) override;
    std::string bytes;
};

// Aborts (a finding for the fuzzer) when a value of the station is not finite.
void requireFiniteStation(const Station& station);
// Aborts unless the condition holds; message names the broken invariant.
void require(bool condition, const char* message);

}  // namespace estuvane::fuzz

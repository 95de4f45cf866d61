// What the fuzz targets share besides the test doubles of test_support/: the invariants
// every input must keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reduce/station.h"
#include "station/published_constants.h"

namespace estuvane::fuzz {

// Aborts (a finding for the fuzzer) when a value of the station is not finite.
void requireFiniteStation(const Station& station);
// The invariants of a reader of published constants: a failure is one printable line;
// what it reads is sound (numbers 1..37 once each, finite values, amplitudes not
// negative), and when it fits the station file's columns the file written reads back,
// through the check, to the same constituents within the file's rounding.
void requirePublishedConstantsSound(const std::expected<PublishedConstants, InputError>& constants);

// Aborts unless the condition holds; message names the broken invariant.
void require(bool condition, const char* message);

}  // namespace estuvane::fuzz

// The unit of a station's heights: every height, amplitude and datum of one station is
// in it.
#pragma once

namespace estuvane {

enum class HeightUnit { feet, metres };

}  // namespace estuvane

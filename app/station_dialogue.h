// The file-name dialogue of the interactive program: asks for a station file until one
// opens, or the user ends the program, and reads it.
#pragma once

#include "app/dialogue.h"
#include "platform/files.h"
#include "reduce/station.h"

namespace estuvane {

enum class StationRead { stationRead, programEnds };

// At the cursor, asks for the file name until a file opens, or the user ends the
// program with an empty name or one beginning with "QQ"; then resets the station and
// reads it, failures going to the trap. A name that is not found (53) gives
// "FILE NOT FOUND - RETYPE" and the prompt again on its row; any other refusal leaves
// the trap's message and the prompt follows it.
StationRead readStationFile(Dialogue& dialogue, FileSystem& files, Station& station);

}  // namespace estuvane

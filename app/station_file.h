// The station file: the dialogue that names it, and the reader that takes the header
// and the harmonic constants from it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "error_number.h"
#include "pages.h"
#include "station.h"

namespace estuvane {

inline constexpr std::size_t longestStationLine = 32767;

// The error number for an errno of a failed open.
ErrorNumber openErrorNumber(int systemError);

// The bytes of one open station file, read front to back. The end is the physical end
// or the byte 26 (control-Z); nothing after it is read.
class StationFileReader {
  public:
    // Opens a regular file for reading without blocking; a FIFO, device, socket or
    // directory gives 75, other refusals the numbers of openErrorNumber.
    static std::expected<StationFileReader, ErrorNumber> open(const std::string& path);
    // Reads from bytes held in memory.
    static StationFileReader fromBytes(std::string bytes);

    StationFileReader(StationFileReader&& other) noexcept;
    StationFileReader& operator=(StationFileReader&& other) noexcept;
    StationFileReader(const StationFileReader&) = delete;
    StationFileReader& operator=(const StationFileReader&) = delete;
    ~StationFileReader();

    bool atEnd();
    // The next text item: quoted, or up to a comma or a line end. Fails with 62 when
    // nothing is left, with 15 when longer than longestStationLine (reading then goes on
    // after the end of that line).
    std::expected<std::string, ErrorNumber> readTextItem();
    // All bytes before the next line end (CR, CR LF or a lone LF). Fails with 62 at the
    // end, with 15 as readTextItem does.
    std::expected<std::string, ErrorNumber> readWholeLine();

  private:
    StationFileReader() = default;
    int peek();  // next byte 0..255, or -1 at the end (also on the byte 26)
    void take();
    bool refill();
    // Consumes a CR with the LF after it, or a lone LF, when one stands next.
    void takeLineEnd();
    // Discards everything up to and including the next line end (or to the end).
    void skipPastLineEnd();

    int descriptor_ = -1;  // -1 for bytes held in memory
    std::string buffer_;   // the bytes read and not yet passed; at most one chunk from a file
    std::size_t position_ = 0;
    bool physicalEnd_ = false;
};

// Steps after the open: the three header items, the units line, the skipped line and
// the constituent lines, into station; failures go to the trap and reading goes on.
void readStationContents(StationFileReader& file, Station& station, ErrorTrap& trap);

enum class StationRead { stationRead, programEnds };

// Clears the screen, asks for the file name until a file opens (or the user ends the
// program with an empty name or one beginning with "QQ"), resets the station, reads it,
// and sets line 3 of the page heading.
StationRead readStationFile(Dialogue& dialogue, PageHeading& heading, Station& station);

}  // namespace estuvane

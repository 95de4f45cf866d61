// The station file: the dialogue that names it, and the reader that takes the header
// and the harmonic constants from it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "error_number.h"
#include "field_number.h"
#include "pages.h"
#include "station.h"

namespace estuvane {

inline constexpr std::size_t longestStationLine = 32767;

// The fields of the units line and of a constituent line. The units word is the text
// before the first blank of the units line, the name that before the first blank of a
// constituent line.
inline constexpr FieldColumns timeZoneColumns{20, 25};
inline constexpr FieldColumns amplitudeColumns{10, 16};
inline constexpr FieldColumns epochColumns{18, 23};
inline constexpr std::string_view metricUnitsWord = "METRIC";  // any other word: feet

// The error number for an errno of a failed open.
ErrorNumber openErrorNumber(int systemError);

// Where a byte stands in a station file: its line, counted from 1 (a CR, a CR LF or a
// lone LF ends a line), and its column, the byte's place in that line counted from 1.
struct FilePosition {
    std::size_t line = 1;
    std::size_t column = 1;
    bool operator==(const FilePosition&) const = default;
};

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

    // The place of the next byte to be read.
    FilePosition position() const { return position_; }
    // The place of the first character of the last text item: after the blanks skipped
    // before it, and after its opening quote when it has one.
    FilePosition lastItemStart() const { return itemStart_; }

  private:
    StationFileReader() = default;
    int peek();  // next byte 0..255, or -1 at the end (also on the byte 26)
    void take();
    bool refill();
    // Consumes a CR with the LF after it, or a lone LF, when one stands next.
    void takeLineEnd();
    // Discards everything up to and including the next line end (or to the end).
    void skipPastLineEnd();

    int descriptor_ = -1;   // -1 for bytes held in memory
    std::string buffer_;    // the bytes read and not yet passed; at most one chunk from a file
    std::size_t next_ = 0;  // index in buffer_ of the next byte
    bool physicalEnd_ = false;
    FilePosition position_;
    FilePosition itemStart_;
    bool afterCarriageReturn_ = false;  // the byte taken last was a CR
};

// What the reader took from each part of a station file, told as it goes (for a check
// of the file); each call comes after the errors of its part went to the trap.
class StationReadObserver {
  public:
    // Header item 1, 2 or 3 as stored (empty when its read failed), from `start`.
    virtual void headerItemRead(int itemNumber, FilePosition start, const std::string& item) = 0;
    // The units line, or the skipped line after it (lineNumber 4 and 5 in a plain file);
    // `line` is the text the reader cut its fields from.
    virtual void headerLineRead(int itemNumber, std::size_t lineNumber,
                                const std::string& line) = 0;
    // One constituent line: the text the fields were cut from, the name, amplitude and
    // epoch as read, and the constituent number they were stored under (none: nothing
    // was stored).
    virtual void constituentLineRead(std::size_t lineNumber, const std::string& line,
                                     const std::string& name, double amplitude, double epochDegrees,
                                     std::optional<int> stored) = 0;

  protected:
    ~StationReadObserver() = default;
};

// Steps after the open: the three header items, the units line, the skipped line and
// the constituent lines, into station; failures go to the trap and reading goes on.
void readStationContents(StationFileReader& file, Station& station, ErrorTrap& trap,
                         StationReadObserver* observer = nullptr);

enum class StationRead { stationRead, programEnds };

// Clears the screen, asks for the file name until a file opens (or the user ends the
// program with an empty name or one beginning with "QQ"), resets the station, reads it,
// and sets line 3 of the page heading.
StationRead readStationFile(Dialogue& dialogue, PageHeading& heading, Station& station);

}  // namespace estuvane

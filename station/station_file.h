// The station file format: three header items, the units line, a skipped line and the
// constituent lines, read into a Station. Batch commands read a file by its name with
// readStationFileAt; the interactive dialogue that asks for the name is station_dialogue.h.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error_number.h"
#include "base/field_number.h"
#include "base/input_file.h"
#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

// The longest header item or line the reader keeps, in bytes.
inline constexpr std::size_t longestStationLine = 32767;

// The fields of the units line and of a constituent line. The units word is the text
// before the first blank of the units line, the name that before the first blank of a
// constituent line.
inline constexpr FieldColumns timeZoneColumns{20, 25};
inline constexpr FieldColumns amplitudeColumns{10, 16};
inline constexpr FieldColumns epochColumns{18, 23};
inline constexpr std::string_view metricUnitsWord = "METRIC";  // any other word: feet

// Where a byte stands in a station file: its line, counted from 1 (a CR, a CR LF or a
// lone LF ends a line), and its column, the byte's place in that line counted from 1.
struct FilePosition {
    std::size_t line = 1;
    std::size_t column = 1;
    bool operator==(const FilePosition&) const = default;
};

// The bytes of one open station file, read front to back. The end is the physical end
// or the byte 26 (control-Z); nothing after it is read. A line ends at CR, CR LF or a
// lone LF.
class StationFileReader {
  public:
    // Reads the file through `chunk`: the storage an earlier reader released
    // (releaseChunk), so that a batch allocates it once and not for every file; its
    // bytes are overwritten.
    explicit StationFileReader(std::unique_ptr<InputFile> file, std::string chunk = {});
    // Opens the file by name; fails with the numbers of FileSystem::openForReading.
    static std::expected<StationFileReader, ErrorNumber> open(const std::string& path,
                                                              FileSystem& files);
    // Reads from bytes held in memory (held, not copied).
    static StationFileReader fromBytes(std::string bytes);
    // The storage the reader read through, for the next reader; this one is left empty.
    std::string releaseChunk() && { return std::move(buffer_); }

    bool atEnd();
    // The errno of a read of the file that failed, which ended it early; 0 when none did.
    int readError() const { return file_ ? file_->readError() : 0; }
    // The place of the next byte to be read; the line ends inside a quoted item count.
    FilePosition position() const { return position_; }
    // The place of the first character of the last text item: after the blanks skipped
    // before it, and after its opening quote when it has one.
    FilePosition lastItemStart() const { return itemStart_; }

    // The next text item. Blanks and tabs before it are skipped. A quoted item runs to
    // the next quote (a quote never closed, to the end), then blanks, and a comma or a
    // line end are taken; any other item runs to a comma or a line end and loses its
    // trailing blanks. Fails with 62 when nothing is left, and with 15 when the item is
    // longer than longestStationLine (trailing blanks of an unquoted item not counted):
    // reading then goes on after the end of the line on which that item ends.
    std::expected<std::string, ErrorNumber> readTextItem();
    // All bytes before the next line end, nothing trimmed. Fails with 62 at the end, with
    // 15 when longer than longestStationLine (reading then goes on after that line).
    std::expected<std::string, ErrorNumber> readWholeLine();
    // The same into `line` (its storage reused); on a failure `line` holds no meaning.
    std::expected<void, ErrorNumber> readWholeLine(std::string& line);

    // The bytes that end a scan: stops[b] for the byte b.
    using StopBytes = std::array<bool, 256>;

  private:
    enum class ScanStop { stopByte, end, cap };
    // Passes the bytes before the next of `stops` (or the end); each is appended to
    // *kept when kept is given, while *kept stays within longestStationLine bytes. The
    // stop byte itself stays next.
    ScanStop scanUntil(const StopBytes& stops, std::string* kept);
    int peek();  // next byte 0..255, or -1 at the end (also on the byte 26)
    void take();
    bool refill();
    // Moves position_ over one byte passed, or over bytes passed.
    void advanceOver(char c);
    void advancePosition(std::string_view passed);
    // Consumes a CR with the LF after it, or a lone LF, when one stands next.
    void takeLineEnd();
    // Discards everything up to and including the next line end (or to the end).
    void skipPastLineEnd();

    std::unique_ptr<InputFile> file_;
    // Room for one chunk, or the bytes held in memory; [next_, filled_) are read and not
    // yet passed.
    std::string buffer_;
    std::size_t filled_ = 0;
    std::size_t next_ = 0;  // index in buffer_ of the next byte
    bool physicalEnd_ = false;
    FilePosition position_;
    FilePosition itemStart_;
    bool afterCarriageReturn_ = false;  // the last byte passed was a CR
};

// What a step of the reader reads, in file order.
enum class StationItem {
    headerItem1,
    headerItem2,
    headerItem3,
    unitsLine,
    unitsWord,
    timeZone,
    columnHeadingsLine,  // read and not used
    constituentLine,
    constituentName,
    amplitude,
    epoch,
    fileRead,  // the file ended on a failed read, not at its end
};

// The name a batch output gives the item's failed step: "header_item_1", "units_line",
// "time_zone", "constituent_name", "amplitude" ...
std::string_view stationItemName(StationItem item);

// One failed step of reading a station file: its error number, the line of the file it
// read (from 1), and what it was to read.
struct StationReadFailure {
    ErrorNumber number = ErrorNumber::overflow;
    std::size_t lineNumber = 0;
    StationItem item = StationItem::headerItem1;
};

// What the reader took from each part of a station file, told as it goes (for a check
// of the file); each call comes after the errors of its part went to the trap.
class StationReadObserver {
  public:
    // A failed step of the part told next (in file order, before that part's call).
    virtual void stepFailed(const StationReadFailure& failure) = 0;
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
// the constituent lines, into station; failures go to the trap in file order and
// reading goes on. A read of the file that fails ends it with the failure 57 ("read"). A failed
// step stores nothing. The observer, when given, is told each failure and what each part
// gave.
void readStationContents(StationFileReader& file, Station& station, ErrorTrap& trap,
                         StationReadObserver* observer = nullptr);

// What a station file gave: the station (reset first, so a failed step leaves the value
// of a fresh station) and each failed step in file order.
struct StationFileRead {
    Station station;
    std::vector<StationReadFailure> failures;
    int readError = 0;  // the errno of a read that failed (also failure "read", error 57)
};

// Reads the station file at path, without any dialogue. Fails, with nothing read, with
// the open's error number (53, 64, 70, 75, 76).
std::expected<StationFileRead, ErrorNumber> readStationFileAt(const std::string& path,
                                                              FileSystem& files);
// The same from bytes held in memory, or from a file already open (standard input as it
// comes).
StationFileRead readStationBytes(std::string bytes);
// The observer, when given, is told what each part gave and each failed step, so that a
// check is built from this same read.
StationFileRead readStationFrom(StationFileReader& file, StationReadObserver* observer = nullptr);

}  // namespace estuvane

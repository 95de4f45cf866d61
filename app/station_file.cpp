#include "station_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "constituents.h"
#include "field_number.h"

namespace estuvane {

namespace {

constexpr int carriageReturn = 13;
constexpr int lineFeed = 10;
constexpr int endOfFileMark = 26;  // control-Z: nothing after it belongs to the file
constexpr int blank = ' ';
constexpr int tab = '\t';
constexpr int quote = '"';
constexpr int comma = ',';

// Bytes taken from the file per read: the reader never holds more of a file than this
// and the one item or line it is building (at most longestStationLine bytes).
constexpr std::size_t chunkBytes = std::size_t{64} * 1024;
// Reads interrupted by a signal that are tried again before the file counts as ended.
constexpr int interruptedReadRetries = 64;

constexpr std::string_view fileNamePrompt = "DATA FILE NAME = ";
constexpr std::string_view retypeMessage = "FILE NOT FOUND - RETYPE";
constexpr std::size_t promptEraseWidth = 60;

// The text before the first blank (byte 32 only: a tab does not end it). A text
// holding no blank fails with 5.
std::expected<std::string, ErrorNumber> textBeforeFirstBlank(std::string_view line) {
    const std::size_t firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos) return std::unexpected(ErrorNumber::noBlank);
    return std::string(line.substr(0, firstBlank));
}

// One step of the reader: its value goes to the target, or its error to the trap and
// the target keeps what it held.
template <class Value>
void storeOrReport(Value& target, std::expected<Value, ErrorNumber>&& result, ErrorTrap& trap) {
    if (result) {
        target = std::move(*result);
    } else {
        trap.onRunError(result.error());
    }
}

bool endsTheProgram(std::string_view fileName) {
    if (fileName.empty()) return true;
    auto upper = [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    return fileName.size() >= 2 && upper(fileName[0]) == 'Q' && upper(fileName[1]) == 'Q';
}

// For a name that does not exist: whether it is the directory on the path that is
// missing (76) rather than the file itself (53).
bool parentDirectoryMissing(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return false;  // the current directory exists
    const std::string parent = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
    struct stat status {};
    if (::stat(parent.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(status.st_mode);
}

}  // namespace

ErrorNumber openErrorNumber(int systemError) {
    switch (systemError) {
        case ENOENT:
            return ErrorNumber::fileNotFound;
        case ENOTDIR:
            return ErrorNumber::pathNotFound;
        case EACCES:
        case EPERM:
            return ErrorNumber::permissionDenied;
        case EISDIR:
            return ErrorNumber::pathAccess;
        case ENAMETOOLONG:
            return ErrorNumber::badFileName;
        default:
            return ErrorNumber::fileNotFound;
    }
}

std::expected<StationFileReader, ErrorNumber> StationFileReader::open(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::unexpected(ErrorNumber::badFileName);
    if (path.empty()) return std::unexpected(ErrorNumber::fileNotFound);

    // Only a regular file is read. Anything else is refused before it is opened, so
    // that a device is never touched and a FIFO never waits for a writer; the check
    // after the open covers a name that changed in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return std::unexpected(ErrorNumber::pathAccess);
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int systemError = errno;
        if (systemError == ENOENT && parentDirectoryMissing(path)) {
            return std::unexpected(ErrorNumber::pathNotFound);
        }
        return std::unexpected(openErrorNumber(systemError));
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::unexpected(ErrorNumber::pathAccess);
    }
    StationFileReader reader;
    reader.descriptor_ = descriptor;
    reader.buffer_.reserve(chunkBytes);
    return reader;
}

StationFileReader StationFileReader::fromBytes(std::string bytes) {
    StationFileReader reader;
    reader.buffer_ = std::move(bytes);
    reader.physicalEnd_ = true;
    return reader;
}

StationFileReader::StationFileReader(StationFileReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      buffer_(std::move(other.buffer_)),
      next_(std::exchange(other.next_, 0)),
      physicalEnd_(std::exchange(other.physicalEnd_, true)),
      position_(other.position_),
      itemStart_(other.itemStart_),
      afterCarriageReturn_(other.afterCarriageReturn_) {}

StationFileReader& StationFileReader::operator=(StationFileReader&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        buffer_ = std::move(other.buffer_);
        next_ = std::exchange(other.next_, 0);
        physicalEnd_ = std::exchange(other.physicalEnd_, true);
        position_ = other.position_;
        itemStart_ = other.itemStart_;
        afterCarriageReturn_ = other.afterCarriageReturn_;
    }
    return *this;
}

StationFileReader::~StationFileReader() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool StationFileReader::refill() {
    buffer_.clear();
    next_ = 0;
    if (physicalEnd_ || descriptor_ < 0) {
        physicalEnd_ = true;
        return false;
    }
    buffer_.resize(chunkBytes);
    ssize_t count = -1;
    for (int attempt = 0; attempt <= interruptedReadRetries; ++attempt) {
        count = ::read(descriptor_, buffer_.data(), chunkBytes);
        if (count >= 0 || errno != EINTR) break;
    }
    if (count <= 0) {
        // The end, or a read error: either way no more bytes come from this file.
        buffer_.clear();
        physicalEnd_ = true;
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(count));
    return true;
}

int StationFileReader::peek() {
    if (next_ >= buffer_.size() && !refill()) return -1;
    const int byte = static_cast<unsigned char>(buffer_[next_]);
    return byte == endOfFileMark ? -1 : byte;
}

void StationFileReader::take() {
    // Called only after a peek found a byte here. A CR ends a line; an LF ends one
    // unless it completes a CR LF.
    const int byte = static_cast<unsigned char>(buffer_[next_]);
    ++next_;
    if (byte == carriageReturn || (byte == lineFeed && !afterCarriageReturn_)) {
        ++position_.line;
        position_.column = 1;
    } else if (byte != lineFeed) {
        ++position_.column;
    }
    afterCarriageReturn_ = byte == carriageReturn;
}

bool StationFileReader::atEnd() {
    return peek() < 0;
}

void StationFileReader::takeLineEnd() {
    const int next = peek();
    if (next == carriageReturn) {
        take();
        if (peek() == lineFeed) take();
    } else if (next == lineFeed) {
        take();
    }
}

void StationFileReader::skipPastLineEnd() {
    // One pass per chunk of the file, so at most (file size / chunkBytes) + 1 passes.
    while (peek() >= 0) {
        const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(next_);
        const auto stop = std::find_if(from, buffer_.end(), [](char c) {
            const int byte = static_cast<unsigned char>(c);
            return byte == carriageReturn || byte == lineFeed || byte == endOfFileMark;
        });
        const auto stopIndex = static_cast<std::size_t>(stop - buffer_.begin());
        if (stopIndex > next_) {
            position_.column += stopIndex - next_;
            afterCarriageReturn_ = false;
        }
        next_ = stopIndex;
        if (stop != buffer_.end()) {
            takeLineEnd();  // does nothing on the byte 26, which ends the file
            return;
        }
    }
}

std::expected<std::string, ErrorNumber> StationFileReader::readTextItem() {
    if (peek() < 0) return std::unexpected(ErrorNumber::readPastEnd);
    // Each loop below takes one byte per pass, so none runs longer than the file.
    int next = peek();
    while (next == blank || next == tab) {
        take();
        next = peek();
    }

    std::string item;
    itemStart_ = position_;
    if (next == quote) {
        take();
        itemStart_ = position_;
        for (next = peek(); next >= 0 && next != quote; next = peek()) {
            if (item.size() >= longestStationLine) {
                skipPastLineEnd();
                return std::unexpected(ErrorNumber::lineTooLong);
            }
            item.push_back(static_cast<char>(next));
            take();
        }
        if (next < 0) return item;  // a quote never closed runs to the end of the file
        take();
        while (peek() == blank) take();
        if (peek() == comma) {
            take();
        } else {
            takeLineEnd();
        }
        return item;
    }

    for (next = peek(); next >= 0; next = peek()) {
        if (next == comma) {
            take();
            break;
        }
        if (next == carriageReturn || next == lineFeed) {
            takeLineEnd();
            break;
        }
        if (item.size() >= longestStationLine) {
            skipPastLineEnd();
            return std::unexpected(ErrorNumber::lineTooLong);
        }
        item.push_back(static_cast<char>(next));
        take();
    }
    const std::size_t last = item.find_last_not_of(' ');
    item.resize(last == std::string::npos ? 0 : last + 1);
    return item;
}

std::expected<std::string, ErrorNumber> StationFileReader::readWholeLine() {
    if (peek() < 0) return std::unexpected(ErrorNumber::readPastEnd);
    std::string line;
    // One byte per pass: bounded by the file.
    for (int next = peek(); next >= 0; next = peek()) {
        if (next == carriageReturn || next == lineFeed) {
            takeLineEnd();
            break;
        }
        if (line.size() >= longestStationLine) {
            skipPastLineEnd();
            return std::unexpected(ErrorNumber::lineTooLong);
        }
        line.push_back(static_cast<char>(next));
        take();
    }
    return line;
}

void readStationContents(StationFileReader& file, Station& station, ErrorTrap& trap,
                         StationReadObserver* observer) {
    StationHeader& header = station.header;
    std::string line;
    std::string unitsWord;

    std::string secondItem;
    std::string* const itemTargets[] = {&header.headerLine1, &secondItem, &header.headerLine3};
    int itemNumber = 0;
    for (std::string* target : itemTargets) {
        storeOrReport(*target, file.readTextItem(), trap);
        if (observer) observer->headerItemRead(++itemNumber, file.lastItemStart(), *target);
    }

    std::size_t lineNumber = file.position().line;
    storeOrReport(line, file.readWholeLine(), trap);  // the units line
    storeOrReport(unitsWord, textBeforeFirstBlank(line), trap);
    storeOrReport(
        header.timeZone,
        readFieldNumber(fieldCharacters(line, timeZoneColumns.first, timeZoneColumns.last)), trap);
    if (observer) observer->headerLineRead(4, lineNumber, line);
    lineNumber = file.position().line;
    storeOrReport(line, file.readWholeLine(), trap);  // the column headings, not used
    if (observer) observer->headerLineRead(5, lineNumber, line);

    // Each pass reads one line, so the loop ends with the file.
    while (!file.atEnd()) {
        // Fresh for every line: a field that fails leaves 0 here, never the value of
        // the line before under this line's name.
        std::string name;
        double amplitude = 0.0;
        double epochDegrees = 0.0;
        lineNumber = file.position().line;
        // A line that fails (too long) leaves the previous line in place, which only
        // stores the same constituent with the same values once more.
        storeOrReport(line, file.readWholeLine(), trap);
        storeOrReport(name, textBeforeFirstBlank(line), trap);
        storeOrReport(
            amplitude,
            readFieldNumber(fieldCharacters(line, amplitudeColumns.first, amplitudeColumns.last)),
            trap);
        storeOrReport(epochDegrees,
                      readFieldNumber(fieldCharacters(line, epochColumns.first, epochColumns.last)),
                      trap);
        const std::optional<int> number = constituentNumber(name);
        if (number) {
            const auto index = static_cast<std::size_t>(*number);
            station.constants.amplitude[index] = amplitude;
            station.constants.epoch[index] = epochDegrees;
        }
        if (observer) {
            observer->constituentLineRead(lineNumber, line, name, amplitude, epochDegrees, number);
        }
    }

    header.unitLabel = unitsWord == metricUnitsWord ? "METERS" : "FEET";
}

StationRead readStationFile(Dialogue& dialogue, PageHeading& heading, Station& station) {
    ScreenModel& screen = dialogue.screen;
    ScreenErrorTrap& trap = dialogue.trap;
    screen.clear();
    screen.writeLine(heading.lines[0]);
    screen.writeLine(heading.lines[1]);

    // The number of attempts is not limited, but each one takes a typed line and the
    // end of input gives the empty name that ends the program: at most one attempt per
    // line of input.
    for (;;) {
        trap.clearLastErrorCode();
        const std::string fileName = askAnswer(dialogue, fileNamePrompt);
        if (endsTheProgram(fileName)) return StationRead::programEnds;

        auto opened = StationFileReader::open(fileName);
        if (!opened) trap.onRunError(opened.error());
        const std::optional<ErrorNumber> errorNumber = trap.lastErrorCode();
        if (errorNumber == ErrorNumber::channelNotOpen ||
            errorNumber == ErrorNumber::fileNotFound) {
            // The trap wrote a line end below the typed name: the prompt stands two rows
            // up. Erase it with the name and ask again there.
            screen.write(retypeMessage);
            const int promptRow = screen.cursorRow() - 2;
            screen.moveCursor(promptRow, 1);
            screen.write(std::string(promptEraseWidth, ' '));
            screen.moveCursor(promptRow, 1);
        }
        if (errorNumber || !opened) continue;

        resetStation(station);
        readStationContents(*opened, station, trap);
        break;
    }
    heading.lines[2] = station.header.headerLine1;
    return StationRead::stationRead;
}

}  // namespace estuvane

#include "station/station_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "base/constituents.h"
#include "base/field_number.h"
#include "station/station_longitude.h"

namespace estuvane {

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr int endOfFileMark = 26;  // control-Z: nothing after it belongs to the file
constexpr int blank = ' ';
constexpr int tab = '\t';
constexpr int quote = '"';
constexpr int comma = ',';

constexpr std::string_view lineEnds = "\r\n";

// The bytes that end a scan, and always the byte 26, which ends the file.
constexpr StationFileReader::StopBytes stopBytes(std::string_view stops) {
    StationFileReader::StopBytes set{};
    for (const char c : stops) set[static_cast<unsigned char>(c)] = true;
    set[endOfFileMark] = true;
    return set;
}
constexpr StationFileReader::StopBytes lineEndStops = stopBytes(lineEnds);
constexpr StationFileReader::StopBytes itemEndStops = stopBytes(",\r\n");
constexpr StationFileReader::StopBytes quoteStops = stopBytes("\"");

// Bytes taken from the file per read: the reader never holds more of a file than this
// and the one item or line it is building (at most longestStationLine bytes).
constexpr std::size_t chunkBytes = std::size_t{64} * 1024;

struct StationItemRow {
    StationItem item;
    std::string_view name;
};

// Row i is item i.
constexpr std::array<StationItemRow, 12> stationItemNames = {{
    {StationItem::headerItem1, "header_item_1"},
    {StationItem::headerItem2, "header_item_2"},
    {StationItem::headerItem3, "header_item_3"},
    {StationItem::unitsLine, "units_line"},
    {StationItem::unitsWord, "units_word"},
    {StationItem::timeZone, "time_zone"},
    {StationItem::columnHeadingsLine, "column_headings_line"},
    {StationItem::constituentLine, "constituent_line"},
    {StationItem::constituentName, "constituent_name"},
    {StationItem::amplitude, "amplitude"},
    {StationItem::epoch, "epoch"},
    {StationItem::fileRead, "read"},
}};

constexpr bool itemRowsInOrder() {
    for (std::size_t i = 0; i < stationItemNames.size(); ++i) {
        if (static_cast<std::size_t>(stationItemNames[i].item) != i) return false;
    }
    return static_cast<std::size_t>(StationItem::fileRead) + 1 == stationItemNames.size();
}
static_assert(itemRowsInOrder(), "row i of stationItemNames is item i, one for every item");

// The text before the first blank (byte 32 only: a tab does not end it). A text
// holding no blank fails with 5.
std::expected<std::string, ErrorNumber> textBeforeFirstBlank(std::string_view line) {
    const std::size_t firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos) return std::unexpected(ErrorNumber::noBlank);
    return std::string(line.substr(0, firstBlank));
}

// The steps of the file in their order; each failure goes to `report` with the line it
// read and what it was to read.
template <class Report>
void readContents(StationFileReader& file, Station& station, Report&& report,
                  StationReadObserver* observer) {
    // One step: its value goes to the target, or its failure is reported and the target
    // keeps what it held.
    auto store = [&report](auto& target, auto&& result, std::size_t line, StationItem item) {
        if (result) {
            target = std::move(*result);
        } else {
            report(result.error(), line, item);
        }
    };
    StationHeader& header = station.header;
    // The line whose fields are cut, and the room the next line is read into: swapped
    // on a read that succeeds, so a failed read leaves the line before in place and no
    // line allocates afresh.
    std::string line;
    std::string nextLine;
    auto readLine = [&](std::size_t at, StationItem item) {
        const auto read = file.readWholeLine(nextLine);
        if (read) {
            std::swap(line, nextLine);
        } else {
            report(read.error(), at, item);
        }
    };
    std::string unitsWord;

    std::string secondItem;
    constexpr std::array<StationItem, 3> items = {
        StationItem::headerItem1, StationItem::headerItem2, StationItem::headerItem3};
    const std::array<std::string*, 3> itemTargets = {&header.headerLine1, &secondItem,
                                                     &header.headerLine3};
    for (std::size_t i = 0; i < itemTargets.size(); ++i) {
        store(*itemTargets[i], file.readTextItem(), file.position().line, items[i]);
        if (observer) {
            observer->headerItemRead(static_cast<int>(i) + 1, file.lastItemStart(),
                                     *itemTargets[i]);
        }
    }

    header.longitude = longitudeOfHeaderLine(header.headerLine1);

    std::size_t at = file.position().line;
    readLine(at, StationItem::unitsLine);
    store(unitsWord, textBeforeFirstBlank(line), at, StationItem::unitsWord);
    double zoneWestHours = header.zone.westHours();
    store(zoneWestHours,
          readFieldNumber(fieldCharacters(line, timeZoneColumns.first, timeZoneColumns.last)), at,
          StationItem::timeZone);
    header.zone = ZoneOffset::fromWestHours(zoneWestHours);
    if (observer) observer->headerLineRead(4, at, line);
    at = file.position().line;
    readLine(at, StationItem::columnHeadingsLine);
    if (observer) observer->headerLineRead(5, at, line);

    // Each pass reads one line, so the loop ends with the file.
    while (!file.atEnd()) {
        // Fresh for every line: a field that fails leaves 0 here, never the value of
        // the line before under this line's name.
        std::string name;
        double amplitude = 0.0;
        double epochDegrees = 0.0;
        // A line that fails (too long) leaves the previous line in place, which only
        // stores the same constituent with the same values once more.
        at = file.position().line;
        readLine(at, StationItem::constituentLine);
        store(name, textBeforeFirstBlank(line), at, StationItem::constituentName);
        store(amplitude,
              readFieldNumber(fieldCharacters(line, amplitudeColumns.first, amplitudeColumns.last)),
              at, StationItem::amplitude);
        store(epochDegrees,
              readFieldNumber(fieldCharacters(line, epochColumns.first, epochColumns.last)), at,
              StationItem::epoch);
        const std::optional<int> number = constituentNumber(name);
        if (number) {
            const auto index = static_cast<std::size_t>(*number);
            station.constants.amplitude[index] = amplitude;
            station.constants.epoch[index] = epochDegrees;
        }
        if (observer)
            observer->constituentLineRead(at, line, name, amplitude, epochDegrees, number);
    }

    header.unit = unitsWord == metricUnitsWord ? HeightUnit::metres : HeightUnit::feet;
    // The file ended on a failed read, not at its end: what was read is not the station.
    if (file.readError() != 0)
        report(ErrorNumber::deviceIoError, file.position().line, StationItem::fileRead);
}

StationFileRead readAll(StationFileReader& file, StationReadObserver* observer) {
    StationFileRead read;
    resetStation(read.station);
    readContents(
        file, read.station,
        [&read, observer](ErrorNumber number, std::size_t line, StationItem item) {
            read.failures.push_back({number, line, item});
            if (observer) observer->stepFailed(read.failures.back());
        },
        observer);
    read.readError = file.readError();
    return read;
}

}  // namespace

std::string_view stationItemName(StationItem item) {
    return stationItemNames[static_cast<std::size_t>(item)].name;
}

StationFileReader::StationFileReader(std::unique_ptr<InputFile> file, std::string chunk)
    : file_(std::move(file)), buffer_(std::move(chunk)) {}

std::expected<StationFileReader, ErrorNumber> StationFileReader::open(const std::string& path,
                                                                      FileSystem& files) {
    auto opened = files.openForReading(path);
    if (!opened) return std::unexpected(opened.error());
    return StationFileReader(std::move(*opened));
}

StationFileReader StationFileReader::fromBytes(std::string bytes) {
    // The bytes are the one chunk, and no file stands behind them.
    StationFileReader reader(nullptr, std::move(bytes));
    reader.filled_ = reader.buffer_.size();
    reader.physicalEnd_ = true;
    return reader;
}

bool StationFileReader::refill() {
    filled_ = 0;
    next_ = 0;
    if (physicalEnd_ || !file_) {
        physicalEnd_ = true;
        return false;
    }
    // Sized once: storage taken from an earlier reader is already this large. Not set:
    // only the bytes read are ever looked at, and a small file's read maps only its pages.
    if (buffer_.size() < chunkBytes) {
        buffer_.resize_and_overwrite(chunkBytes, [](char*, std::size_t bytes) { return bytes; });
    }
    filled_ = file_->read(std::span<char>(buffer_.data(), chunkBytes));
    if (filled_ == 0) {
        physicalEnd_ = true;
        return false;
    }
    return true;
}

int StationFileReader::peek() {
    if (next_ >= filled_ && !refill()) return -1;
    const int byte = static_cast<unsigned char>(buffer_[next_]);
    return byte == endOfFileMark ? -1 : byte;
}

void StationFileReader::advanceOver(char c) {
    // A CR ends a line; an LF ends one unless it completes a CR LF.
    if (c == carriageReturn || (c == lineFeed && !afterCarriageReturn_)) {
        ++position_.line;
        position_.column = 1;
    } else if (c != lineFeed) {
        ++position_.column;
    }
    afterCarriageReturn_ = c == carriageReturn;
}

void StationFileReader::advancePosition(std::string_view passed) {
    // A run without line ends only moves the column; each pass passes one run and the
    // line end after it, so there are at most passed.size() passes.
    while (!passed.empty()) {
        const auto end = std::ranges::find_if(
            passed, [](char c) { return c == carriageReturn || c == lineFeed; });
        const auto run = static_cast<std::size_t>(end - passed.begin());
        if (run > 0) {
            position_.column += run;
            afterCarriageReturn_ = false;
        }
        if (end == passed.end()) return;
        advanceOver(*end);
        passed.remove_prefix(run + 1);
    }
}

void StationFileReader::take() {
    // Called only after a peek found a byte here.
    advanceOver(buffer_[next_]);
    ++next_;
}

bool StationFileReader::atEnd() {
    return peek() < 0;
}

StationFileReader::ScanStop StationFileReader::scanUntil(const StopBytes& stops,
                                                         std::string* kept) {
    // Each pass passes the rest of one chunk at most, or returns: at most (file size /
    // chunkBytes) + 1 passes.
    while (peek() >= 0) {
        const std::string_view rest(buffer_.data() + next_, filled_ - next_);
        const auto stop = std::ranges::find_if(
            rest, [&stops](char c) { return stops[static_cast<unsigned char>(c)]; });
        const auto stopAt = static_cast<std::size_t>(stop - rest.begin());
        std::size_t passed = stopAt;
        if (kept != nullptr) {
            passed = std::min(stopAt, longestStationLine - kept->size());
            kept->append(rest.substr(0, passed));
        }
        if (stops[carriageReturn] && stops[lineFeed]) {
            // A scan that stops at line ends passed none: only the column moves.
            position_.column += passed;
            if (passed > 0) afterCarriageReturn_ = false;
        } else {
            advancePosition(rest.substr(0, passed));
        }
        next_ += passed;
        if (passed < stopAt) return ScanStop::cap;  // a byte that is no stop lies beyond
        if (stop != rest.end()) return peek() < 0 ? ScanStop::end : ScanStop::stopByte;
    }
    return ScanStop::end;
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
    scanUntil(lineEndStops, nullptr);
    takeLineEnd();  // does nothing at the end or on the byte 26, which ends the file
}

std::expected<std::string, ErrorNumber> StationFileReader::readTextItem() {
    if (peek() < 0) return std::unexpected(ErrorNumber::readPastEnd);
    // One byte per pass: bounded by the file.
    while (peek() == blank || peek() == tab) take();

    std::string item;
    itemStart_ = position_;
    if (peek() == quote) {
        take();
        itemStart_ = position_;
        if (scanUntil(quoteStops, &item) == ScanStop::cap) {
            // The item ends at its closing quote, which may stand on a later line than
            // the cap: the rest of the line on which it ends is skipped.
            scanUntil(quoteStops, nullptr);
            if (peek() == quote) take();
            skipPastLineEnd();
            return std::unexpected(ErrorNumber::lineTooLong);
        }
        if (peek() < 0) return item;  // a quote never closed runs to the end of the file
        take();
        while (peek() == blank) take();  // one byte per pass
        if (peek() == comma) {
            take();
        } else {
            takeLineEnd();
        }
        return item;
    }

    const ScanStop stopped = scanUntil(itemEndStops, &item);
    if (stopped == ScanStop::cap) {
        // Trailing blanks are not part of the item: only a non-blank beyond the cap
        // makes it too long.
        while (peek() == blank) take();  // one byte per pass
        const int next = peek();
        if (next != comma && next != carriageReturn && next != lineFeed && next >= 0) {
            skipPastLineEnd();
            return std::unexpected(ErrorNumber::lineTooLong);
        }
    }
    if (peek() == comma) {
        take();
    } else {
        takeLineEnd();
    }
    const std::size_t last = item.find_last_not_of(' ');
    item.resize(last == std::string::npos ? 0 : last + 1);
    return item;
}

std::expected<std::string, ErrorNumber> StationFileReader::readWholeLine() {
    std::string line;
    const auto read = readWholeLine(line);
    if (!read) return std::unexpected(read.error());
    return line;
}

std::expected<void, ErrorNumber> StationFileReader::readWholeLine(std::string& line) {
    line.clear();
    if (peek() < 0) return std::unexpected(ErrorNumber::readPastEnd);
    if (scanUntil(lineEndStops, &line) == ScanStop::cap) {
        skipPastLineEnd();
        return std::unexpected(ErrorNumber::lineTooLong);
    }
    takeLineEnd();
    return {};
}

void readStationContents(StationFileReader& file, Station& station, ErrorTrap& trap,
                         StationReadObserver* observer) {
    readContents(
        file, station,
        [&trap, observer](ErrorNumber number, std::size_t line, StationItem item) {
            trap.onRunError(number);
            if (observer) observer->stepFailed({number, line, item});
        },
        observer);
}

std::expected<StationFileRead, ErrorNumber> readStationFileAt(const std::string& path,
                                                              FileSystem& files) {
    auto opened = StationFileReader::open(path, files);
    if (!opened) return std::unexpected(opened.error());
    return readAll(*opened, nullptr);
}

StationFileRead readStationFrom(StationFileReader& file, StationReadObserver* observer) {
    return readAll(file, observer);
}

StationFileRead readStationBytes(std::string bytes) {
    StationFileReader file = StationFileReader::fromBytes(std::move(bytes));
    return readAll(file, nullptr);
}

}  // namespace estuvane

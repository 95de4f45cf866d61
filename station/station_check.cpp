/*
 * Checks a station file while the reader reads it, collecting warnings with their places, the
 * lines that stored nothing and the header's fields as read. CheckBuilder is passed to
 * readStationFrom as its observer: stepFailed queues error numbers, and the next callback takes
 * them and ties them to its item or line. The callbacks also note, by constituent number, the
 * lines and values stored. Once the reader is done, finish builds the constituent list from these
 * notes, runs the checks that need the whole file and sorts the warnings. The station itself is
 * passed on as the reader made it.
 */
#include "station/station_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/ascii_case.h"
#include "base/constituents.h"
#include "base/field_number.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "reduce/local_intervals.h"
#include "station/station_longitude.h"

namespace estuvane {

namespace {

// The constituents every reduction needs: without them the pages fail or mislead.
constexpr std::array<Constituent, 4> principalConstituents = {Constituent::M2, Constituent::S2,
                                                              Constituent::K1, Constituent::O1};

// A zone further than this from longitude / 15 is more likely a sign or a typing error
// than a station's choice.
constexpr double zoneFromLongitudeLimitHours = 2.0;
// 360 degrees in 24 hours.
constexpr double degreesPerZoneHour = 15.0;
constexpr double epochLimitDegrees = 360.0;

// checkField does not take one of these beside a field's edge as the number running on.
bool isIgnoredByNumbers(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A units word that a writer meant as metres: METRES, METERS, METER, M, metric ...
bool looksMetric(std::string_view word) {
    const std::string upperWord = asciiUpperCase(word);
    // M counts only as the whole word, so MILES is not taken for metres. The correct word can
    // match too; checkUnitsLine rules it out first.
    return upperWord == "M" || upperWord.starts_with("MET") || upperWord.starts_with("MTR");
}

// Where character `position` (from 1) of a text item stands in the file, given where the
// item's first character stands; a quoted item may hold line ends of its own.
FilePosition placeInItem(FilePosition start, std::string_view item, std::size_t position) {
    FilePosition place = start;
    // Steps over the position - 1 characters before the one asked for; position must be at least
    // 1, or the subtraction wraps around.
    const std::size_t stop = std::min(position - 1, item.size());
    for (std::size_t at = 0; at < stop; ++at) {
        const char c = item[at];
        // CR LF is one line end: the CR moves to the next line and the LF after it adds nothing.
        // In "AB\r\nCD", D is character 6; the loop passes five characters and arrives at column 2
        // of the next line.
        const bool endsLine = c == '\r' || (c == '\n' && (at == 0 || item[at - 1] != '\r'));
        if (endsLine) {
            ++place.line;
            place.column = 1;
        } else if (c != '\n') {
            ++place.column;
        }
    }
    // A position past the item's end goes on counting columns on its last line. For a one-line
    // item of 10 characters, position 13 gives the start column plus 12.
    if (position - 1 > item.size()) place.column += position - 1 - item.size();
    return place;
}

// One numeric field of a line or item, checked against the characters around it.
struct FieldInText {
    // Must not be cut down to the field: checkField looks at the characters on both sides of it.
    std::string_view text;   // the whole line or item the field is cut from
    FieldColumns columns;    // the field
    std::string_view label;  // "amplitude", "epoch", "time zone", ...
    bool emptyIsSuspect;     // an empty field is worth a warning
};

// Fills the StationCheck it is given, which must outlive it. The reader's callbacks come first,
// then one call of finish, which reads what they left in the members.
class CheckBuilder final : public StationReadObserver {
  public:
    explicit CheckBuilder(StationCheck& check) : check_(check) {}

    void stepFailed(const StationReadFailure& failure) override {
        // Held until the next callback, which knows the line or item the error belongs to.
        pendingErrors_.push_back(failure.number);
    }

    void headerItemRead(int itemNumber, FilePosition start, const std::string& item) override {
        // Taken at the start of the callback, so that nothing is left over to be blamed on the
        // next item.
        const auto errors = takeErrors();
        // Item numbers must be 1 to 3, the size of the arrays.
        const auto index = static_cast<std::size_t>(itemNumber - 1);
        itemStarts_[index] = start;
        itemFailed_[index] = !errors.empty();
        for (ErrorNumber error : errors) {
            // Column 0 is used where no single character is meant.
            warn(start.line, 0,
                 error == ErrorNumber::readPastEnd
                     ? formatText("the file ends before header item {} (error {})", itemNumber,
                                  error)
                     : formatText("header item {} is longer than {} bytes (error {}): it is "
                                  "read as empty",
                                  itemNumber, longestStationLine, error));
        }
        if (itemNumber == 1) {
            check_.headerLine1 = item;
            check_.headerLine1Start = start;
        } else if (itemNumber == 3) {
            check_.headerLine3 = item;
            check_.headerLine3Start = start;
        }
        // An item that ended at its line's end leaves the next one to begin on a later line. An
        // unquoted title "Seattle, WA" ends at the comma, so item 2 begins on item 1's line.
        // Failed items are left out, and the first test also keeps index - 1 in range.
        if (itemNumber > 1 && !itemFailed_[index] && !itemFailed_[index - 1] &&
            start.line == itemStarts_[index - 1].line) {
            warn(start.line, start.column,
                 formatText("header item {} begins on the line of item {} (a comma outside "
                            "quotes ends an item): every later line is read one line early",
                            itemNumber, itemNumber - 1));
        }
    }

    void headerLineRead(int itemNumber, std::size_t lineNumber, const std::string& line) override {
        const auto errors = takeErrors();
        // Number 4 is the units line; another number is worded as the line after it.
        const bool isUnitsLine = itemNumber == 4;
        const std::size_t lineNumberShown = lineNumber;
        // Set only when the line itself could not be had. A missing blank or a time zone out of
        // range leaves the text usable, so checkUnitsLine still runs on it.
        bool readFailed = false;
        for (ErrorNumber error : errors) {
            if (error == ErrorNumber::readPastEnd) {
                readFailed = true;
                warn(lineNumberShown, 0,
                     formatText("the file ends before the {} (error {})",
                                isUnitsLine ? "units line" : "line after the units line", error));
            } else if (error == ErrorNumber::lineTooLong) {
                readFailed = true;
                warn(lineNumberShown, 0,
                     formatText("the {} is longer than {} bytes (error {})",
                                isUnitsLine ? "units line" : "line after the units line",
                                longestStationLine, error));
            } else if (isUnitsLine && error == ErrorNumber::noBlank) {
                warn(lineNumberShown, 0,
                     formatText("the units line holds no blank (error {}): no units word, "
                                "the unit is FEET",
                                error));
            } else if (isUnitsLine && error == ErrorNumber::overflow) {
                warn(lineNumberShown, timeZoneColumns.first,
                     formatText("the time zone {} is beyond the range of numbers (error {}): "
                                "read as 0",
                                quotedText(fieldCharacters(line, timeZoneColumns.first,
                                                           timeZoneColumns.last)),
                                error));
            }
        }
        if (isUnitsLine) {
            // The same sign as between the header items: a units line on the line where item 3
            // began means that a comma ended item 3.
            if (!itemFailed_[2] && lineNumber == itemStarts_[2].line) {
                warn(lineNumber, 0,
                     "the units line is read from the rest of header item 3's line (a comma "
                     "outside quotes ends an item): every later line is read one line early");
            }
            // Set even when the read failed, because checkZoneAgainstLongitude places its warning
            // on this line.
            check_.unitsLine = lineNumber;
            unitsLineRead_ = !readFailed;
            unitsLine_ = readFailed ? std::string() : line;
        }
    }

    void constituentLineRead(std::size_t lineNumber, const std::string& line,
                             const std::string& name, double amplitude, double epochDegrees,
                             std::optional<int> stored) override {
        const auto errors = takeErrors();
        bool lineTooLong = false;
        for (ErrorNumber error : errors) {
            if (error == ErrorNumber::lineTooLong) lineTooLong = true;
        }
        if (lineTooLong) {
            // The reader cuts this line's fields from the line before, once more.
            warn(lineNumber, 0,
                 formatText("the line is longer than {} bytes (error {}): the reader takes "
                            "the line before again",
                            longestStationLine, ErrorNumber::lineTooLong));
        }
        if (!stored) {
            // The warning about the length already covers this line, so it is not listed as
            // unstored as well.
            if (lineTooLong) return;
            bool mistaken = false;
            // A near miss is both warned about and listed; a line of some other kind, such as a
            // blank one, is only listed. The warning copies the reason before the list takes it by
            // move.
            std::string reason = unstoredReason(line, name, mistaken);
            if (mistaken) warn(lineNumber, 1, "this line stores nothing: " + reason);
            listUnstored(lineNumber, std::move(reason));
            return;
        }
        // Returning here also keeps the line before, taken a second time, from being reported as
        // listed again.
        if (lineTooLong) return;  // its fields were checked on the line they stand on

        const auto index = static_cast<std::size_t>(*stored);
        if (const std::size_t earlier = firstLines_[index]; earlier != 0) {
            warn(lineNumber, 1,
                 formatText("{} is listed again (first on line {}): this line's values "
                            "replace those",
                            name, earlier));
        } else {
            firstLines_[index] = lineNumber;
        }
        // Overwritten on a repeat, so line and values belong to the last listing.
        storedLines_[index] = lineNumber;
        amplitudes_[index] = amplitude;
        epochs_[index] = epochDegrees;

        for (ErrorNumber error : errors) {
            if (error != ErrorNumber::overflow) continue;
            // Which field failed: the one whose text does not read.
            for (const auto& [columns, label] :
                 {std::pair{amplitudeColumns, "amplitude"}, std::pair{epochColumns, "epoch"}}) {
                // The error does not say which of the two fields it came from, so both are read
                // again.
                if (!readFieldNumber(fieldCharacters(line, columns.first, columns.last))) {
                    warn(lineNumber, columns.first,
                         formatText("the {} {} is beyond the range of numbers (error {}): "
                                    "read as 0",
                                    label,
                                    quotedText(fieldCharacters(line, columns.first, columns.last)),
                                    error));
                }
            }
        }
        checkField({line, amplitudeColumns, "amplitude", true}, lineNumber);
        checkField({line, epochColumns, "epoch", true}, lineNumber);
        if (amplitude < 0.0) {
            warn(lineNumber, amplitudeColumns.first,
                 formatText("{} has a negative amplitude, {}", name, shortestText(amplitude)));
        }
        // Both ends are accepted: 360 gives no warning, while -1 and 360.5 do.
        if (epochDegrees < 0.0 || epochDegrees > epochLimitDegrees) {
            warn(lineNumber, epochColumns.first,
                 formatText("the epoch of {}, {}, is outside 0 to 360 degrees", name,
                            shortestText(epochDegrees)));
        }
    }

    // After the reader: the header's fields, the longitude and the file's own warnings.
    void finish(const Station& station) {
        const StationHeader& header = station.header;
        check_.zone = header.zone;
        check_.unit = header.unit;
        const std::string_view unitsLine = unitsLine_;
        // After a failed read the units word is left unset, as it is when the line holds no blank;
        // the callback has already warned of either.
        if (unitsLineRead_) {
            const std::size_t blank = unitsLine.find(' ');
            if (blank != std::string_view::npos) check_.unitsWord = unitsLine.substr(0, blank);
        }
        check_.timeZoneText =
            fieldCharacters(unitsLine, timeZoneColumns.first, timeZoneColumns.last);
        // Slot 0 of the arrays is unused. The list comes out by constituent number, not in the
        // order of the file.
        for (int number = 1; number <= constituentCount; ++number) {
            const auto index = static_cast<std::size_t>(number);
            if (storedLines_[index] != 0) {
                check_.constituents.push_back(
                    {number, amplitudes_[index], epochs_[index], storedLines_[index]});
            }
        }
        // This must run before checkZoneAgainstLongitude, since it sets the longitude that check
        // reads. The checks must all be done before the sort, or their warnings would miss it.
        checkHeaderLine1(header);
        if (unitsLineRead_) checkUnitsLine();
        checkZoneAgainstLongitude();
        checkPrincipalConstituents();
        // In line order, keeping the order found among the warnings of one line; the
        // file's own (line 0) last.
        std::vector<std::pair<std::size_t, std::size_t>> order;  // line key, index
        order.reserve(check_.warnings.size());
        for (std::size_t index = 0; index < check_.warnings.size(); ++index) {
            const std::size_t line = check_.warnings[index].line;
            order.emplace_back(line == 0 ? SIZE_MAX : line, index);
        }
        std::ranges::sort(order);
        std::vector<StationWarning> sorted;
        sorted.reserve(order.size());
        // Each index stands in the order once, so no warning is moved from twice.
        for (const auto& [line, index] : order) sorted.push_back(std::move(check_.warnings[index]));
        check_.warnings = std::move(sorted);
    }

  private:
    // Empties the queue as it returns it, so an error is reported by one callback only.
    std::vector<ErrorNumber> takeErrors() { return std::exchange(pendingErrors_, {}); }

    void warn(std::size_t line, std::size_t column, std::string text) {
        // The limit applies in the order the warnings are found, before finish sorts them. Those
        // beyond it are counted, not kept.
        if (check_.warnings.size() >= checkListLimit) {
            ++check_.warningsNotListed;
            return;
        }
        check_.warnings.push_back({line, column, std::move(text)});
    }

    // The file's own warnings: kept whatever the number of line warnings before them.
    void warnAboutFile(std::size_t line, std::size_t column, std::string text) {
        // Can take the list past checkListLimit, but by five at most: one for the time zone and
        // one for each principal constituent.
        check_.warnings.push_back({line, column, std::move(text)});
    }

    void listUnstored(std::size_t line, std::string reason) {
        if (check_.unstoredLines.size() >= checkListLimit) {
            ++check_.unstoredLinesNotListed;
            return;
        }
        check_.unstoredLines.push_back({line, std::move(reason)});
    }

    // Why a line stored nothing; `mistaken` is set when the line looks like a constituent
    // line written a little wrong (a warning), rather than a line of something else.
    static std::string unstoredReason(std::string_view line, std::string_view name,
                                      bool& mistaken) {
        mistaken = false;
        if (line.empty()) return "blank line";
        const std::size_t tab = line.find('\t');
        const std::size_t blank = line.find(' ');
        // Tested before the missing blank, so that "M2\t1.5" is explained by its tab. With no
        // blank in the line, blank is npos and the comparison still holds. In "M2\t1.5 100" the
        // tab is at 2 and the blank at 6, so the text before the tab is "M2".
        if (tab != std::string_view::npos && tab < blank && tab > 0) {
            const std::string_view before = line.substr(0, tab);
            // Looked up as written and again in upper case, so "m2" before a tab is recognised
            // too.
            if (constituentNumber(before) || constituentNumber(asciiUpperCase(before))) {
                mistaken = true;
                return formatText("a tab after the name {}: only a blank ends a name",
                                  quotedText(before));
            }
        }
        if (blank == std::string_view::npos) {
            // With no blank the whole line is the candidate name: a line of just "M2" is a mistake
            // worth a warning, a line of one other word is not.
            mistaken = constituentNumber(asciiUpperCase(line)).has_value();
            return formatText("holds no blank to end a name (error {})", ErrorNumber::noBlank);
        }
        if (name.empty()) return "begins with a blank: no name";
        // Nothing was stored under the name as written, so a match in upper case points to the
        // case of its letters.
        if (constituentNumber(asciiUpperCase(name))) {
            mistaken = true;
            return formatText("lower-case name {}: names are matched exactly", quotedText(name));
        }
        return formatText("unknown name {}", quotedText(name));
    }

    // A numeric field: a number that runs over either edge, characters in the field that
    // the number does not take, and an empty field where one is expected.
    void checkField(const FieldInText& field, std::size_t lineNumber,
                    const FilePosition* itemStart = nullptr) {
        // Positions count from 1 within the text. For a field of a plain line that is already the
        // column; for a header item, which may begin mid-line or span lines, placeInItem works out
        // the place and lineNumber is not used.
        auto place = [&](std::size_t position) {
            if (itemStart == nullptr) return FilePosition{lineNumber, position};
            return placeInItem(*itemStart, field.text, position);
        };
        auto warnAt = [&](std::size_t position, std::string text) {
            const FilePosition at = place(position);
            warn(at.line, at.column, std::move(text));
        };
        const FieldColumns columns = field.columns;
        const std::string_view text = field.text;
        const std::string_view characters = fieldCharacters(text, columns.first, columns.last);
        // The value as a warning shows it; most fields give no warning, so it is only
        // read and written for one.
        const auto valueText = [characters] {
            // Falls back to 0, the value the other messages give for a field that does not read.
            const auto value = readFieldNumber(characters);
            return value ? shortestText(*value) : std::string("0");
        };
        // How many characters from the field's start the number takes; 0 when it does not start
        // with one.
        const std::size_t extent = fieldNumberExtent(characters);

        // A number continues over an edge when the characters on both sides of it touch
        // and the reader, given both, would take them as one number.
        if (extent > 0 && extent == characters.size() && text.size() > columns.last) {
            // The field and the character after it stand together in the text.
            const char outside = text[columns.last];
            // One character longer than the field; the size test above guarantees that it is
            // there. Since columns count from 1, index columns.last is the first character after
            // the field.
            const std::string_view joined(characters.data(), characters.size() + 1);
            // A field holding "1.23" with a "4" after it joins to "1.234", all of it one number,
            // so the digit was cut off. With an "x" after it, only four of the five characters are
            // taken and there is no warning.
            if (!isIgnoredByNumbers(outside) && fieldNumberExtent(joined) == joined.size()) {
                warnAt(columns.last + 1,
                       formatText("the {} runs on past character {}: the reader stops there "
                                  "and takes {}",
                                  field.label, columns.last, valueText()));
            }
        }
        // A field starting in column 1 has nothing before it, and a blank as its first character
        // already separates it from what stands there.
        if (columns.first >= 2 && !characters.empty() && !isIgnoredByNumbers(characters[0])) {
            // The character before the field and the field stand together in the text.
            const char outside = text[columns.first - 2];
            const std::string_view joined(characters.data() - 1, characters.size() + 1);
            // More than 1 means that a number starting outside reaches into the field: a "-"
            // before "5.1" gives 4, so a sign was lost. A letter before it gives 0, and a "3"
            // before an "N" gives 1, a number that ends outside.
            if (!isIgnoredByNumbers(outside) && fieldNumberExtent(joined) > 1) {
                warnAt(columns.first - 1,
                       formatText("the {} begins before character {}: the reader starts "
                                  "there and takes {}",
                                  field.label, columns.first, valueText()));
            }
        }
        // The first character after the number that is not a blank. In "12.5x" the number takes 4
        // characters and the x is at index 4, so the warning falls on columns.first + 4.
        const std::size_t rest = characters.find_first_not_of(" \t\r\n", extent);
        if (rest != std::string_view::npos) {
            warnAt(columns.first + rest,
                   extent == 0 ? formatText("the {} {} (characters {} to {}) is not a number: "
                                            "read as 0",
                                            field.label, quotedText(characters), columns.first,
                                            columns.last)
                               : formatText("the {} {} (characters {} to {}) holds more than "
                                            "a number: the reader takes {}",
                                            field.label, quotedText(characters), columns.first,
                                            columns.last, valueText()));
        } else if (extent == 0 && field.emptyIsSuspect) {
            // Reached only when the field is blank throughout; a typed 0 is a number and gives no
            // warning.
            warnAt(columns.first, formatText("the {} (characters {} to {}) is empty: read as 0",
                                             field.label, columns.first, columns.last));
        }
    }

    // Records the longitude's fields first, even for an item that failed, and then warns only
    // about an item that was read.
    void checkHeaderLine1(const StationHeader& header) {
        const std::string& item = check_.headerLine1;
        const FilePosition start = check_.headerLine1Start;
        LongitudeAsRead& longitude = check_.longitude;
        longitude.degreesText =
            fieldCharacters(item, longitudeDegreesColumns.first, longitudeDegreesColumns.last);
        longitude.minutesText =
            fieldCharacters(item, longitudeMinutesColumns.first, longitudeMinutesColumns.last);
        longitude.hemisphereText = fieldCharacters(item, hemisphereColumn, hemisphereColumn);
        longitude.degrees = readFieldNumber(longitude.degreesText).value_or(0.0);
        longitude.minutes = readFieldNumber(longitude.minutesText).value_or(0.0);
        // An exact capital E; anything else, an empty text included, counts as west here.
        longitude.east = longitude.hemisphereText == "E";

        // The longitude exactly as the reader took it for the reductions.
        if (header.longitude) longitude.read = *header.longitude;
        // A failed item has had its warning from headerItemRead; more about its fields would only
        // repeat that.
        if (itemFailed_[0]) return;

        // Bytes from the hemisphere column on cannot shift the longitude's columns, so they are
        // not looked at.
        const std::size_t printableLimit = std::min(item.size(), hemisphereColumn - 1);
        std::size_t unprintable = 0;
        std::size_t firstUnprintable = 0;
        for (std::size_t at = 0; at < printableLimit; ++at) {
            if (isPrintableAscii(item[at])) continue;
            // The old count is tested, so only the first such byte sets the position, counted from
            // 1.
            if (unprintable++ == 0) firstUnprintable = at + 1;
        }
        if (unprintable > 0) {
            const FilePosition at = placeInItem(start, item, firstUnprintable);
            warn(at.line, at.column,
                 formatText("header item 1 holds {} byte{} that {} not printable ASCII "
                            "before character {}: the longitude's columns are counted in "
                            "bytes, so the longitude stands {} later than it shows",
                            unprintable, unprintable == 1 ? "" : "s",
                            unprintable == 1 ? "is" : "are", hemisphereColumn,
                            unprintable == 1 ? "one byte" : "that many bytes"));
        }

        // Empty means blank throughout. Other text without a number, such as letters, is left for
        // checkField to report.
        const bool degreesEmpty =
            fieldNumberExtent(longitude.degreesText) == 0 &&
            longitude.degreesText.find_first_not_of(" \t\r\n") == std::string::npos;
        const bool minutesEmpty =
            fieldNumberExtent(longitude.minutesText) == 0 &&
            longitude.minutesText.find_first_not_of(" \t\r\n") == std::string::npos;
        // One warning for both fields, and only when both are empty: degrees without minutes raise
        // none. This is why the checkField calls below pass false for emptyIsSuspect.
        if (degreesEmpty && minutesEmpty) {
            const FilePosition at = placeInItem(start, item, longitudeDegreesColumns.first);
            warn(at.line, at.column,
                 formatText("header item 1 holds no longitude in characters {} to {} (it has "
                            "{} characters): read as 0",
                            longitudeDegreesColumns.first, longitudeMinutesColumns.last,
                            item.size()));
        }
        const std::size_t degreesLine = start.line;
        // Passing the item's start makes the warnings point to the right line and column when a
        // quoted item holds line ends.
        checkField({item, longitudeDegreesColumns, "longitude degrees (header item 1)", false},
                   degreesLine, &start);
        checkField({item, longitudeMinutesColumns, "longitude minutes (header item 1)", false},
                   degreesLine, &start);
        // Looks for an E one column too early, in its place but small, or one column too late. A
        // capital E in its place cannot turn up here, as the longitude would then be east.
        if (!longitude.east) {
            for (std::size_t column :
                 {hemisphereColumn - 1, hemisphereColumn, hemisphereColumn + 1}) {
                // The size test comes first and keeps the index within a short item.
                if (item.size() < column || asciiUpper(item[column - 1]) != 'E') continue;
                const FilePosition at = placeInItem(start, item, column);
                warn(at.line, at.column,
                     formatText("an {} stands in character {} of header item 1: only a "
                                "capital E in character {} means east, so the longitude is "
                                "read as west",
                                item[column - 1], column, hemisphereColumn));
                // One warning is enough, for the leftmost E found.
                break;
            }
        }
    }

    void checkUnitsLine() {
        const std::string& word = check_.unitsWord;
        // The exact word is excluded before the loose match. The comparison minds case, so the
        // right word in other letters is warned about.
        if (word != metricUnitsWord && looksMetric(word)) {
            warn(check_.unitsLine, 1,
                 formatText("the units word {} looks metric, but only \"{}\" gives metres: the "
                            "report says FEET",
                            quotedText(word), metricUnitsWord));
        }
        // No item start is given, so positions in the units line are columns.
        checkField({unitsLine_, timeZoneColumns, "time zone", true}, check_.unitsLine);
    }

    void checkZoneAgainstLongitude() {
        // Without a longitude there is nothing to compare the zone with.
        if (!check_.longitude.read) return;
        const double readDegrees = check_.longitude.read->westDegrees();
        const double zoneWestHours = check_.zone.westHours();
        // Across the date line the zone is compared with the longitude a turn away, as
        // the reductions take it (Nuku'alofa, 175.167 W in zone -13, is 11.68 - 24 h).
        const double nearDegrees = longitudeNearZoneMeridian(readDegrees, zoneWestHours);
        // For the station above, 175.167 becomes 175.167 - 360 = -184.833, or -12.32 h, and zone
        // -13 is 0.68 h from it: no warning. Without the turn the difference would be 24.68 h.
        const double difference = zoneWestHours - nearDegrees / degreesPerZoneHour;
        if (std::fabs(difference) > zoneFromLongitudeLimitHours) {
            // The message gives the longitude as read, so a turn taken in the comparison has to be
            // spelled out, or its hours would not add up.
            const char* acrossDateLine =
                nearDegrees < readDegrees   ? ", less 24 h across the date line"
                : nearDegrees > readDegrees ? ", plus 24 h across the date line"
                                            : "";
            warnAboutFile(
                check_.unitsLine, timeZoneColumns.first,
                formatText("the time zone {} h is {} h from the longitude's "
                           "{} h (longitude {} degrees west / 15{}); both are west "
                           "positive",
                           shortestText(zoneWestHours), fixedText(std::fabs(difference), 2),
                           fixedText(readDegrees / degreesPerZoneHour, 2),
                           shortestText(readDegrees), acrossDateLine));
        }
    }

    void checkPrincipalConstituents() {
        for (Constituent principal : principalConstituents) {
            // The enum's value serves as the constituent number, and so as the index into the name
            // table and the arrays here.
            const int number = static_cast<int>(principal);
            const std::string_view name = ConstituentNames[static_cast<std::size_t>(number)];
            const std::size_t line = storedLines_[static_cast<std::size_t>(number)];
            if (line == 0) {
                warnAboutFile(0, 0,
                              formatText("{} is not listed: the reductions need M2, S2, K1 "
                                         "and O1",
                                         name));
            } else if (amplitudes_[static_cast<std::size_t>(number)] == 0.0) {
                // The amplitude is that of the last listing, and so is the line: a good M2
                // followed by one of 0 is reported on the second line. An amplitude that was read
                // as 0 for being empty or out of range comes here too.
                warnAboutFile(line, amplitudeColumns.first,
                              formatText("{} has amplitude 0: the reductions need M2, S2, K1 "
                                         "and O1",
                                         name));
            }
        }
    }

    StationCheck& check_;
    std::vector<ErrorNumber> pendingErrors_;
    // The three header items, by item number - 1.
    std::array<FilePosition, 3> itemStarts_{};
    std::array<bool, 3> itemFailed_{};
    bool unitsLineRead_ = false;
    // A copy, because finish reads the line after the callback that delivered it has returned.
    std::string unitsLine_;
    // By constituent number: the line that stored it last, and the first line naming it;
    // 0 for none (lines count from 1).
    std::array<std::size_t, constituentCount + 1> storedLines_{};
    // Stays at the first listing when a name comes again; used to word the warning about repeats.
    std::array<std::size_t, constituentCount + 1> firstLines_{};
    // Meaningful only where storedLines_ is not 0, since 0 is a possible amplitude or epoch as
    // well.
    std::array<double, constituentCount + 1> amplitudes_{};
    std::array<double, constituentCount + 1> epochs_{};
};

}  // namespace

CheckedStationRead readAndCheckStation(StationFileReader& file) {
    CheckedStationRead both;
    // Writes straight into both.check, so both has to exist before the builder.
    CheckBuilder builder(both.check);
    both.read = readStationFrom(file, &builder);
    // Only after the read: finish needs the completed header and the notes of all callbacks.
    builder.finish(both.read.station);
    // An error that ended the read travels inside the check too, for callers that drop the
    // station.
    both.check.readError = both.read.readError;
    return both;
}

StationCheck checkStation(StationFileReader& file) {
    // For callers that want the findings alone; the station is read all the same and then dropped.
    return readAndCheckStation(file).check;
}

std::expected<StationCheck, ErrorNumber> checkStationFile(const std::string& path,
                                                          FileSystem& files) {
    auto file = StationFileReader::open(path, files);
    // Only a failure to open is returned as an error. Trouble later in the read comes back within
    // the check, as warnings or its readError.
    if (!file) return std::unexpected(file.error());
    return checkStation(*file);
}

}  // namespace estuvane

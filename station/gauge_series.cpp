/*
 * Reads a record of gauge heights from comma-separated text into matching lists of UTC times and
 * heights, with their unit and sample interval. readGaugeSeries takes one line at a time: the
 * first that is neither blank nor a comment must be a heading, and each later one is split by
 * fieldsOf, its time read by isoTime and shifted to UTC. Rows without a height stay in the row
 * list, so checkedStep sees their times, but are left out of the series. The first fault ends the
 * reading and carries its line number, or 0 when it concerns the input as a whole.
 */
#include "station/gauge_series.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/ascii_case.h"
#include "base/message_text.h"
#include "base/printable_text.h"

namespace estuvane {

namespace {

constexpr double minutesPerHour = 60.0;
constexpr double shortestStepMinutes = 1.0;
constexpr double longestStepMinutes = 60.0;
// Two times of a regular record are whole intervals apart within a second.
constexpr double stepToleranceMinutes = 1.0 / 60.0;
// In bytes; keeps a message short when a line holds a very long field.
constexpr std::size_t longestShownField = 40;

// Strips blanks, tabs and the CR of a CR LF line end, then an enclosing pair of quotes and, by
// recursion, whatever blanks or quotes lie inside. A lone quote is left alone, because a pair
// needs two characters. The result is a view into the caller's text and lives no longer than it.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    text = text.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = trimmed(text.substr(1, text.size() - 2));
    }
    return text;
}

std::string shown(std::string_view field) {
    // Cut before escaping, so the limit counts bytes of the input and the escaped text may be
    // longer.
    std::string text = printableText(field.substr(0, longestShownField), Unprintable::hexEscape);
    if (field.size() > longestShownField) text += "...";
    return "\"" + text + "\"";
}

// The first two fields of a row, split at commas.
struct Fields {
    std::string_view time;
    std::string_view height;
    // False when the line has no comma. "2010-01-01T00:00Z," has a height that is empty, which
    // counts as missing and not as a fault.
    bool hasHeight = false;
};
Fields fieldsOf(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return Fields{trimmed(line), {}, false};
    std::string_view rest = line.substr(comma + 1);
    const std::size_t next = rest.find(',');
    // Further columns, such as quality flags, are ignored.
    if (next != std::string_view::npos) rest = rest.substr(0, next);
    return Fields{trimmed(line.substr(0, comma)), trimmed(rest), true};
}

// Digits exactly `count` long from `at`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = text[at + k];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Moves only after every digit was accepted, so a failed call leaves the position where it
    // was.
    at += count;
    return value;
}

// Advances only on a match, which lets isoTime try 'T', ' ' and 't' in turn at the same position.
bool expect(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

struct ReadTime {
    UtcHours asIfUtc;                   // the clock's reading taken as UTC
    // Empty is not the same as 0: without a written offset the caller must supply one, while 'Z'
    // gives 0.
    std::optional<double> offsetHours;  // east of UTC, when written
};

// YYYY-MM-DD[T ]hh:mm[:ss[.fff]][Z|+hh[:mm]|-hh[mm]], a real date of 1900..2100.
std::optional<ReadTime> isoTime(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-')) return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !expect(text, at, '-')) return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || !(expect(text, at, 'T') || expect(text, at, ' ') || expect(text, at, 't'))) {
        return std::nullopt;
    }
    const auto hour = digits(text, at, 2);
    if (!hour || !expect(text, at, ':')) return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute) return std::nullopt;
    double seconds = 0.0;
    if (expect(text, at, ':')) {
        const auto whole = digits(text, at, 2);
        if (!whole) return std::nullopt;
        seconds = *whole;
        if (expect(text, at, '.')) {
            double place = 0.1;
            const std::size_t start = at;
            // One digit a turn, at most the text's length.
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                seconds += place * (text[at] - '0');
                place /= 10.0;
                ++at;
            }
            // A decimal point must be followed by at least one digit.
            if (at == start) return std::nullopt;
        }
    }
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // The digit reader accepts any two digits, so the ranges are checked here: date.ok() refuses
    // 2010-02-30, and a leap second written as 60 is refused too.
    if (!date.ok() || *year < 1900 || *year > 2100 || *hour > 23 || *minute > 59 ||
        seconds >= 60.0) {
        return std::nullopt;
    }
    ReadTime read;
    read.asIfUtc =
        utcHoursOf(*year, *month, *day, *hour + *minute / minutesPerHour + seconds / 3600.0);
    if (at == text.size()) return read;
    if (text[at] == 'Z' || text[at] == 'z') {
        read.offsetHours = 0.0;
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        const double sign = text[at] == '-' ? -1.0 : 1.0;
        ++at;
        const auto offsetHour = digits(text, at, 2);
        if (!offsetHour) return std::nullopt;
        int offsetMinute = 0;
        if (at < text.size()) {
            // The colon is optional and the result is ignored on purpose, so +05:30 and +0530 read
            // alike. Once anything follows the hour, though, two digits of minutes are required.
            expect(text, at, ':');
            const auto m = digits(text, at, 2);
            if (!m) return std::nullopt;
            offsetMinute = *m;
        }
        if (*offsetHour > 14 || offsetMinute > 59) return std::nullopt;
        // The sign applies to hours and minutes together: -10:30 gives -10.5.
        read.offsetHours = sign * (*offsetHour + offsetMinute / minutesPerHour);
    }
    // Anything left after the offset makes the whole field no time.
    if (at != text.size()) return std::nullopt;
    return read;
}

// The unit a heading names: none, one, or a fault (another unit, or both).
std::expected<std::optional<HeightUnit>, std::string> headingUnit(std::string_view heading) {
    std::optional<HeightUnit> unit;
    const std::string lower = asciiLowerCase(heading);
    std::size_t at = 0;
    // One word a turn, at most the heading's length.
    while (at < lower.size()) {
        const auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
        // Everything but a letter separates words, the underscore and digits too, so "height_m"
        // gives "height" and "m".
        if (!isLetter(lower[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < lower.size() && isLetter(lower[end])) ++end;
        const std::string_view word = std::string_view(lower).substr(at, end - at);
        at = end;
        const std::optional<HeightUnit> named = heightUnitNamed(word);
        if (!named && (word == "mm" || word == "cm" || word == "in" || word == "inches")) {
            return std::unexpected(
                formatText("the heading gives the heights in {}: only feet "
                           "and metres are taken",
                           word));
        }
        // Naming the same unit twice is accepted; only two different units clash.
        if (named && unit && *named != *unit) {
            return std::unexpected(std::string("the heading names both feet and metres"));
        }
        if (named) unit = named;
    }
    // Empty when no word named a unit; the caller then falls back on the option.
    return unit;
}

std::string_view unitName(HeightUnit unit) {
    return unit == HeightUnit::feet ? "feet" : "metres";
}

// Marks a gap in the record, in any letter case. Such a row keeps its time and is counted as
// missing, where other unreadable text is a fault.
bool missingHeight(std::string_view field) {
    const std::string lower = asciiLowerCase(field);
    return lower.empty() || lower == "nan" || lower == "na";
}

// 16 bytes a row: 19 years of 6-minute rows are 27 megabytes.
struct Row {
    UtcHours time;
    std::uint32_t line = 0;
    // The height itself goes to series.heights, and this flag tells which rows have an entry
    // there.
    bool present = false;
};

std::unexpected<InputError> fault(std::size_t line, std::string message) {
    return std::unexpected(InputError{line, std::move(message)});
}

// Every interval a whole number of the shortest, which lies in 1..60 minutes.
std::expected<double, InputError> checkedStep(const std::vector<Row>& rows) {
    // Stays 0 with fewer than two rows, which the range check below then refuses. The caller has
    // already made sure of two rows and of ascending times, so every step is positive.
    double shortest = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double step = (rows[i].time - rows[i - 1].time) * minutesPerHour;
        if (i == 1 || step < shortest) shortest = step;
    }
    // The limits get the same one-second slack as the steps. Passing this check also keeps the
    // division below from dividing by zero.
    if (shortest < shortestStepMinutes - stepToleranceMinutes ||
        shortest > longestStepMinutes + stepToleranceMinutes) {
        return fault(0, formatText("the sample interval is {} minutes: 1 to 60 are taken",
                                   std::round(shortest * 1000.0) / 1000.0));
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double step = (rows[i].time - rows[i - 1].time) * minutesPerHour;
        // Gaps are allowed when whole steps fit: times at 0, 6 and 18 minutes have a shortest step
        // of 6, and 12 is two of them. At 0, 6 and 15 the step of 9 rounds to two steps, 12, and
        // is 3 minutes off, so it is refused.
        const double whole = std::round(step / shortest);
        if (std::fabs(step - whole * shortest) > stepToleranceMinutes) {
            return fault(rows[i].line,
                         formatText("the sample interval changes: {} minutes after the "
                                    "previous time, not a whole number of {} minutes",
                                    std::round(step * 1000.0) / 1000.0,
                                    std::round(shortest * 1000.0) / 1000.0));
        }
    }
    return shortest;
}

}  // namespace

std::expected<GaugeSeries, InputError> readGaugeSeries(std::string_view text,
                                                       const SeriesOptions& options) {
    // Checked first, so that the memory reserved below is bounded by the limit.
    if (text.size() > longestSeriesInput) {
        return fault(0, formatText("longer than {} bytes", longestSeriesInput));
    }
    // Rows at most as many as lines; the lines counted first so that nothing grows twice.
    const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
    std::vector<Row> rows;
    rows.reserve(lines);
    GaugeSeries series;
    series.heights.reserve(lines);
    std::optional<HeightUnit> unit;
    bool headed = false;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    // One line a turn, at most the text's length.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // After a last line without a line end this passes the text's size, which ends the loop.
        at = end + 1;
        ++lineNumber;
        const std::string_view content = trimmed(line);
        // Skipped lines have already been counted, so the numbers in messages match the lines of
        // the file.
        if (content.empty() || content.front() == '#') continue;
        const Fields fields = fieldsOf(line);
        if (!headed) {
            headed = true;
            // A first row that starts with a time is data. Taking it for a heading would silently
            // lose one sample.
            if (isoTime(fields.time)) {
                return fault(lineNumber,
                             "the first row is a time: a heading row (time,height_m) must "
                             "come first");
            }
            if (!fields.hasHeight) return fault(lineNumber, "the heading has no second column");
            const auto named = headingUnit(fields.height);
            if (!named) return fault(lineNumber, named.error());
            unit = *named;
            continue;
        }
        const auto time = isoTime(fields.time);
        if (!time) {
            return fault(lineNumber, formatText("{} is not an ISO 8601 time of 1900 to 2100 "
                                                "(2010-01-01T00:00+00:00)",
                                                shown(fields.time)));
        }
        if (!time->offsetHours && !options.utcOffsetHours) {
            return fault(lineNumber,
                         "the time has no offset from UTC: give --time-zone (utc, or the "
                         "offset of the times, as -10:00)");
        }
        // An offset written in the row wins over the option, which serves only rows without one.
        const double offset = time->offsetHours ? *time->offsetHours : *options.utcOffsetHours;
        // The offset is east of UTC, so it is subtracted: 00:00 with -10:00 becomes 10:00 UTC.
        Row row{time->asIfUtc - offset, static_cast<std::uint32_t>(lineNumber), false};
        // Compared in UTC, so rows with different offsets are ordered by their true instants. Rows
        // without a height take part as well.
        if (!rows.empty() && row.time <= rows.back().time) {
            return fault(lineNumber, row.time == rows.back().time
                                         ? formatText("the time {} is repeated from line {}",
                                                      shown(fields.time), rows.back().line)
                                         : formatText("the time {} is before that of line {}: "
                                                      "times must ascend",
                                                      shown(fields.time), rows.back().line));
        }
        if (!fields.hasHeight) return fault(lineNumber, "the row has no height");
        if (!missingHeight(fields.height)) {
            double height = 0.0;
            const char* first = fields.height.data();
            const char* last = first + fields.height.size();
            const auto [ptr, ec] = std::from_chars(first, last, height);
            // from_chars stops at the first character it can't use, so "1.2ft" is caught by ptr !=
            // last. It also accepts "inf", which is why finiteness is tested.
            if (ec != std::errc{} || ptr != last || !std::isfinite(height) ||
                std::fabs(height) > 1e6) {
                return fault(lineNumber,
                             formatText("the height {} is not a number", shown(fields.height)));
            }
            row.present = true;
            series.heights.push_back(height);
        }
        rows.push_back(row);
    }
    if (!headed) return fault(0, "no heading and no heights");
    if (options.unit && unit && *options.unit != *unit) {
        return fault(0, formatText("the heading gives the heights in {}, but --units says {}",
                                   unitName(*unit), unitName(*options.unit)));
    }
    // If both are given they agree by now, so this only fills in a unit the heading left out.
    if (options.unit) unit = options.unit;
    if (!unit) {
        return fault(0,
                     "the heading does not say the unit (height_m, \"Height (ft)\"): give "
                     "--units feet or --units metres");
    }
    series.unit = *unit;
    series.times.reserve(series.heights.size());
    // Takes the times of the rows with a height, in the order the heights were added, so times[i]
    // belongs to heights[i].
    for (const Row& row : rows) {
        if (row.present) series.times.push_back(row.time);
    }
    series.missingCount = rows.size() - series.heights.size();
    // Two heights mean at least two rows, which checkedStep needs.
    if (series.times.size() < 2) return fault(0, "fewer than two heights");
    // Judged over all rows: with 00:00, 00:06 without a height and 00:12, the step is 6 minutes
    // and not 12.
    const auto step = checkedStep(rows);
    if (!step) return std::unexpected(step.error());
    series.stepMinutes = *step;
    return series;
}

}  // namespace estuvane

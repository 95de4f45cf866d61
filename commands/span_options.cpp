#include "commands/span_options.h"

#include <cmath>

#include "base/message_text.h"
#include "base/printable_text.h"
#include "predict/tide_prediction.h"

namespace estuvane {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int digitsValue(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::expected<std::chrono::sys_days, SpanError> parseIsoDate(std::string_view text) {
    constexpr std::string_view pattern = "dddd-dd-dd";
    if (text.size() != pattern.size()) return std::unexpected(SpanError::notADate);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool wanted = pattern[i] == 'd' ? isDigit(text[i]) : text[i] == pattern[i];
        if (!wanted) return std::unexpected(SpanError::notADate);
    }
    const std::chrono::year_month_day date{
        std::chrono::year{digitsValue(text.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(digitsValue(text.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(digitsValue(text.substr(8, 2)))}};
    if (!date.ok()) return std::unexpected(SpanError::notADate);
    if (date < firstPredictedDay || date > lastPredictedDay) {
        return std::unexpected(SpanError::dateOutOfRange);
    }
    return std::chrono::sys_days{date};
}

std::expected<TideSpan, SpanError> makeTideSpan(const std::optional<std::string>& fromText,
                                                int days, double timeZoneHours,
                                                std::chrono::system_clock::time_point now) {
    if (!std::isfinite(timeZoneHours) || std::fabs(timeZoneHours) > widestTimeZoneHours) {
        return std::unexpected(SpanError::zoneOutOfRange);
    }
    std::chrono::sys_days firstDay{};
    if (fromText) {
        const auto parsed = parseIsoDate(*fromText);
        if (!parsed) return std::unexpected(parsed.error());
        firstDay = *parsed;
    } else {
        // Zone time is UTC less the zone's hours (west positive).
        const auto zoneNow = std::chrono::floor<std::chrono::seconds>(now) -
                             std::chrono::seconds{std::lround(timeZoneHours * 3600.0)};
        const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(zoneNow)};
        firstDay = std::chrono::sys_days{today.year() / today.month() / std::chrono::day{1}};
        if (firstDay < std::chrono::sys_days{firstPredictedDay} ||
            firstDay > std::chrono::sys_days{lastPredictedDay}) {
            return std::unexpected(SpanError::dateOutOfRange);
        }
    }
    if (days < fewestSpanDays || days > mostSpanDays) {
        return std::unexpected(SpanError::daysOutOfRange);
    }
    if (firstDay + std::chrono::days{days - 1} > std::chrono::sys_days{lastPredictedDay}) {
        return std::unexpected(SpanError::spanPastEnd);
    }
    const TideSpan span{firstDay, days, timeZoneHours};
    // A zone east of Greenwich begins 1900 before UTC does, one west of it ends 2100 after.
    if (spanStart(span) < utcHoursOf(firstPredictedYear, 1, 1)) {
        return std::unexpected(SpanError::spanBeforeStart);
    }
    if (spanEnd(span) > utcHoursOf(lastPredictedYear + 1, 1, 1)) {
        return std::unexpected(SpanError::spanPastEnd);
    }
    return span;
}

std::string describeSpanError(SpanError error, const std::optional<std::string>& fromText, int days,
                              double timeZoneHours) {
    std::string from = "this month";
    if (fromText) {
        from = "\"";
        from.append(printableText(*fromText, Unprintable::questionMark)).push_back('"');
    }
    switch (error) {
        case SpanError::notADate:
            return "--from " + from + " is not a date written YYYY-MM-DD";
        case SpanError::dateOutOfRange:
            return "--from " + from + " is outside the predicted years 1900-01-01 to 2100-12-31";
        case SpanError::daysOutOfRange:
            return "--days " + std::to_string(days) + " is outside 1 to 400 days";
        case SpanError::spanPastEnd:
            return std::to_string(days) + " days from " + from + " in zone time " +
                   zoneOffsetName(timeZoneHours) +
                   " end after 2100-12-31 24:00 UTC, the end of the predicted years";
        case SpanError::spanBeforeStart:
            return std::to_string(days) + " days from " + from + " in zone time " +
                   zoneOffsetName(timeZoneHours) +
                   " begin before 1900-01-01 00:00 UTC, the start of the predicted years";
        case SpanError::zoneOutOfRange:
            return "the station's time zone " + shortestText(timeZoneHours) +
                   " hours is not within 24 hours of UTC";
    }
    return "the span cannot be predicted";
}

}  // namespace estuvane

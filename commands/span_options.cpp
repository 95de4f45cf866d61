/*
 * Turns the date options into a TideSpan of whole days in a zone, or into a SpanError that
 * describeSpanError words as one line. makeTideSpan settles the first day, then the number of
 * days, then the calendar limit, and last the UTC limits; the first check that fails decides the
 * error. parseIsoDate serves both --from and --to. makeTideSpan does not call checkStationZone, so
 * a caller has to check a station's zone itself.
 */
#include "commands/span_options.h"

#include <cmath>

#include "base/message_text.h"
#include "base/printable_text.h"
#include "predict/tide_prediction.h"

namespace estuvane {

namespace {

// Compares characters directly, so the locale has no say and a negative char is simply not a
// digit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// 1900-01-01 00:00 UTC, where UtcHours count from.
const std::chrono::sys_days timeOrigin{std::chrono::year{1900} / 1 / 1};

// The civil date in the zone of the instant.
std::chrono::year_month_day dayOfZone(UtcHours instant, const TideZone& zone) {
    const CivilMinute minute = zoneMinuteOf(instant, zone);
    return std::chrono::year{minute.year} /
           std::chrono::month{static_cast<unsigned>(minute.month)} /
           std::chrono::day{static_cast<unsigned>(minute.day)};
}

// Expects digits only, checked by the caller. With at most four of them the int cannot overflow:
// "2026" goes 2, 20, 202, 2026.
int digitsValue(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::expected<std::chrono::sys_days, SpanError> parseIsoDate(std::string_view text) {
    constexpr std::string_view pattern = "dddd-dd-dd";
    // The length comes first because the loop and the substr calls below index by the pattern's
    // positions.
    if (text.size() != pattern.size()) return std::unexpected(SpanError::notADate);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool wanted = pattern[i] == 'd' ? isDigit(text[i]) : text[i] == pattern[i];
        if (!wanted) return std::unexpected(SpanError::notADate);
    }
    const std::chrono::year_month_day date{
        std::chrono::year{digitsValue(text.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(digitsValue(text.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(digitsValue(text.substr(8, 2)))}};
    // Must come before the conversion to sys_days, which would turn 2026-04-31 into 1 May without
    // complaint.
    if (!date.ok()) return std::unexpected(SpanError::notADate);
    if (date < firstPredictedDay || date > lastPredictedDay) {
        return std::unexpected(SpanError::dateOutOfRange);
    }
    return std::chrono::sys_days{date};
}

std::expected<TideSpan, SpanError> makeTideSpan(const SpanRequest& request, const TideZone& zone,
                                                std::chrono::system_clock::time_point now) {
    std::chrono::sys_days firstDay{};
    if (request.from) {
        const auto parsed = parseIsoDate(*request.from);
        if (!parsed) return std::unexpected(parsed.error());
        firstDay = *parsed;
    } else {
        // floor rounds to the earlier minute even for times before 1970. The system clock's epoch,
        // for example, lies 25,567 days after the origin and gives 613,608.0 hours.
        const std::chrono::minutes sinceOrigin =
            std::chrono::floor<std::chrono::minutes>(now) - timeOrigin;
        const UtcHours nowHours =
            UtcHours::fromHoursSince1900(static_cast<double>(sinceOrigin.count()) / 60.0);
        firstDay = std::chrono::sys_days{dayOfZone(nowHours, zone)};
        // The clock can also lie outside the predicted years; the message then says "today" in
        // place of a date.
        if (firstDay < std::chrono::sys_days{firstPredictedDay} ||
            firstDay > std::chrono::sys_days{lastPredictedDay}) {
            return std::unexpected(SpanError::dateOutOfRange);
        }
    }
    int days = request.days.value_or(defaultSpanDays);
    if (request.to) {
        // Tests the option itself, since days already holds the default by now.
        if (request.days) return std::unexpected(SpanError::toWithDays);
        const auto last = parseIsoDate(*request.to);
        if (!last) {
            // parseIsoDate speaks of --from, so its two errors are changed to those that name
            // --to.
            return std::unexpected(last.error() == SpanError::notADate ? SpanError::toNotADate
                                                                       : SpanError::toOutOfRange);
        }
        if (*last < firstDay) return std::unexpected(SpanError::toBeforeFrom);
        // Both ends count: 1 to 31 December is 30 days apart and gives 31. The limit is checked
        // before the cast to int.
        const auto count = (*last - firstDay).count() + 1;
        if (count > mostSpanDays) return std::unexpected(SpanError::daysOutOfRange);
        days = static_cast<int>(count);
    }
    // Only --days can fail here; the default and a count from --to are already within 1 to 400.
    if (days < fewestSpanDays || days > mostSpanDays) {
        return std::unexpected(SpanError::daysOutOfRange);
    }
    // The last day is days - 1 after the first: 30 days from 2100-12-02 end on 12-31 and pass,
    // from 12-03 they do not.
    if (firstDay + std::chrono::days{days - 1} > std::chrono::sys_days{lastPredictedDay}) {
        return std::unexpected(SpanError::spanPastEnd);
    }
    TideSpan span{firstDay, days, zone};
    // A zone east of Greenwich begins 1900 before UTC does, one west of it ends 2100 after.
    if (spanStart(span) < utcHoursOf(firstPredictedYear, 1, 1)) {
        return std::unexpected(SpanError::spanBeforeStart);
    }
    // An end exactly at 2101-01-01 00:00 UTC passes. The day 2100-12-31 at UTC-8 ends eight hours
    // later and is refused.
    if (spanEnd(span) > utcHoursOf(lastPredictedYear + 1, 1, 1)) {
        return std::unexpected(SpanError::spanPastEnd);
    }
    return span;
}

std::expected<void, SpanError> checkStationZone(double timeZoneHours) {
    // NaN needs the isfinite test, because its comparison with the limit is false. Exactly 24
    // hours is accepted on either side.
    if (!std::isfinite(timeZoneHours) || std::fabs(timeZoneHours) > widestTimeZoneHours) {
        return std::unexpected(SpanError::zoneOutOfRange);
    }
    return {};
}

std::string describeSpanError(SpanError error, const SpanRequest& request,
                              std::string_view zoneName, double stationZoneHours) {
    // Control characters in what the user typed become question marks, so they do not reach the
    // terminal.
    const auto quoted = [](const std::string& text) {
        std::string shown = "\"";
        shown.append(printableText(text, Unprintable::questionMark)).push_back('"');
        return shown;
    };
    const std::string from = request.from ? quoted(*request.from) : std::string("today");
    const std::string to = request.to ? quoted(*request.to) : std::string();
    const std::string days =
        request.to ? "the days" : std::to_string(request.days.value_or(defaultSpanDays)) + " days";
    switch (error) {
        case SpanError::notADate:
            return "--from " + from + " is not a date written YYYY-MM-DD";
        case SpanError::dateOutOfRange:
            return "--from " + from + " is outside the predicted years 1900-01-01 to 2100-12-31";
        case SpanError::toNotADate:
            return "--to " + to + " is not a date written YYYY-MM-DD";
        case SpanError::toOutOfRange:
            return "--to " + to + " is outside the predicted years 1900-01-01 to 2100-12-31";
        case SpanError::toBeforeFrom:
            return "--to " + to + " is before the first day " + from;
        case SpanError::toWithDays:
            return "--to and --days both give the span's end: give one";
        case SpanError::daysOutOfRange:
            // A --to before the first day has its own error, so with --to the count can only be
            // too large.
            if (request.to) return "--from " + from + " to --to " + to + " is more than 400 days";
            return "--days " + std::to_string(request.days.value_or(defaultSpanDays)) +
                   " is outside 1 to 400 days";
        case SpanError::spanPastEnd:
            return days + " from " + from + " in " + std::string(zoneName) +
                   " end after 2100-12-31 24:00 UTC, the end of the predicted years";
        case SpanError::spanBeforeStart:
            return days + " from " + from + " in " + std::string(zoneName) +
                   " begin before 1900-01-01 00:00 UTC, the start of the predicted years";
        case SpanError::zoneOutOfRange:
            return "the station's time zone " + shortestText(stationZoneHours) +
                   " hours is not within 24 hours of UTC";
    }
    // Each enumerator returns above; this line serves only a value outside the enumeration.
    return "the span cannot be predicted";
}

}  // namespace estuvane

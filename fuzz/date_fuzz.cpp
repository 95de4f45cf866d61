// Arbitrary bytes as the --from and --to dates of a tide span, with a few day counts and
// zones, and as a --time-zone name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/time_zone.h"
#include "commands/span_options.h"
#include "fuzz/fuzz_support.h"

namespace {

// Space (0x20) up to tilde (0x7e) pass, so a line break, a tab, DEL or any byte of a UTF-8
// sequence aborts. The cast matters where char is signed: byte 0xC3 would otherwise compare as a
// negative number. An empty message passes, since the loop has nothing to look at.
void requirePrintable(const std::string& message) {
    for (char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        estuvane::fuzz::require(byte >= 0x20 && byte < 0x7f, "the message prints on one line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto date = parseIsoDate(text);
    if (date) {
        // Holds the parser to one spelling per date: text that names a real day in any other form
        // than isoDate writes must be refused, not normalised.
        fuzz::require(isoDate(*date) == text, "a date read back is the text it was read from");
        fuzz::require(*date >= std::chrono::sys_days{firstPredictedDay} &&
                          *date <= std::chrono::sys_days{lastPredictedDay},
                      "a date read is within the predicted years");
    }
    // A zone name: found or not, never a fault; a zone found gives offsets within a day
    // and days that begin in order.
    if (const std::optional<TideZone> named = TideZone::named(text)) {
        const UtcHours instant = utcHoursOf(2026, 3, 8, 10.0);
        fuzz::require(std::abs(named->offsetAt(instant).westHours()) <= 24.0,
                      "an offset within a day");
        // Clocks in much of the United States go forward on this date, so in such a zone the day
        // lasts 23 hours; its start must still come before the next day's.
        const std::chrono::sys_days day{std::chrono::year{2026} / 3 / 8};
        fuzz::require(named->dayStart(day) < named->dayStart(day + std::chrono::days{1}),
                      "a day begins before the next");
    }
    constexpr std::array<int, 5> dayCounts{0, 1, 30, 400, 401};
    const std::array<std::optional<TideZone>, 4> zones{
        TideZone::fixed(ZoneOffset::fromWestHours(8.0)),
        TideZone::fixed(ZoneOffset::fromWestHours(-9.5)),
        TideZone::fixed(ZoneOffset::fromWestHours(0.0)), TideZone::named("America/Santiago")};
    for (const std::optional<TideZone>& zone : zones) {
        // An empty entry means the lookup of the named zone failed. It aborts here, so a system
        // without that zone fails on its first input instead of skipping the zone.
        if (!zone) {
            fuzz::require(false, "the system's database holds America/Santiago");
            continue;
        }
        const TideZone& shown = *zone;
        for (int days : dayCounts) {
            const SpanRequest request{text, std::nullopt, days};
            const auto span = makeTideSpan(request, shown, {});
            // The expected answer, worked out apart from makeTideSpan; has_value() must stay first
            // because the later terms dereference date. The limits are UTC instants, so the zone
            // decides at the edges: 1900-01-01 begins at 08:00 UTC that day in the zone 8 hours
            // west and is allowed, but 9.5 hours east it begins at 14:30 UTC on 31 December 1899
            // and is refused.
            const bool allowed =
                date.has_value() && days >= fewestSpanDays && days <= mostSpanDays &&
                shown.dayStart(*date) >= utcHoursOf(1900, 1, 1) &&
                shown.dayStart(*date + std::chrono::days{days}) <= utcHoursOf(2101, 1, 1);
            fuzz::require(span.has_value() == allowed,
                          "a span exists exactly when its date, days and UTC years are allowed");
            if (!span) requirePrintable(describeSpanError(span.error(), request, "zone time UTC"));
        }
        // The text as the last day, from a fixed first day.
        const SpanRequest until{"2026-01-01", text, std::nullopt};
        const auto span = makeTideSpan(until, shown, {});
        if (span) {
            // Both ends count, hence the 1: until 2026-01-03 is 2 days after the first day and
            // makes a span of 3.
            fuzz::require(date.has_value() && span->days == (*date - span->firstDay).count() + 1,
                          "--to is the span's last day");
        } else {
            requirePrintable(describeSpanError(span.error(), until, "zone time UTC"));
        }
    }
    return 0;
}

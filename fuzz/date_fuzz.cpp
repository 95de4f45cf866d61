// Arbitrary bytes as the --from date of a tide span, with a few day counts and zones.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/span_options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto date = parseIsoDate(text);
    if (date) {
        fuzz::require(isoDate(*date) == text, "a date read back is the text it was read from");
        fuzz::require(*date >= std::chrono::sys_days{firstPredictedDay} &&
                          *date <= std::chrono::sys_days{lastPredictedDay},
                      "a date read is within the predicted years");
    }
    constexpr std::array<int, 5> dayCounts{0, 1, 30, 400, 401};
    constexpr std::array<double, 3> zones{8.0, -9.5, 0.0};
    for (int days : dayCounts) {
        for (double zone : zones) {
            const auto span = makeTideSpan(text, days, zone, {});
            const bool allowed = date.has_value() && days >= fewestSpanDays &&
                                 days <= mostSpanDays &&
                                 spanStart({*date, days, zone}) >= utcHoursOf(1900, 1, 1) &&
                                 spanEnd({*date, days, zone}) <= utcHoursOf(2101, 1, 1);
            fuzz::require(span.has_value() == allowed,
                          "a span exists exactly when its date, days and UTC years are allowed");
            if (!span) {
                const std::string message = describeSpanError(span.error(), text, days, zone);
                for (char c : message) {
                    const auto byte = static_cast<unsigned char>(c);
                    fuzz::require(byte >= 0x20 && byte < 0x7f, "the message prints on one line");
                }
            }
        }
    }
    return 0;
}

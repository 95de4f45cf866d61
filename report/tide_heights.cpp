/*
 * Streams the predicted heights of one or more forecasts as text, CSV or JSON, one row per step.
 * The number of steps follows from the span; the heights are then predicted block by block,
 * shifted to the datum, put in the forecast's frame and written before the next block is
 * predicted, so no more than one block is held at a time. A prediction that fails ends the run at
 * once, and the rows already written stay in the stream.
 */
#include "report/tide_heights.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/message_text.h"
#include "report/height_unit_text.h"

namespace estuvane {

namespace {

constexpr double minutesPerHour = 60.0;
// Heights are predicted and written this many at a time: a day at a one-minute step.
constexpr std::size_t heightsPerChunk = 1440;

std::string jsonString(const std::string& text) {
    return nlohmann::json(text).dump();
}

}  // namespace

std::expected<void, ErrorNumber> writeTideHeights(std::ostream& out,
                                                  std::span<const TideForecast> forecasts,
                                                  int stepMinutes, HeightsFormat format) {
    // The step must be at least one minute, since the count below divides by stepHours.
    const double stepHours = stepMinutes / minutesPerHour;
    if (format == HeightsFormat::csv) out << "time_local,time_utc,height,unit,datum,station\n";
    if (format == HeightsFormat::json) out << "[";
    // Kept outside the loop over forecasts, so that the commas of the JSON array run on from one
    // station to the next.
    bool firstRow = true;
    bool firstStation = true;
    std::vector<double> heights;
    for (const TideForecast& forecast : forecasts) {
        const TideHeading& heading = forecast.heading;
        const std::string unit(heightUnitSymbol(heading.unit));
        const std::string station = format == HeightsFormat::csv ? csvField(heading.stationText)
                                                                 : jsonString(heading.stationText);
        const std::string datum =
            format == HeightsFormat::json ? jsonString(heading.datumName) : heading.datumName;
        if (format == HeightsFormat::text) {
            if (!std::exchange(firstStation, false)) out << "\n";
            out << "Predicted heights at " << heading.stationName << "\n"
                << spanDaysText(forecast.span) << ", every " << stepMinutes << " minutes, "
                << zoneHeadingName(forecast.span.zone) << ", " << heightsPhrase(heading) << "\n"
                << "\n"
                << "time                    height\n";
        }
        const UtcHours start = spanStart(forecast.span);
        // The end itself gets no height: a day at 60 minutes gives 24 heights, and at 7 minutes
        // 206, the last one 5 minutes before the end. Taking off 1e-9 keeps a quotient a hair
        // above a whole number from adding a height.
        const UtcHours end = spanEnd(forecast.span);
        // Whole steps from the start: at most 400 days of minutes, 576,000.
        const auto count = static_cast<std::size_t>(std::ceil((end - start) / stepHours - 1e-9));
        for (std::size_t done = 0; done < count; done += heightsPerChunk) {
            const std::size_t length = std::min(heightsPerChunk, count - done);
            const UtcHours first = start + stepHours * static_cast<double>(done);
            auto predicted = predictHeights(forecast.prediction, first, stepHours, length);
            if (!predicted) return std::unexpected(predicted.error());
            heights = std::move(*predicted);
            for (std::size_t i = 0; i < length; ++i) {
                // Counted from the start rather than added up step by step, so that rounding does
                // not build up over a long span.
                const UtcHours instant = start + stepHours * static_cast<double>(done + i);
                // The prediction counts from mean level, so the height of MLLW is taken off first
                // and the frame applied after.
                const double height =
                    forecast.frame.shown(heights[i] - forecast.datums.mllwFromMeanLevel);
                const std::string local = isoZoneTimeWithOffset(instant, forecast.span.zone);
                switch (format) {
                    case HeightsFormat::text:
                        out << local.substr(0, 10) << ' ' << local.substr(11) << "  "
                            << rightAligned(formatTableHeight(height, heading.unit), 8) << '\n';
                        break;
                    case HeightsFormat::csv:
                        out << local << ',' << isoUtcTime(instant) << ','
                            << formatTideHeight(height) << ',' << unit << ',' << datum << ','
                            << station << '\n';
                        break;
                    case HeightsFormat::json:
                        out << (std::exchange(firstRow, false) ? "\n" : ",\n")
                            << " {\"time_local\": \"" << local << "\", \"time_utc\": \""
                            << isoUtcTime(instant) << "\", \"height\": " << formatTideHeight(height)
                            << ", \"unit\": \"" << unit << "\", \"datum\": " << datum
                            << ", \"station\": " << station << "}";
                        break;
                }
            }
        }
    }
    // With no rows the array closes on the same line, as [].
    if (format == HeightsFormat::json) out << (firstRow ? "]\n" : "\n]\n");
    return {};
}

}  // namespace estuvane

#include "tide_options.h"

#include <iterator>
#include <optional>

#include "error_number.h"
#include "message_text.h"
#include "station_check.h"
#include "station_file.h"
#include "tide_span.h"

namespace estuvane {

namespace {

constexpr std::string_view standardInputName = "-";

// The first failure of the reader; reading goes on, but the station is then refused.
class FirstReadError final : public ErrorTrap {
  public:
    void onRunError(ErrorNumber number) override {
        if (!first) first = number;
    }
    std::optional<ErrorNumber> first;
};

std::expected<Station, ErrorNumber> readStationNamed(const std::string& name, std::istream& in) {
    auto file = StationFileReader::fromBytes({});
    if (name == standardInputName) {
        file = StationFileReader::fromBytes(
            std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    } else {
        auto opened = StationFileReader::open(name);
        if (!opened) return std::unexpected(opened.error());
        file = std::move(*opened);
    }
    Station station;
    FirstReadError trap;
    readStationContents(file, station, trap);
    if (trap.first) return std::unexpected(*trap.first);
    return station;
}

// The description of a prediction's error number, as the error table has it.
std::string predictionErrorText(int number) {
    const auto error = static_cast<ErrorNumber>(number);
    if (errorMeaning(error).empty()) return joinText("error ", number);
    return errorDescription(error);
}

}  // namespace

void addTideOptions(CLI::App& command, TideOptions& options) {
    command.add_option("file", options.file, "Station file (- for standard input)")
        ->required()
        ->type_name("FILE");
    command
        .add_option("--from", options.from,
                    "First day, YYYY-MM-DD in the station's zone time (default: the first day "
                    "of this month)")
        ->type_name("DATE");
    command.add_option("--days", options.days, "Number of days, 1 to 400")
        ->type_name("N")
        ->default_val(defaultSpanDays);
}

std::expected<StationForecast, int> forecastStation(std::string_view commandName,
                                                    const TideOptions& options,
                                                    CommandStreams& streams,
                                                    std::chrono::system_clock::time_point now) {
    const auto usage = [&](SpanError error, double timeZoneHours) {
        streams.err << "estuvane " << commandName << ": "
                    << describeSpanError(error, options.from, options.days, timeZoneHours)
                    << " (see estuvane " << commandName << " --help)\n";
        return std::unexpected(exitUsage);
    };
    // What can be judged without the station first: a usage error stops before any file
    // is opened.
    if (options.from) {
        if (auto day = parseIsoDate(*options.from); !day) return usage(day.error(), 0.0);
    }
    if (options.days < fewestSpanDays || options.days > mostSpanDays) {
        return usage(SpanError::daysOutOfRange, 0.0);
    }

    auto station = readStationNamed(options.file, streams.in);
    if (!station) {
        streams.err << "estuvane " << commandName << ": " << printableText(options.file)
                    << ": cannot be read (" << errorDescription(station.error()) << ")\n";
        return std::unexpected(exitSomeFailed);
    }
    const double timeZoneHours = station->header.timeZone;
    auto span = makeTideSpan(options.from, options.days, timeZoneHours, now);
    if (!span) {
        if (span.error() == SpanError::zoneOutOfRange) {
            streams.err << "estuvane " << commandName << ": " << printableText(options.file)
                        << ": cannot be predicted ("
                        << describeSpanError(span.error(), options.from, options.days,
                                             timeZoneHours)
                        << ")\n";
            return std::unexpected(exitSomeFailed);
        }
        return usage(span.error(), timeZoneHours);
    }
    auto forecast = forecastTides(*station, *span);
    if (!forecast) {
        streams.err << "estuvane " << commandName << ": " << printableText(options.file)
                    << ": cannot be predicted (" << predictionErrorText(forecast.error()) << ")\n";
        return std::unexpected(exitSomeFailed);
    }
    return StationForecast{std::move(*station), std::move(*forecast)};
}

}  // namespace estuvane

#include "commands/tides_command.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_output.h"
#include "commands/tide_options.h"
#include "report/tide_table.h"

namespace estuvane {

namespace {

struct TidesOptions {
    TideOptions tide;
    std::string format = "text";
};

using TableWriter = void (*)(std::ostream&, const TideHeading&, const TideSpan&,
                             std::span<const TideExtreme>);

struct TableFormat {
    std::string_view name;
    TableWriter write;
};

constexpr std::array<TableFormat, 3> tableFormats{{
    {"text", writeTideTableText},
    {"csv", writeTideTableCsv},
    {"json", writeTideTableJson},
}};

}  // namespace

CommandAction defineTidesCommand(CLI::App& command) {
    auto options = std::make_shared<TidesOptions>();
    addTideOptions(command, options->tide);
    std::vector<std::string> formatNames;
    formatNames.reserve(tableFormats.size());
    for (const TableFormat& format : tableFormats) formatNames.emplace_back(format.name);
    command
        .add_option("--format", options->format, "Output format: text (the default), csv or json")
        ->check(CLI::IsMember(formatNames));
    command.footer(
        "Lists the predicted high and low waters: the time in the station's zone time (and\n"
        "UTC in csv and json), the height above the predicted MLLW in the station's unit,\n"
        "high or low, and higher or lower within the tidal day. The csv columns are\n"
        "time_local,time_utc,type,height,unit,rank; json has the same keys.");
    return [options](CommandStreams& streams) {
        auto run =
            forecastStation("tides", options->tide, streams, std::chrono::system_clock::now());
        if (!run) return run.error();
        auto output = CommandOutput::open("tides", std::nullopt, streams);
        if (!output) return output.error();
        for (const TableFormat& format : tableFormats) {
            if (format.name == options->format) {
                format.write(output->stream(), run->forecast.heading, run->forecast.span,
                             run->forecast.tides);
            }
        }
        const int written = output->finish();
        if (written != exitSuccess) return written;
        return run->warnings > 0 ? exitSomeFailed : exitSuccess;
    };
}

}  // namespace estuvane

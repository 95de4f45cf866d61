/*
 * Draws one station's predicted tide as an SVG. The action runs the shared forecast, turns its
 * first station into a plot, renders that to a string and only then opens the output, so a station
 * that cannot be predicted leaves the output unopened.
 */
#include "commands/plot_command.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/command_output.h"
#include "commands/tide_options.h"
#include "platform/atomic_file.h"
#include "report/tide_plot.h"
#include "station/station_check.h"

namespace estuvane {

namespace {

// Shared between the definition, whose options fill it during parsing, and the action that reads
// it later.
struct PlotOptions {
    TideOptions tide;
    std::optional<std::string> outputPath;
};

}  // namespace

CommandAction definePlotCommand(CommandOptions& command) {
    auto options = std::make_shared<PlotOptions>();
    addTideOptions(command, options->tide, false);
    command
        .option("-o,--output", options->outputPath,
                "Write the picture to this file (default: standard output)")
        .typeName("FILE.svg");
    command.footer(
        "Draws the predicted height above the datum (default the predicted MLLW), in the unit\n"
        "asked, against the date and hour of the zone asked, with its highs and lows, the datums\n"
        "of the 19-year prediction (MHHW, MHW, MSL, MLW, MLLW; LAT and HAT), the empirical\n"
        "MHW, MLW and MLLW of the reductions, a title and a legend, as a self-contained SVG.");
    return [options](CommandStreams& streams) {
        auto runs =
            forecastStations("plot", options->tide, streams, std::chrono::system_clock::now());
        if (!runs) return reportCommandFailure(streams.err, runs.error());
        // A reference into runs, which must stay alive until the last use of run below.
        const StationForecast& run = runs->front();
        auto plot = tidePlotOf(run.station, run.forecast);
        // The forecast succeeded, but the plot can still fail; the message names the first file,
        // matching the station drawn.
        if (!plot) {
            streams.err << "estuvane plot: "
                        << printableText(options->tide.files.front(), Unprintable::hexEscape)
                        << ": cannot be predicted (" << errorDescription(plot.error()) << ")\n";
            return exitSomeFailed;
        }
        const std::string svg = writeTidePlotSvg(*plot);
        auto output = CommandOutput::open("plot", options->outputPath, streams);
        if (!output) return output.error();
        output->stream() << svg;
        const int written = output->finish();
        if (written != exitSuccess) return written;
        // An output failure has already returned its own status; warnings give 1 even though the
        // picture was written.
        return run.warnings > 0 ? exitSomeFailed : exitSuccess;
    };
}

}  // namespace estuvane

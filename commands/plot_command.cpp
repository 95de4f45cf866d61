#include "commands/plot_command.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/tide_options.h"
#include "platform/atomic_file.h"
#include "report/tide_plot.h"
#include "station/station_check.h"

namespace estuvane {

namespace {

struct PlotOptions {
    TideOptions tide;
    std::optional<std::string> outputPath;
};

}  // namespace

CommandAction definePlotCommand(CLI::App& command) {
    auto options = std::make_shared<PlotOptions>();
    addTideOptions(command, options->tide);
    command
        .add_option("-o,--output", options->outputPath,
                    "Write the picture to this file (default: standard output)")
        ->type_name("FILE.svg");
    command.footer(
        "Draws the predicted height above the predicted MLLW, in the station's unit, against\n"
        "the date and hour of the station's zone time, with its highs and lows, the datums\n"
        "of the 19-year prediction (MHHW, MHW, MSL, MLW, MLLW; LAT and HAT), the empirical\n"
        "MHW, MLW and MLLW of the reductions, a title and a legend, as a self-contained SVG.");
    return [options](CommandStreams& streams) {
        auto run =
            forecastStation("plot", options->tide, streams, std::chrono::system_clock::now());
        if (!run) return reportCommandFailure(streams.err, run.error());
        auto plot = tidePlotOf(run->station, run->forecast);
        if (!plot) {
            streams.err << "estuvane plot: "
                        << printableText(options->tide.file, Unprintable::hexEscape)
                        << ": cannot be predicted (" << errorDescription(plot.error()) << ")\n";
            return exitSomeFailed;
        }
        const std::string svg = writeTidePlotSvg(*plot);
        if (!options->outputPath) {
            streams.out << svg;
            streams.out.flush();
            if (!streams.out) {
                streams.err << "estuvane plot: the picture could not be written\n";
                return exitSomeFailed;
            }
            return exitSuccess;
        }
        const std::string& path = *options->outputPath;
        auto file = AtomicFile::create(path);
        if (!file) {
            streams.err << "estuvane plot: " << printableText(path, Unprintable::hexEscape)
                        << ": cannot be written (" << std::strerror(file.error()) << ")\n";
            return exitSomeFailed;
        }
        file->stream() << svg;
        if (auto committed = file->commit(); !committed) {
            streams.err << "estuvane plot: " << printableText(path, Unprintable::hexEscape)
                        << ": cannot be written (" << std::strerror(committed.error()) << ")\n";
            return exitSomeFailed;
        }
        return exitSuccess;
    };
}

}  // namespace estuvane

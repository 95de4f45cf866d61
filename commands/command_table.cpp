/*
 * Holds the program's commands as one constant array and hands out a view of it. A row joins the
 * word typed, its line of help and the function that declares the options and returns the action,
 * so the code that reads the table needs no knowledge of any single command.
 */
#include "commands/command_table.h"

#include <array>

#include "commands/analyze_command.h"
#include "commands/check_command.h"
#include "commands/datums_command.h"
#include "commands/import_command.h"
#include "commands/plot_command.h"
#include "commands/reduce_command.h"
#include "commands/tides_command.h"

namespace estuvane {

namespace {

// Each command adds its row here and nothing else outside its own files.
constexpr std::array commands{
    CommandDefinition{"analyze", "Harmonic constants from a gauge record of observed heights",
                      defineAnalyzeCommand},
    CommandDefinition{"check", "Show what the reader takes from station files, with warnings",
                      defineCheckCommand},
    CommandDefinition{"datums", "Tidal datums by a 19-year prediction, beside the reductions'",
                      defineDatumsCommand},
    CommandDefinition{"import", "Write a station file from published harmonic constants",
                      defineImportCommand},
    CommandDefinition{"reduce",
                      "Reduce many station files at once, as csv, json or the printed pages",
                      defineReduceCommand},
    CommandDefinition{"plot", "Draw the predicted tide of a span of days with its datums as SVG",
                      definePlotCommand},
    CommandDefinition{"tides", "List the predicted high and low waters of a span of days",
                      defineTidesCommand},
};

}  // namespace

// The span points into an array that lasts as long as the program, so a caller may keep it. Its
// length follows from the rows: a new row needs no count changed here.
std::span<const CommandDefinition> commandTable() {
    return commands;
}

}  // namespace estuvane

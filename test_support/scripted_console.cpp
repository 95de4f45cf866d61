/*
 * Stands in for a console by feeding answers from a queue: each wait records the screen first,
 * then takes the front entry, while show only records.
 */
#include "test_support/scripted_console.h"

#include <utility>

namespace estuvane {

ScriptedConsole::ScriptedConsole(std::vector<std::string> script)
    : script_(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end())) {}

void ScriptedConsole::record(const ScreenModel& screen) {
    std::vector<std::string> rows;
    rows.reserve(screenRows);
    // Rows count from 1, so row 1 lands at index 0.
    for (int r = 1; r <= screenRows; ++r) rows.push_back(screen.rowTrimmed(r));
    shown_.push_back(std::move(rows));
}

std::expected<std::string, LineFailure> ScriptedConsole::readLine(ScreenModel& screen) {
    record(screen);
    if (script_.empty()) {
        screen.newLine();
        return std::unexpected(LineFailure::endOfInput);
    }
    std::string line = std::move(script_.front());
    script_.pop_front();
    // The entry is already off the queue, so the next read gets the following one; the long text
    // is never written to the screen.
    if (line.size() > longestAnswer) {
        screen.newLine();
        return std::unexpected(LineFailure::tooLong);
    }
    screen.writeLine(line);
    return line;
}

void ScriptedConsole::waitForKey(ScreenModel& screen) {
    record(screen);
    if (!script_.empty()) script_.pop_front();
}

void ScriptedConsole::show(const ScreenModel& screen) {
    record(screen);
}

}  // namespace estuvane

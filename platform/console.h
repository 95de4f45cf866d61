// The keyboard and the display behind the screen model: a real terminal, plain
// standard streams, or a script in tests.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "report/screen.h"

namespace estuvane {

// The longest typed answer accepted, in bytes.
inline constexpr std::size_t longestAnswer = 255;

enum class LineFailure {
    endOfInput,  // no more input will come
    tooLong,     // the line held more than longestAnswer bytes; none of it is taken
};

class Console {
  public:
    virtual ~Console() = default;

    // Reads one typed line, echoing it into the screen at the cursor with line editing;
    // afterwards the cursor stands at column 1 of the next row.
    virtual std::expected<std::string, LineFailure> readLine(ScreenModel& screen) = 0;
    // Shows the screen and waits for one key, which is discarded. Returns at once when a
    // key is already waiting or input has ended.
    virtual void waitForKey(ScreenModel& screen) = 0;
    // Shows the screen as it stands (at the end of the program).
    virtual void show(const ScreenModel& screen) = 0;
    // The errno of the first screen that could not be written whole (a full disk, a
    // reader gone), or nothing while every screen was written.
    virtual std::optional<int> outputError() const { return std::nullopt; }
};

}  // namespace estuvane

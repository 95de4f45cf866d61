// Typed answers at the console: the prompt, the typed line, and the rules by which a
// line becomes an answer.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/error_trap.h"
#include "platform/console.h"
#include "report/screen.h"

namespace estuvane {

// A message left on the screen for the user's next answer (the file dialogue's "FILE
// NOT FOUND - RETYPE"): its row and its text.
struct LeftMessage {
    int row = 0;  // 0: none
    std::string text;
};

struct Dialogue {
    ScreenModel& screen;
    Console& console;
    ScreenErrorTrap& trap;
    // Erased as soon as the next line is typed, while its row still shows it and the
    // typed line did not reach it, so that nothing written next stands garbled on it.
    LeftMessage leftMessage{};
    // The rows the last prompt and the line typed behind it took, 1 or more.
    int answerRows = 1;
};

enum class AnswerRefusal {
    commaOutsideQuotes,
    textAfterClosingQuote,
};

// The answer held by one typed line: leading blanks and tabs dropped; a quoted answer
// runs to the next quote and only blanks and tabs may follow it; otherwise the line
// without trailing blanks, which must hold no comma.
std::expected<std::string, AnswerRefusal> parseAnswer(std::string_view line);

// Writes the prompt at the cursor and reads lines until one is accepted; a refused or
// too long line gives "Redo from start" and the prompt again. The end of input gives
// the empty answer.
std::string askAnswer(Dialogue& dialogue, std::string_view prompt);

// Holds the screen until a key: "PRESS ANY KEY TO CONTINUE" at row 25, column 20.
void pauseForKey(Dialogue& dialogue);

}  // namespace estuvane

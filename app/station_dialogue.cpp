#include "app/station_dialogue.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/ascii_case.h"
#include "station/foreign_table.h"
#include "station/station_file.h"

namespace estuvane {

namespace {

constexpr std::string_view fileNamePrompt = "DATA FILE NAME = ";
constexpr std::string_view retypeMessage = "FILE NOT FOUND - RETYPE";
constexpr std::string_view csvTableMessage =
    "THIS LOOKS LIKE A CSV TABLE: USE estuvane import - RETYPE";
constexpr std::string_view coopsJsonMessage =
    "THIS LOOKS LIKE CO-OPS JSON: USE estuvane import - RETYPE";

std::string_view foreignTableMessage(ErrorNumber number) {
    return number == ErrorNumber::csvTableGiven ? csvTableMessage : coopsJsonMessage;
}

bool endsTheProgram(std::string_view fileName) {
    if (fileName.empty()) return true;
    return fileName.size() >= 2 && asciiUpper(fileName[0]) == 'Q' && asciiUpper(fileName[1]) == 'Q';
}

}  // namespace

StationRead readStationFile(Dialogue& dialogue, FileSystem& files, Station& station) {
    ScreenModel& screen = dialogue.screen;
    ScreenErrorTrap& trap = dialogue.trap;

    // The number of attempts is not limited, but each one takes a typed line and the
    // end of input gives the empty name that ends the program: at most one attempt per
    // line of input.
    for (;;) {
        trap.clearLastErrorCode();
        const std::string fileName = askAnswer(dialogue, fileNamePrompt);
        if (endsTheProgram(fileName)) return StationRead::programEnds;

        trap.concernFile(fileName);
        auto opened = StationFileReader::open(fileName, files);
        // A table for import would make pages of errors: it is refused as a missing
        // file is, with what to do instead.
        const std::optional<ErrorNumber> foreign =
            opened ? foreignTableAt(fileName, files) : std::nullopt;
        if (opened && !foreign) {
            resetStation(station);
            readStationContents(*opened, station, trap);
            return StationRead::stationRead;
        }
        const ErrorNumber refused = foreign ? *foreign : opened.error();
        trap.onRunError(refused);
        if (refused == ErrorNumber::fileNotFound || foreign) {
            const std::string_view message =
                foreign ? foreignTableMessage(*foreign) : retypeMessage;
            // The trap wrote a line end below the typed name, so the name ends two rows
            // up and the prompt stands on the first of the rows it took with the name.
            // Erase them all, whole, and ask again there, with the message left below.
            const int messageRow = screen.cursorRow();
            screen.write(message);
            const int nameEndRow = messageRow - 2;
            const int promptRow = std::max(1, nameEndRow - dialogue.answerRows + 1);
            for (int row = promptRow; row <= nameEndRow; ++row) {
                screen.moveCursor(row, 1);
                screen.write(std::string(screenColumns, ' '));
            }
            screen.moveCursor(promptRow, 1);
            dialogue.leftMessage = {messageRow, std::string(message)};
        }
    }
}

}  // namespace estuvane

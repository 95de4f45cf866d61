#include "station_dialogue.h"

#include <string>
#include <string_view>

#include "station_file.h"

namespace estuvane {

namespace {

constexpr std::string_view fileNamePrompt = "DATA FILE NAME = ";
constexpr std::string_view retypeMessage = "FILE NOT FOUND - RETYPE";
constexpr std::size_t promptEraseWidth = 60;

bool endsTheProgram(std::string_view fileName) {
    if (fileName.empty()) return true;
    auto upper = [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    return fileName.size() >= 2 && upper(fileName[0]) == 'Q' && upper(fileName[1]) == 'Q';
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
        if (opened) {
            resetStation(station);
            readStationContents(*opened, station, trap);
            return StationRead::stationRead;
        }
        trap.onRunError(opened.error());
        if (opened.error() == ErrorNumber::fileNotFound) {
            // The trap wrote a line end below the typed name: the prompt stands two rows
            // up. Erase it with the name and ask again there.
            screen.write(retypeMessage);
            const int promptRow = screen.cursorRow() - 2;
            screen.moveCursor(promptRow, 1);
            screen.write(std::string(promptEraseWidth, ' '));
            screen.moveCursor(promptRow, 1);
        }
    }
}

}  // namespace estuvane

// Arbitrary typed lines through the answer rules and the whole dialogue of the program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogue.h"
#include "app/driver.h"
#include "fuzz/fuzz_support.h"
#include "test_support/capturing_devices.h"
#include "test_support/memory_files.h"
#include "test_support/scripted_console.h"

namespace {

// The dialogue opens the files the lines name: in memory, where one station file "S"
// stands and every other name is not found, so that no input reaches the system.
estuvane::MemoryFiles& sandboxFiles() {
    static estuvane::MemoryFiles files = [] {
        estuvane::MemoryFiles sandbox;
        sandbox.add("S",
                    "\"SANDBOX STATION                                    74  0.9 W\"\r\n"
                    "X\r\nY\r\nFEET                 5.00\r\nNAME\r\n"
                    "M2         2.189  234.1\r\nS2         0.420  253.3\r\n");
        return sandbox;
    }();
    files.openedNames.clear();  // nothing of an earlier input is kept
    return files;
}

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= bytes.size() && lines.size() < 64) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = splitLines(bytes);

    for (const std::string& line : lines) {
        const auto answer = parseAnswer(line);
        if (answer) {
            fuzz::require(answer->size() <= line.size(), "an answer longer than its line");
        }
    }

    {
        ScreenModel screen;
        ScriptedConsole console(lines);
        ScreenErrorTrap trap(screen);
        Dialogue dialogue{screen, console, trap};
        const std::string answer = askAnswer(dialogue, "PRINT RESULTS (Y/N) ?");
        fuzz::require(answer.size() <= longestAnswer, "an answer over the longest line");
    }

    ScriptedConsole console(lines);
    CapturingDevices devices;
    // 0 when everything went well, 1 when a name could not be read or a step failed.
    const int status = runProgram(console, devices, "2026/12/30", sandboxFiles());
    fuzz::require(status == 0 || status == 1, "the program ends with 0 or 1");
    return 0;
}

/*
 * Puts a named file and standard input behind one InputFile, so both share the same read loop,
 * size bound and message for a failed read.
 */
#include "commands/whole_input.h"

#include <array>
#include <cstring>
#include <memory>

#include "base/error_number.h"
#include "base/input_file.h"
#include "base/message_text.h"
#include "commands/standard_input.h"
#include "platform/files.h"

namespace estuvane {

std::expected<std::string, std::string> readWholeInput(const std::string& input, std::istream& in,
                                                       std::size_t longest, std::string_view what) {
    std::unique_ptr<InputFile> file;
    if (input == "-") {
        file = streamInput(in);
    } else {
        auto opened = systemFiles().openForReading(input);
        if (!opened)
            return std::unexpected("cannot be read (" + errorDescription(opened.error()) + ")");
        file = std::move(*opened);
    }
    std::string bytes;
    std::array<char, 65536> chunk{};
    // One pass per chunk, bounded by the longest input.
    while (bytes.size() <= longest) {
        // A count of 0 stands for the end or a failure; readError tells them apart after the loop.
        const std::size_t count = file->read(chunk);
        if (count == 0) break;
        bytes.append(chunk.data(), count);
    }
    if (file->readError() != 0) {
        return std::unexpected(joinText("cannot be read (", std::strerror(file->readError()), ")"));
    }
    // With longest 10, ten bytes still allow another pass that finds the end, while eleven stop
    // the loop. The whole chunk is appended, so bytes may pass the bound by up to 65536.
    if (bytes.size() > longest) {
        if (what.empty()) return std::unexpected(formatText("longer than {} bytes", longest));
        return std::unexpected(formatText("longer than {} bytes: {}", longest, what));
    }
    return bytes;
}

}  // namespace estuvane

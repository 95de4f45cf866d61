#include "commands/whole_input.h"

#include <array>

#include "base/error_number.h"
#include "base/message_text.h"
#include "platform/files.h"

namespace estuvane {

std::expected<std::string, std::string> readWholeInput(const std::string& input, std::istream& in,
                                                       std::size_t longest, std::string_view what) {
    std::string bytes;
    std::array<char, 65536> chunk{};
    if (input == "-") {
        // One pass per chunk, bounded by the longest input.
        while (in && bytes.size() <= longest) {
            in.read(chunk.data(), chunk.size());
            bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        }
    } else {
        auto file = systemFiles().openForReading(input);
        if (!file)
            return std::unexpected("cannot be read (" + errorDescription(file.error()) + ")");
        // One pass per chunk, bounded by the longest input.
        while (bytes.size() <= longest) {
            const std::size_t count = (*file)->read(chunk);
            if (count == 0) break;
            bytes.append(chunk.data(), count);
        }
    }
    if (bytes.size() > longest) {
        return std::unexpected(formatText("longer than {} bytes: {}", longest, what));
    }
    return bytes;
}

}  // namespace estuvane

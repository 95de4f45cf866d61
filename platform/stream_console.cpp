#include "platform/stream_console.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <poll.h>
#include <unistd.h>

#include "platform/broken_pipe.h"

namespace estuvane {
namespace {

// The bytes of the input descriptor one at a time, read through a small buffer.
class ByteReader {
  public:
    explicit ByteReader(int descriptor) : descriptor_(descriptor) {}

    // The next byte, or nothing once the input has ended or can no longer be read.
    std::optional<unsigned char> next() {
        if (position_ == filled_ && !refill()) return std::nullopt;
        return buffer_[position_++];
    }

  private:
    bool refill() {
        // Tried again only after a signal, or after poll has waited for input on a
        // descriptor set non-blocking; every other outcome fills the buffer or ends the
        // input for good, so the loop never spins.
        while (!ended_) {
            const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
            if (count > 0) {
                position_ = 0;
                filled_ = static_cast<std::size_t>(count);
                return true;
            }
            if (count < 0 && errno == EINTR) continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd waiting{descriptor_, POLLIN, 0};
                if (::poll(&waiting, 1, -1) >= 0 || errno == EINTR) continue;
            }
            ended_ = true;
        }
        return false;
    }

    int descriptor_;
    std::array<unsigned char, 4096> buffer_{};
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

class StreamConsole final : public Console {
  public:
    StreamConsole(int inputDescriptor, std::FILE* output)
        : input_(inputDescriptor),
          output_(output),
          keysComeAsLines_(::isatty(inputDescriptor) == 1) {}

    std::expected<std::string, LineFailure> readLine(ScreenModel& screen) override {
        show(screen);
        // At most longestAnswer bytes and a CR before the LF are kept; the rest of a
        // longer line is read and dropped, so memory stays bounded whatever comes.
        std::string line;
        bool overlong = false;
        bool anyByte = false;
        // One byte per pass: the loop ends at the LF or at the end of the input.
        while (const auto byte = input_.next()) {
            if (std::exchange(pauseEndedOnReturn_, false) && *byte == '\n') continue;
            anyByte = true;
            if (*byte == '\n') break;
            if (line.size() <= longestAnswer) {
                line.push_back(static_cast<char>(*byte));
            } else {
                overlong = true;
            }
        }
        if (!anyByte) {
            screen.newLine();
            return std::unexpected(LineFailure::endOfInput);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (overlong || line.size() > longestAnswer) {
            screen.newLine();
            return std::unexpected(LineFailure::tooLong);
        }
        screen.writeLine(line);
        return line;
    }

    // One byte ends the pause. A terminal in line mode delivers nothing before Enter,
    // so there the pause takes the whole line: what was typed before Enter must not
    // become the answer to the next question.
    void waitForKey(ScreenModel& screen) override {
        show(screen);
        if (!keysComeAsLines_) {
            // A CR and the LF after it are one key, the Enter of a file written with CR
            // LF: the LF is dropped when it comes next, at a pause or an answer.
            auto key = input_.next();
            if (std::exchange(pauseEndedOnReturn_, false) && key == '\n') key = input_.next();
            pauseEndedOnReturn_ = key == '\r';
            return;
        }
        // One byte per pass: ends at the LF or at the end of the input.
        while (const auto byte = input_.next()) {
            if (*byte == '\n') break;
        }
    }

    // The plain text form: the 25 rows, each without its trailing blanks and ended by
    // LF, then a rule of 80 hyphens and LF.
    void show(const ScreenModel& screen) override {
        std::string text;
        text.reserve(static_cast<std::size_t>(screenRows + 1) *
                     static_cast<std::size_t>(screenColumns + 1));
        for (int row = 1; row <= screenRows; ++row) {
            text += screen.rowTrimmed(row);
            text += '\n';
        }
        text.append(static_cast<std::size_t>(screenColumns), '-');
        text += '\n';
        if (output_ == nullptr) return;
        // A reader that has gone away, or a full disk, costs the screens, never the run;
        // the first failure is kept for the exit status.
        const BrokenPipeGuard guard;
        errno = 0;
        const bool written = std::fwrite(text.data(), 1, text.size(), output_) == text.size();
        const bool flushed = std::fflush(output_) == 0;
        if ((!written || !flushed) && !outputError_) outputError_ = errno != 0 ? errno : EIO;
    }

    std::optional<int> outputError() const override { return outputError_; }

  private:
    ByteReader input_;
    std::FILE* output_;
    bool keysComeAsLines_;
    bool pauseEndedOnReturn_ = false;  // the last pause took a CR; an LF after it is its own
    std::optional<int> outputError_;
};

}  // namespace

std::unique_ptr<Console> makeStreamConsole(int inputDescriptor, std::FILE* output) {
    return std::make_unique<StreamConsole>(inputDescriptor, output);
}

}  // namespace estuvane

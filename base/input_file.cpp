/*
 * Serves bytes held in memory through the InputFile interface and lets a caller look at a file's
 * first bytes without losing them. readFront takes those bytes out of the file, so the caller must
 * hand them to withFront together with the same file to read it again from the start.
 */
#include "base/input_file.h"

#include <algorithm>
#include <utility>

namespace estuvane {

namespace {

class MemoryFile final : public InputFile {
  public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t read(std::span<char> into) override {
        // position_ never passes the size, so the subtraction cannot wrap; at the end it gives 0,
        // which tells the reader to stop.
        const std::size_t count = std::min(into.size(), bytes_.size() - position_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
        position_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// The front already read, then the rest of the file.
class FrontedFile final : public InputFile {
  public:
    FrontedFile(std::string front, std::unique_ptr<InputFile> rest)
        : front_(std::move(front)), rest_(std::move(rest)) {}

    std::size_t read(std::span<char> into) override {
        // One call never joins the two sources: with 4 bytes of front left and room for 10 it
        // returns 4, and the next call reads from rest_. A short count is therefore not the end.
        if (taken_ < front_.size() && !into.empty()) {
            const std::size_t count = std::min(into.size(), front_.size() - taken_);
            std::copy_n(front_.begin() + static_cast<std::ptrdiff_t>(taken_), count, into.begin());
            taken_ += count;
            return count;
        }
        return rest_->read(into);
    }
    int readError() const override { return rest_->readError(); }

  private:
    std::string front_;
    std::size_t taken_ = 0;
    std::unique_ptr<InputFile> rest_;
};

}  // namespace

std::string readFront(InputFile& file, std::size_t count) {
    std::string front(count, '\0');
    std::size_t filled = 0;
    // Each pass reads at least one byte or ends: at most `count` passes.
    while (filled < count) {
        const std::size_t got = file.read(std::span<char>(front).subspan(filled));
        if (got == 0) break;
        filled += got;
    }
    // Cuts off the unread NUL filler, so the size of the result is the number of bytes read.
    front.resize(filled);
    return front;
}

std::unique_ptr<InputFile> withFront(std::string front, std::unique_ptr<InputFile> rest) {
    return std::make_unique<FrontedFile>(std::move(front), std::move(rest));
}

std::unique_ptr<InputFile> memoryFile(std::string bytes) {
    return std::make_unique<MemoryFile>(std::move(bytes));
}

}  // namespace estuvane

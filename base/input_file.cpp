#include "base/input_file.h"

#include <algorithm>
#include <utility>

namespace estuvane {

namespace {

class MemoryFile final : public InputFile {
  public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t read(std::span<char> into) override {
        const std::size_t count = std::min(into.size(), bytes_.size() - position_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
        position_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> memoryFile(std::string bytes) {
    return std::make_unique<MemoryFile>(std::move(bytes));
}

}  // namespace estuvane

/*
 * Serves opens from three maps keyed by path: bytes, refusals and read errors. A path with a read
 * error gets its bytes through a wrapper that reports the error once they run out.
 */
#include "test_support/memory_files.h"

namespace estuvane {

namespace {

// The bytes, then a read error: every later read gives nothing and tells the error.
class FailingFile final : public InputFile {
  public:
    FailingFile(std::string bytes, int readError)
        : bytes_(memoryFile(std::move(bytes))), readError_(readError) {}
    std::size_t read(std::span<char> into) override {
        const std::size_t count = bytes_->read(into);
        // The error shows only after a read that gives nothing, so a caller that asks readError()
        // while bytes are still coming sees 0.
        if (count == 0) failed_ = true;
        return count;
    }
    int readError() const override { return failed_ ? readError_ : 0; }

  private:
    std::unique_ptr<InputFile> bytes_;
    int readError_;
    bool failed_ = false;
};

}  // namespace

void MemoryFiles::addFailing(const std::string& path, std::string bytes, int readError) {
    files_[path] = std::move(bytes);
    readErrors_[path] = readError;
}

void MemoryFiles::add(const std::string& path, std::string bytes) {
    files_[path] = std::move(bytes);
}

void MemoryFiles::refuse(const std::string& path, ErrorNumber number) {
    refusals_[path] = number;
}

std::expected<std::unique_ptr<InputFile>, ErrorNumber> MemoryFiles::openForReading(
    const std::string& path) {
    openedNames.push_back(path);
    // Refusals are looked up first, so a refused path fails even when bytes were added for it, and
    // a path needs no bytes to be refused.
    if (const auto refused = refusals_.find(path); refused != refusals_.end()) {
        return std::unexpected(refused->second);
    }
    const auto file = files_.find(path);
    if (file == files_.end()) return std::unexpected(ErrorNumber::fileNotFound);
    if (const auto failing = readErrors_.find(path); failing != readErrors_.end()) {
        return std::make_unique<FailingFile>(file->second, failing->second);
    }
    return memoryFile(file->second);
}

}  // namespace estuvane

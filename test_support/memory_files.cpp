#include "test_support/memory_files.h"

namespace estuvane {

void MemoryFiles::add(const std::string& path, std::string bytes) {
    files_[path] = std::move(bytes);
}

void MemoryFiles::refuse(const std::string& path, ErrorNumber number) {
    refusals_[path] = number;
}

std::expected<std::unique_ptr<InputFile>, ErrorNumber> MemoryFiles::openForReading(
    const std::string& path) {
    openedNames.push_back(path);
    if (const auto refused = refusals_.find(path); refused != refusals_.end()) {
        return std::unexpected(refused->second);
    }
    const auto file = files_.find(path);
    if (file == files_.end()) return std::unexpected(ErrorNumber::fileNotFound);
    return memoryFile(file->second);
}

}  // namespace estuvane

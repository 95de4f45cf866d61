// An output file that appears whole or not at all: written to a temporary file beside
// it, then renamed into place.
#pragma once

#include <expected>
#include <memory>
#include <ostream>
#include <string>

namespace estuvane {

class AtomicFile {
  public:
    // Creates the temporary file in the directory of path, with the mode an existing
    // file at path has (or 0666 less the umask). Fails with the errno.
    static std::expected<AtomicFile, int> create(const std::string& path);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();

    // Where the contents go; a failed write sets the stream's badbit.
    std::ostream& stream();
    // Writes out everything, syncs it and renames it to path. Fails with the errno of
    // the first failed write, sync or rename, and then removes the temporary file.
    std::expected<void, int> commit();

  private:
    class Buffer;
    AtomicFile(std::string path, std::string temporaryPath, int descriptor);

    std::string path_;
    std::string temporaryPath_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};

}  // namespace estuvane

// An output file that appears whole or not at all: written to a temporary file beside
// it, then renamed into place; a signal that ends the program removes the temporary file.
#pragma once

#include <expected>
#include <memory>
#include <ostream>
#include <string>

#include "platform/descriptor_stream.h"

namespace estuvane {

class AtomicFile {
  public:
    // Creates the temporary file in the directory of path, with the mode, and where the
    // system allows it the owner and group, that an existing file at path has (else 0666
    // less the umask). path must not name a link: the caller resolves it. Fails with the
    // errno (EISDIR, EINVAL for anything but a regular file). Until it is committed or
    // destroyed, the temporary file is the one ending_signals.h removes.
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
    AtomicFile(std::string path, std::string temporaryPath, int descriptor);

    std::string path_;
    std::string temporaryPath_;
    std::unique_ptr<DescriptorBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};

}  // namespace estuvane

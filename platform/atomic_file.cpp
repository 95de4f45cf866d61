#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ending_signals.h"

namespace estuvane {

AtomicFile::AtomicFile(std::string path, std::string temporaryPath, int descriptor)
    : path_(std::move(path)),
      temporaryPath_(std::move(temporaryPath)),
      buffer_(std::make_unique<DescriptorBuffer>(descriptor, true)),
      stream_(std::make_unique<std::ostream>(buffer_.get())) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      buffer_(std::move(other.buffer_)),
      stream_(std::move(other.stream_)),
      committed_(std::exchange(other.committed_, true)) {}

AtomicFile::~AtomicFile() {
    if (!committed_ && !temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryFileGone();
    }
}

std::expected<AtomicFile, int> AtomicFile::create(const std::string& path) {
    mode_t mode = 0;
    struct stat status {};
    const bool exists = ::lstat(path.c_str(), &status) == 0;
    if (exists) {
        if (!S_ISREG(status.st_mode))
            return std::unexpected(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        mode = status.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // "NAME.XXXXXX" in the same directory, so that the rename never crosses a file system.
    std::vector<char> name(path.begin(), path.end());
    for (const char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    // The ending signals wait while the file is made and its name handed to their
    // handler, so that none finds a file it does not know of.
    int descriptor = -1;
    int createError = 0;
    {
        const EndingSignalsHeld held;
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        createError = errno;
        if (descriptor >= 0) temporaryFileCreated(name.data());
    }
    if (descriptor < 0) return std::unexpected(createError);
    std::string temporaryPath(name.data());
    // The owner and group of the file replaced, where the system lets this user keep
    // them (the group of a group the user is in; both for root); else the user's own.
    if (exists) {
        if (::fchown(descriptor, status.st_uid, status.st_gid) != 0) {
            [[maybe_unused]] const int kept =
                ::fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
        }
    }
    if (::fchmod(descriptor, mode) != 0) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporaryPath.c_str());
        temporaryFileGone();
        return std::unexpected(error);
    }
    return AtomicFile(path, std::move(temporaryPath), descriptor);
}

std::ostream& AtomicFile::stream() {
    return *stream_;
}

std::expected<void, int> AtomicFile::commit() {
    stream_->flush();
    int error = buffer_->finish(true);
    if (error == 0 && ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporaryPath_.c_str());
    temporaryFileGone();
    committed_ = true;  // renamed, or removed: nothing left to remove
    if (error != 0) return std::unexpected(error);
    return {};
}

}  // namespace estuvane

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace estuvane {

namespace {

// Reads interrupted by a signal that are tried again before the file counts as ended.
constexpr int interruptedReadRetries = 64;

class DescriptorFile final : public InputFile {
  public:
    explicit DescriptorFile(FileDescriptor descriptor) : descriptor_(std::move(descriptor)) {}

    std::size_t read(std::span<char> into) override {
        if (!descriptor_.isOpen() || into.empty()) return 0;
        ssize_t count = -1;
        for (int attempt = 0; attempt <= interruptedReadRetries; ++attempt) {
            count = ::read(descriptor_.get(), into.data(), into.size());
            if (count >= 0 || errno != EINTR) break;
        }
        if (count <= 0) {
            // The end, or a read error: either way no more bytes come from this file.
            if (count < 0) readError_ = errno;
            descriptor_ = FileDescriptor();
            return 0;
        }
        return static_cast<std::size_t>(count);
    }

    int readError() const override { return readError_; }

  private:
    FileDescriptor descriptor_;
    int readError_ = 0;
};

// For a name that does not exist: whether it is the directory on the path that is
// missing (76) rather than the file itself (53).
bool parentDirectoryMissing(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return false;  // the current directory exists
    const std::string parent = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
    struct stat status {};
    if (::stat(parent.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(status.st_mode);
}

class SystemFiles final : public FileSystem {
  public:
    std::expected<std::unique_ptr<InputFile>, ErrorNumber> openForReading(
        const std::string& path) override {
        if (path.find('\0') != std::string::npos) return std::unexpected(ErrorNumber::badFileName);
        if (path.empty()) return std::unexpected(ErrorNumber::fileNotFound);

        // Only a regular file is read. Anything else is refused before it is opened, so
        // that a device is never touched and a FIFO never waits for a writer; the check
        // after the open covers a name that changed in between.
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            return std::unexpected(ErrorNumber::pathAccess);
        }
        FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!descriptor.isOpen()) {
            const int systemError = errno;
            if (systemError == ENOENT && parentDirectoryMissing(path)) {
                return std::unexpected(ErrorNumber::pathNotFound);
            }
            return std::unexpected(openErrorNumber(systemError));
        }
        if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return std::unexpected(ErrorNumber::pathAccess);
        }
        return std::make_unique<DescriptorFile>(std::move(descriptor));
    }
};

}  // namespace

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

FileSystem& systemFiles() {
    static SystemFiles files;
    return files;
}

ErrorNumber openErrorNumber(int systemError) {
    switch (systemError) {
        case ENOENT:
            return ErrorNumber::fileNotFound;
        case ENOTDIR:
            return ErrorNumber::pathNotFound;
        case EACCES:
        case EPERM:
            return ErrorNumber::permissionDenied;
        case EISDIR:
            return ErrorNumber::pathAccess;
        case ENAMETOOLONG:
            return ErrorNumber::badFileName;
        default:
            return ErrorNumber::fileNotFound;
    }
}

}  // namespace estuvane

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <streambuf>
#include <utility>
#include <vector>

namespace estuvane {

// A stream buffer over a descriptor that keeps the errno of the first failed write.
class AtomicFile::Buffer final : public std::streambuf {
  public:
    explicit Buffer(int descriptor) : descriptor_(descriptor) {
        setp(bytes_.data(), bytes_.data() + bytes_.size());
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() override {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    int firstError() const { return firstError_; }

    // Everything written so far to the file, synced; the descriptor is then closed.
    int finish() {
        if (!drain()) return firstError_;
        if (::fsync(descriptor_) != 0) firstError_ = errno;
        if (::close(descriptor_) != 0 && firstError_ == 0) firstError_ = errno;
        descriptor_ = -1;
        return firstError_;
    }

  protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

  private:
    // Writes the buffered bytes; each pass writes at least one byte or fails, so the
    // loop ends within the buffer's size in passes.
    bool drain() {
        if (firstError_ != 0 || descriptor_ < 0) {
            if (firstError_ == 0) firstError_ = EBADF;
            return false;
        }
        const char* from = pbase();
        while (from < pptr()) {
            const ssize_t written =
                ::write(descriptor_, from, static_cast<std::size_t>(pptr() - from));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                firstError_ = written < 0 ? errno : EIO;
                return false;
            }
            from += written;
        }
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return true;
    }

    int descriptor_;
    int firstError_ = 0;
    std::array<char, std::size_t{64} * 1024> bytes_{};
};

AtomicFile::AtomicFile(std::string path, std::string temporaryPath, int descriptor)
    : path_(std::move(path)),
      temporaryPath_(std::move(temporaryPath)),
      buffer_(std::make_unique<Buffer>(descriptor)),
      stream_(std::make_unique<std::ostream>(buffer_.get())) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      buffer_(std::move(other.buffer_)),
      stream_(std::move(other.stream_)),
      committed_(std::exchange(other.committed_, true)) {}

AtomicFile::~AtomicFile() {
    if (!committed_ && !temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

std::expected<AtomicFile, int> AtomicFile::create(const std::string& path) {
    mode_t mode = 0;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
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
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) return std::unexpected(errno);
    std::string temporaryPath(name.data());
    if (::fchmod(descriptor, mode) != 0) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporaryPath.c_str());
        return std::unexpected(error);
    }
    return AtomicFile(path, std::move(temporaryPath), descriptor);
}

std::ostream& AtomicFile::stream() {
    return *stream_;
}

std::expected<void, int> AtomicFile::commit() {
    stream_->flush();
    int error = buffer_->finish();
    if (error == 0 && ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporaryPath_.c_str());
        committed_ = true;  // nothing left to remove
        return std::unexpected(error);
    }
    committed_ = true;
    return {};
}

}  // namespace estuvane

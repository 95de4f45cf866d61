#include "platform/output_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace estuvane {

namespace {

// The links followed before a name counts as a loop, as the system counts them.
constexpr int mostLinks = 40;

// The name at the end of path's links: path itself when it is no link or names nothing
// yet. A relative link is taken from the directory of the link. At most mostLinks hops.
std::expected<std::string, int> endOfLinks(std::string path) {
    for (int hop = 0; hop <= mostLinks; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return path;
            return std::unexpected(errno);
        }
        if (!S_ISLNK(status.st_mode)) return path;
        std::array<char, 4096> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::unexpected(errno);
        if (static_cast<std::size_t>(length) >= target.size()) {
            return std::unexpected(ENAMETOOLONG);
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        if (!next.starts_with('/')) {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) next.insert(0, path, 0, slash + 1);
        }
        path = std::move(next);
    }
    return std::unexpected(ELOOP);
}

bool isStandardOutputFile(const struct stat& status) {
    struct stat standard {};
    return ::fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == status.st_dev &&
           standard.st_ino == status.st_ino;
}

}  // namespace

OutputSink OutputSink::standardOutput(std::ostream& out) {
    OutputSink sink;
    sink.standardOutput_ = &out;
    return sink;
}

std::expected<OutputSink, int> OutputSink::open(const std::string& path, std::ostream& out) {
    if (path.empty()) return std::unexpected(ENOENT);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (isStandardOutputFile(status)) return standardOutput(out);
        if (S_ISDIR(status.st_mode)) return std::unexpected(EISDIR);
        if (!S_ISREG(status.st_mode)) {
            // A device or FIFO takes the bytes as they come: there is nothing to replace.
            const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (descriptor < 0) return std::unexpected(errno);
            OutputSink sink;
            sink.direct_ = std::make_unique<DescriptorBuffer>(descriptor, true);
            sink.directStream_ = std::make_unique<std::ostream>(sink.direct_.get());
            return sink;
        }
    } else if (errno != ENOENT) {
        return std::unexpected(errno);
    }
    auto target = endOfLinks(path);
    if (!target) return std::unexpected(target.error());
    // Replacing a file needs only the directory's permission; the user must be one who
    // could write the file itself.
    if (::faccessat(AT_FDCWD, target->c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
        return std::unexpected(errno);
    }
    auto file = AtomicFile::create(*target);
    if (!file) return std::unexpected(file.error());
    OutputSink sink;
    sink.atomic_.emplace(std::move(*file));
    return sink;
}

OutputSink::OutputSink(OutputSink&& other) noexcept
    : standardOutput_(std::exchange(other.standardOutput_, nullptr)),
      atomic_(std::move(other.atomic_)),
      direct_(std::move(other.direct_)),
      directStream_(std::move(other.directStream_)) {
    other.atomic_.reset();
}

OutputSink::~OutputSink() = default;

std::ostream& OutputSink::stream() {
    if (standardOutput_ != nullptr) return *standardOutput_;
    if (atomic_) return atomic_->stream();
    return *directStream_;
}

std::expected<void, int> OutputSink::finish() {
    if (atomic_) return atomic_->commit();
    if (direct_) {
        directStream_->flush();
        if (const int error = direct_->finish(false); error != 0) return std::unexpected(error);
        return {};
    }
    standardOutput_->flush();
    if (*standardOutput_) return {};
    const auto* buffer = dynamic_cast<const DescriptorBuffer*>(standardOutput_->rdbuf());
    return std::unexpected(buffer != nullptr && buffer->firstError() != 0 ? buffer->firstError()
                                                                          : EIO);
}

}  // namespace estuvane

// Where a command's output goes, in one way for every command: standard output, a device
// or FIFO written directly, or a regular file replaced whole (the file a link names).
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/descriptor_stream.h"

namespace estuvane {

class OutputSink {
  public:
    // Standard output: the stream given. When its buffer is a DescriptorBuffer, a failed
    // write is told by its errno, else as EIO.
    static OutputSink standardOutput(std::ostream& out);

    // The file at path, which must not be empty. A path that names standard output
    // (/dev/stdout, the file the shell redirected it to) is standardOutput(out); a
    // device, FIFO or socket is opened and written directly; a regular file, or a name
    // not yet taken, is written atomically beside the file at the end of its links
    // (at most 40), keeping the mode of the file replaced. Fails with the errno: EISDIR,
    // ELOOP, EACCES (or EROFS) for a file this user may not write, those of open().
    static std::expected<OutputSink, int> open(const std::string& path, std::ostream& out);

    OutputSink(OutputSink&&) noexcept;
    OutputSink& operator=(OutputSink&&) = delete;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    ~OutputSink();  // an atomic file never finished is removed

    std::ostream& stream();
    bool isStandardOutput() const { return standardOutput_ != nullptr; }

    // Writes out everything: standard output flushed, a device's descriptor closed, an
    // atomic file synced and renamed into place. Fails with the errno of the first
    // failed write, sync, close or rename; a failed atomic file is removed.
    std::expected<void, int> finish();

  private:
    OutputSink() = default;

    std::ostream* standardOutput_ = nullptr;
    std::optional<AtomicFile> atomic_;
    std::unique_ptr<DescriptorBuffer> direct_;
    std::unique_ptr<std::ostream> directStream_;
};

}  // namespace estuvane

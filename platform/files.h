// Files read from the system: an owning descriptor, the open of a regular file for
// reading, and the error numbers of the system's refusals.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "base/error_number.h"
#include "base/input_file.h"

namespace estuvane {

// An open file descriptor, closed when its owner goes.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return descriptor_; }  // -1 when none is held
    bool isOpen() const { return descriptor_ >= 0; }

  private:
    int descriptor_ = -1;
};

// The machine's files.
FileSystem& systemFiles();

// The error number for the errno of a failed open: 53, 64, 70, 75 or 76.
ErrorNumber openErrorNumber(int systemError);

}  // namespace estuvane

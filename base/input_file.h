// Files as the readers of outside input see them: opened by name, read front to back;
// in memory for standard input read whole and for the tests.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "base/error_number.h"

namespace estuvane {

// One file open for reading, front to back.
class InputFile {
  public:
    virtual ~InputFile() = default;
    // Reads the next bytes into `into`, at most its size; 0 at the end. A read error
    // ends the file: no more bytes come after it, and readError() tells it.
    virtual std::size_t read(std::span<char> into) = 0;
    // The errno of the failed read that ended the file early; 0 when it ended at its end.
    virtual int readError() const { return 0; }
};

// Where files are opened by name.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens a regular file for reading. A name that is empty or missing gives 53, a
    // missing directory on its path 76, a name that is no valid file name (too long,
    // or holding a NUL byte) 64, a refused permission 70; a directory, FIFO, device or
    // socket gives 75 and is never opened, so nothing waits for a writer.
    virtual std::expected<std::unique_ptr<InputFile>, ErrorNumber> openForReading(
        const std::string& path) = 0;
};

// A file whose bytes are held in memory: standard input read whole, or a test's file.
std::unique_ptr<InputFile> memoryFile(std::string bytes);

// At most `count` bytes from the front of the file (fewer at its end or at a failed read,
// which the file then tells again), for a look at what kind of file it is.
std::string readFront(InputFile& file, std::size_t count);

// The file read as it comes after the bytes `front` already taken from it.
std::unique_ptr<InputFile> withFront(std::string front, std::unique_ptr<InputFile> rest);

}  // namespace estuvane

// Standard input as a station file: read once, held in memory when small and spooled to
// an unnamed temporary file when larger, so that memory stays bounded and each reader of
// a batch command opens it anew; or read as it comes by a command that reads it once.
#pragma once

#include <cstddef>
#include <expected>
#include <istream>
#include <memory>
#include <string>

#include "platform/files.h"

namespace estuvane {

// How much of standard input a command holds in memory before it spools the rest.
inline constexpr std::size_t standardInputMemoryBytes = std::size_t{256} * 1024;

class StandardInput final : public FileSystem {
  public:
    // Reads all of in: up to memoryBytes are held in memory, a longer input goes whole to
    // a temporary file in $TMPDIR (else /tmp) that has no name, so that nothing is left
    // however the program ends. Fails with the errno of the file's creation or a write.
    static std::expected<std::unique_ptr<StandardInput>, int> read(std::istream& in,
                                                                   std::size_t memoryBytes);
    // Standard input that holds these bytes (a later "-", which finds it at its end, or
    // a test's).
    static std::unique_ptr<StandardInput> fromBytes(std::string bytes);

    // "-": a reader of standard input from its start; any other name as systemFiles()
    // opens it.
    std::expected<std::unique_ptr<InputFile>, ErrorNumber> openForReading(
        const std::string& path) override;

  private:
    std::string bytes_;     // the whole input, when held in memory
    FileDescriptor spool_;  // else the temporary file that holds it
};

// A file read from the stream as it comes, in chunks (a failed stream is a read error,
// EIO), after the bytes `front` already taken from it: for a command that reads standard
// input once.
std::unique_ptr<InputFile> streamInput(std::istream& in, std::string front = {});

// At most `count` bytes from the front of the stream (fewer at its end), for a look at
// what kind of file it is before it is read as it comes.
std::string readFront(std::istream& in, std::size_t count);

}  // namespace estuvane

/*
 * Turns a stream into input that can be opened again and again, or wraps it for a single pass.
 * StandardInput::read pulls chunks through a StreamFile into bytes_ until the next one would pass
 * memoryBytes, then moves everything to the unnamed file in spool_, so that one of the two holds
 * the whole input. openForReading starts a new reader on whichever that is. For the single pass,
 * the bytes that readFront took are handed to streamInput as front, and the reader gives them
 * again before the rest.
 */
#include "commands/standard_input.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace estuvane {

namespace {

constexpr std::size_t chunkBytes = std::size_t{64} * 1024;

// The directory for the temporary file: $TMPDIR when set, else /tmp.
std::string temporaryDirectory() {
    const char* given = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset: with it, the name built in unnamedFile would start at the
    // root, "/estuvane-input.XXXXXX".
    return given != nullptr && *given != '\0' ? std::string(given) : std::string("/tmp");
}

// A file with no name, open for reading and writing: O_TMPFILE where the file system has
// it, else a name removed as soon as it is made.
std::expected<FileDescriptor, int> unnamedFile() {
    const std::string directory = temporaryDirectory();
    FileDescriptor file(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // Any failure of the first open leads on to the named file, and its errno is dropped: the
    // caller sees the one of mkostemp.
    if (file.isOpen()) return file;
    std::string pattern = directory + "/estuvane-input.XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor named(::mkostemp(name.data(), O_CLOEXEC));
    if (!named.isOpen()) return std::unexpected(errno);
    ::unlink(name.data());
    // With its name gone the file lasts only while a descriptor on it is open; closing this one
    // frees the space.
    return named;
}

std::expected<void, int> writeAll(int descriptor, std::string_view bytes) {
    // Each pass writes at least one byte or fails.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of nothing sets no errno, so it is given as EIO; going round again could loop
        // for ever.
        if (written <= 0) return std::unexpected(written < 0 ? errno : EIO);
        // write may take less than asked: 40000 of 65536 bytes leave 25536 for the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// The spooled file from its start, each reader at its own offset (pread), so that several
// threads may read it at once.
class SpoolFile final : public InputFile {
  public:
    // The descriptor is borrowed and not closed here: the StandardInput that owns it must outlive
    // its readers.
    explicit SpoolFile(int descriptor) : descriptor_(descriptor) {}
    std::size_t read(std::span<char> into) override {
        if (ended_ || into.empty()) return 0;
        ssize_t count = -1;
        do {
            // pread leaves the descriptor's own position alone, which the writes left at the end,
            // so no rewind is needed.
            count = ::pread(descriptor_, into.data(), into.size(), offset_);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            if (count < 0) readError_ = errno;
            // The end and an error both stick: later calls give 0 without another pread, and
            // readError() tells the two apart.
            ended_ = true;
            return 0;
        }
        offset_ += count;
        return static_cast<std::size_t>(count);
    }
    int readError() const override { return readError_; }

  private:
    int descriptor_;
    off_t offset_ = 0;
    bool ended_ = false;
    int readError_ = 0;
};

class StreamFile final : public InputFile {
  public:
    StreamFile(std::istream& in, std::string front) : in_(in), front_(std::move(front)) {}
    std::size_t read(std::span<char> into) override {
        // A call that begins in front returns bytes of front only, even with room to spare: a
        // front of 10 bytes read 4 at a time gives 4, 4 and 2, and the call after that goes to the
        // stream.
        if (frontTaken_ < front_.size() && !into.empty()) {
            const std::size_t count = std::min(into.size(), front_.size() - frontTaken_);
            std::copy_n(front_.data() + frontTaken_, count, into.data());
            frontTaken_ += count;
            return count;
        }
        if (ended_ || into.empty()) return 0;
        in_.read(into.data(), static_cast<std::streamsize>(into.size()));
        const auto count = static_cast<std::size_t>(in_.gcount());
        // A short last chunk also sets the stream's fail bit, so the count decides: those bytes
        // are returned and the next call finds 0.
        if (count == 0) {
            ended_ = true;
            // bad() and not fail(), which a plain end sets too.
            if (in_.bad()) readError_ = EIO;
        }
        return count;
    }
    int readError() const override { return readError_; }

  private:
    std::istream& in_;
    std::string front_;  // read before, given first
    std::size_t frontTaken_ = 0;
    bool ended_ = false;
    int readError_ = 0;
};

}  // namespace

std::expected<std::unique_ptr<StandardInput>, int> StandardInput::read(std::istream& in,
                                                                       std::size_t memoryBytes) {
    auto input = std::make_unique<StandardInput>();
    StreamFile stream(in, {});
    std::array<char, chunkBytes> chunk{};
    // One pass per chunk of the input: bounded by its length.
    for (;;) {
        const std::size_t count = stream.read(chunk);
        if (count == 0) break;
        const std::string_view bytes(chunk.data(), count);
        // With 262144 bytes allowed, four full chunks of 65536 fit exactly; one byte more opens
        // the spool.
        if (!input->spool_.isOpen() && input->bytes_.size() + count <= memoryBytes) {
            input->bytes_.append(bytes);
            continue;
        }
        if (!input->spool_.isOpen()) {
            auto file = unnamedFile();
            if (!file) return std::unexpected(file.error());
            input->spool_ = std::move(*file);
            // The bytes held so far go in before the current chunk, or the file would be out of
            // order.
            if (auto written = writeAll(input->spool_.get(), input->bytes_); !written) {
                return std::unexpected(written.error());
            }
            // The swap gives the memory back, where clear() may keep the capacity.
            std::string().swap(input->bytes_);
        }
        if (auto written = writeAll(input->spool_.get(), bytes); !written) {
            return std::unexpected(written.error());
        }
    }
    // The loop ends alike on the end and on a failure; without this test a cut-off input would
    // pass for a whole one.
    if (stream.readError() != 0) return std::unexpected(stream.readError());
    return input;
}

std::unique_ptr<StandardInput> StandardInput::fromBytes(std::string bytes) {
    auto input = std::make_unique<StandardInput>();
    input->bytes_ = std::move(bytes);
    return input;
}

std::expected<std::unique_ptr<InputFile>, ErrorNumber> StandardInput::openForReading(
    const std::string& path) {
    if (path != "-") return systemFiles().openForReading(path);
    // The spool is asked first, since bytes_ is empty once the input has moved there.
    if (spool_.isOpen()) return std::make_unique<SpoolFile>(spool_.get());
    return memoryFile(bytes_);
}

std::unique_ptr<InputFile> streamInput(std::istream& in, std::string front) {
    return std::make_unique<StreamFile>(in, std::move(front));
}

// A bad stream keeps its state, so the reader made afterwards gives front and then reports EIO.
std::string readFront(std::istream& in, std::size_t count) {
    std::string front(count, '\0');
    in.read(front.data(), static_cast<std::streamsize>(count));
    front.resize(static_cast<std::size_t>(in.gcount()));
    if (!in.bad()) in.clear();  // the end met early is no fault: the reader meets it again
    return front;
}

}  // namespace estuvane

/*
 * Tests opening and reading through the file system object, plus the error mapping and descriptor
 * ownership beneath it. The open cases build real files, a link, a FIFO and a directory in a
 * temporary directory, then compare each result with an expected error number or none. The reading
 * tests drain a file through readAll with several buffer sizes, for a disk file and for one in
 * memory. The last test follows one pipe descriptor through two moves.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

// Everything left in the file, read in pieces of `pieceBytes`.
std::string readAll(InputFile& file, std::size_t pieceBytes) {
    std::string bytes;
    // pieceBytes must be above zero: an empty buffer makes a disk file's read return 0, which
    // would pass for the end of the file.
    std::vector<char> piece(pieceBytes);
    // Each pass reads at least one byte or ends: bounded by the file's size.
    for (std::size_t count = file.read(piece); count > 0; count = file.read(piece)) {
        // Only the first count bytes are new; after a short read the rest of the buffer still
        // holds an earlier piece.
        bytes.append(piece.data(), count);
    }
    return bytes;
}

class SystemFilesTest : public ::testing::Test {
  protected:
    std::string pathOf(const std::string& name) const { return directory.pathOf(name); }
    std::string write(const std::string& name, const std::string& bytes) const {
        return directory.write(name, bytes);
    }

    // GoogleTest builds a new fixture for each test, so the station.txt of one test is not the
    // object another one writes through.
    TemporaryDirectory directory;
};

struct OpenCase {
    std::string name;
    std::string path;
    std::optional<ErrorNumber> errorNumber;  // none: opens
};

TEST_F(SystemFilesTest, OpenRefusesWhatIsNoRegularFileAndMapsTheSystemsErrors) {
    write("station.txt", "STATION\r\n");
    std::filesystem::create_directory(directory.path() / "folder");
    ASSERT_EQ(mkfifo(pathOf("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(pathOf("station.txt"), directory.path() / "link.txt");
    write("locked.txt", "STATION\r\n");
    std::filesystem::permissions(directory.path() / "locked.txt", std::filesystem::perms::none);

    // The two pathNotFound cases take different routes: nodir/missing.txt fails with ENOENT and
    // needs the look at its parent, while station.txt/x fails with ENOTDIR, which maps directly.
    // The NUL case starts with the path of an existing file, so a C string cut at the NUL would
    // open it.
    std::vector<OpenCase> cases = {
        {"regular file", pathOf("station.txt"), std::nullopt},
        {"link to a regular file", pathOf("link.txt"), std::nullopt},
        {"empty name", "", ErrorNumber::fileNotFound},
        {"missing file", pathOf("missing.txt"), ErrorNumber::fileNotFound},
        {"missing directory", pathOf("nodir/missing.txt"), ErrorNumber::pathNotFound},
        {"a file used as a directory", pathOf("station.txt/x"), ErrorNumber::pathNotFound},
        {"directory", pathOf("folder"), ErrorNumber::pathAccess},
        {"directory with slash", pathOf("folder") + "/", ErrorNumber::pathAccess},
        {"FIFO, without blocking", pathOf("pipe"), ErrorNumber::pathAccess},
        {"device", "/dev/null", ErrorNumber::pathAccess},
        {"component too long", pathOf(std::string(300, 'a')), ErrorNumber::badFileName},
        {"NUL byte in the name", pathOf("station.txt") + std::string(1, '\0') + "x",
         ErrorNumber::badFileName},
    };
    // Permission bits do not stop root.
    if (geteuid() != 0) {
        cases.push_back({"unreadable", pathOf("locked.txt"), ErrorNumber::permissionDenied});
    }

    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = systemFiles().openForReading(c.path);
        if (!c.errorNumber) {
            ASSERT_TRUE(opened.has_value()) << "error " << opened.error();
        } else {
            // This must end the test on failure, because error() may not be called on a result
            // that holds a file.
            ASSERT_FALSE(opened.has_value());
            EXPECT_EQ(opened.error(), *c.errorNumber);
        }
    }
}

TEST(OpenErrorNumber, TheSystemsRefusalsAsErrorNumbers) {
    const std::vector<std::pair<int, ErrorNumber>> cases = {
        {ENOENT, ErrorNumber::fileNotFound},     {ENOTDIR, ErrorNumber::pathNotFound},
        {EACCES, ErrorNumber::permissionDenied}, {EPERM, ErrorNumber::permissionDenied},
        {EISDIR, ErrorNumber::pathAccess},       {ENAMETOOLONG, ErrorNumber::badFileName},
        {ELOOP, ErrorNumber::fileNotFound},  // every other refusal
    };
    for (const auto& [systemError, number] : cases) {
        SCOPED_TRACE(systemError);
        EXPECT_EQ(openErrorNumber(systemError), number);
    }
}

TEST_F(SystemFilesTest, AnOpenedFileReadsAsItsBytesInPiecesOfAnySize) {
    std::string bytes;
    // The carriage returns and the 0x1A byte after each line must come through unchanged, and
    // reading must go on past them. The total is 63890 bytes, so 4096 takes at least 16 reads and
    // 1 << 20 exceeds the whole file.
    for (int i = 0; i < 5000; ++i) bytes += "LINE " + std::to_string(i) + "\r\n\x1a\n";
    const std::string path = write("station.txt", bytes);
    for (const std::size_t pieceBytes :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(pieceBytes);
        auto opened = systemFiles().openForReading(path);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(readAll(**opened, pieceBytes), bytes);
        // The first drain made the file drop its descriptor at the end, so this read returns 0
        // without a system call.
        EXPECT_EQ(readAll(**opened, pieceBytes), "");  // the end stays the end
    }
}

TEST(MemoryFile, ReadsItsBytesInPiecesOfAnySize) {
    const std::string bytes = "M2       1.5     120\r\n";
    // The text is 22 bytes, which 3 does not divide, so at least one read must return less than a
    // full piece.
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
        SCOPED_TRACE(pieceBytes);
        const auto file = memoryFile(bytes);
        EXPECT_EQ(readAll(*file, pieceBytes), bytes);
        EXPECT_EQ(readAll(*file, pieceBytes), "");
    }
}

TEST(FileDescriptorTest, ClosesWhatItOwnsOnceAndHandsItOnWhenMoved) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The number is kept apart from its owners because it is still needed for the check after they
    // are gone.
    const int readEnd = pipeEnds[0];
    ::close(pipeEnds[1]);
    {
        FileDescriptor first(readEnd);
        FileDescriptor second(std::move(first));
        EXPECT_EQ(second.get(), readEnd);
        FileDescriptor third;
        third = std::move(second);
        // F_GETFD fails on a closed descriptor, so it probes the state without reading from the
        // pipe.
        EXPECT_NE(fcntl(readEnd, F_GETFD), -1);  // still open
    }
    EXPECT_EQ(fcntl(readEnd, F_GETFD), -1);  // closed when the last owner went
}

}  // namespace
}  // namespace estuvane

/*
 * Checks that an output file shows its new contents only once committed. The fixture reads files
 * back as raw bytes and counts the directory's entries, which is how a leftover temporary file
 * would be noticed. The tests cover a committed file, one destroyed without a commit, and two
 * paths that create must refuse.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator()));
    }

    TemporaryDirectory directory;
};

TEST_F(AtomicFileTest, CommittedContentsReplaceTheFileKeepingItsMode) {
    const fs::path path = directory.path() / "out.csv";
    { std::ofstream(path) << "old contents"; }
    // 0640 differs from the 0644 a new file would get under a umask of 022, so the later check can
    // tell a copied mode from a default one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto file = AtomicFile::create(path.string());
    ASSERT_TRUE(file.has_value());
    // 200,000 bytes overflow the 65,536-byte buffer, so part of them is already in the temporary
    // file when path is read before the commit.
    const std::string big(200'000, 'x');  // more than the buffer holds
    file->stream() << "new\r\n" << big;
    EXPECT_EQ(read(path), "old contents");  // nothing shows before the commit
    ASSERT_TRUE(file->commit().has_value());
    EXPECT_EQ(read(path), "new\r\n" + big);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The rename used up the temporary name, so only path remains.
    EXPECT_EQ(entries(), 1U);
}

TEST_F(AtomicFileTest, AFileNeverCommittedLeavesNothing) {
    const fs::path path = directory.path() / "out.csv";
    {
        auto file = AtomicFile::create(path.string());
        ASSERT_TRUE(file.has_value());
        file->stream() << "half a batch";
        EXPECT_EQ(entries(), 1U);  // the temporary file
    }
    EXPECT_EQ(entries(), 0U);
}

TEST_F(AtomicFileTest, PlacesThatCannotHoldTheFile) {
    const struct {
        fs::path path;
        int error;
    } rows[] = {
        {directory.path() / "no-such-directory" / "out.csv", ENOENT},
        {directory.path(), EISDIR},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.string());
        const auto file = AtomicFile::create(row.path.string());
        ASSERT_FALSE(file.has_value());
        EXPECT_EQ(file.error(), row.error);
    }
    // A refused create must not leave a temporary file behind.
    EXPECT_EQ(entries(), 0U);
}

}  // namespace
}  // namespace estuvane

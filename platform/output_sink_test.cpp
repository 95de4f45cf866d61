/*
 * Opens sinks on links, directories and devices, writes through stream() and checks what finish()
 * leaves behind or reports. Refused names must fail in open() already, while a failed write may be
 * told only by finish(), so the tests look at both results.
 */
#include "platform/output_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which no expected text here equals.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Where each name leads: the file that ends up holding the output (beside the links,
// which stay links), or the errno of the refusal.
TEST(OutputSink, ALinkIsWrittenThroughAndNothingElseChanges) {
    TemporaryDirectory directory;
    const fs::path& root = directory.path();
    directory.write("target.txt", "old");
    fs::create_symlink("target.txt", root / "link");
    fs::create_directory(root / "sub");
    // This target counts from sub, where the link lies, so the name leads through two links to
    // target.txt.
    fs::create_symlink("../link", root / "sub" / "up");
    fs::create_symlink("new.txt", root / "dangling");
    fs::create_symlink("loop", root / "loop");
    const struct {
        std::string name;
        std::string written;  // empty: refused
        int error;
    } rows[] = {
        {"link", "target.txt", 0}, {"sub/up", "target.txt", 0}, {"dangling", "new.txt", 0},
        {"loop", "", ELOOP},       {"sub", "", EISDIR},         {"none/x.txt", "", ENOENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::ostringstream standardOutput;
        auto sink = OutputSink::open((root / row.name).string(), standardOutput);
        if (row.written.empty()) {
            ASSERT_FALSE(sink.has_value());
            EXPECT_EQ(sink.error(), row.error);
            continue;
        }
        ASSERT_TRUE(sink.has_value());
        EXPECT_FALSE(sink->isStandardOutput());
        // The text carries the row's name, because two rows write target.txt and the first one's
        // output must not pass for the second's.
        sink->stream() << "new " << row.name;
        ASSERT_TRUE(sink->finish().has_value());
        EXPECT_EQ(contents(root / row.written), "new " + row.name);
        // A rename onto the link's own name would have left a regular file here.
        EXPECT_TRUE(fs::is_symlink(root / row.name));
    }
    // The six are target.txt, link, sub, dangling, loop and new.txt; up lies inside sub and is not
    // counted. A temporary file left behind would make it more.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 6);
}

TEST(OutputSink, ADeviceIsWrittenDirectlyAndItsFailureTold) {
    std::ostringstream standardOutput;
    auto null = OutputSink::open("/dev/null", standardOutput);
    ASSERT_TRUE(null.has_value());
    null->stream() << std::string(200'000, 'x');
    EXPECT_TRUE(null->finish().has_value());

    // This device opens normally but fails each write with ENOSPC, so the error appears only once
    // the bytes are written out.
    auto full = OutputSink::open("/dev/full", standardOutput);
    ASSERT_TRUE(full.has_value());
    full->stream() << "lost";
    const auto finished = full->finish();
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error(), ENOSPC);
}

TEST(OutputSink, AFailedStandardOutputGivesTheErrnoOfItsWrite) {
    const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    DescriptorBuffer buffer(descriptor, true);
    std::ostream out(&buffer);
    // The sink keeps only a pointer to out, so the buffer and the stream are declared before it
    // and outlive it. finish() finds the DescriptorBuffer behind the stream and takes its errno;
    // with another kind of buffer the answer would be EIO.
    OutputSink sink = OutputSink::standardOutput(out);
    sink.stream() << "lost";
    const auto finished = sink.finish();
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error(), ENOSPC);
}

}  // namespace
}  // namespace estuvane

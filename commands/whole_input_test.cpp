#include "commands/whole_input.h"

#include <gtest/gtest.h>

#include <expected>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

using namespace std::string_literals;

// Gives its bytes, then fails the next read as a disk that fails part way would.
class FailingBuffer final : public std::streambuf {
  public:
    explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

  protected:
    int_type underflow() override { throw std::ios_base::failure("read failed"); }

  private:
    std::string bytes_;
};

// A file or standard input comes whole up to the bound; one byte more is refused with
// the line the command writes, and so is a file that cannot be opened.
TEST(ReadWholeInput, GivesTheBytesUpToTheBoundOrOneLine) {
    const TemporaryDirectory directory;
    const std::string tenBytes = directory.write("ten.txt", "0123456789");
    const std::string empty = directory.write("empty.txt", "");
    struct Case {
        std::string input;
        std::string standardInput;
        std::size_t longest;
        std::string what;
        std::expected<std::string, std::string> expected;
    };
    const std::vector<Case> cases{
        {tenBytes, "", 10, "not a list", "0123456789"},
        {tenBytes, "", 9, "not a list", std::unexpected("longer than 9 bytes: not a list")},
        {tenBytes, "", 9, "", std::unexpected("longer than 9 bytes")},
        {empty, "", 0, "not a list", ""},
        {"-", "abc\0def"s, 7, "x", "abc\0def"s},
        {"-", "abcdefgh", 7, "not a list", std::unexpected("longer than 7 bytes: not a list")},
        {"-", "", 7, "x", ""},
        {directory.pathOf("missing.txt"), "ignored", 10, "x",
         std::unexpected("cannot be read (error 53: the station file does not exist)")},
        {directory.path().string(), "", 10, "x",
         std::unexpected("cannot be read (error 75: the station file may not be read: not a "
                         "regular file, or no access)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " / " + std::to_string(c.longest));
        std::istringstream in(c.standardInput);
        EXPECT_EQ(readWholeInput(c.input, in, c.longest, c.what), c.expected);
    }
}

// Standard input whose read fails part way is not taken for the whole of it.
TEST(ReadWholeInput, RefusesStandardInputWhoseReadFails) {
    FailingBuffer buffer("the first bytes");
    std::istream in(&buffer);
    EXPECT_EQ(readWholeInput("-", in, 1000, "x"),
              std::unexpected(std::string("cannot be read (Input/output error)")));
}

}  // namespace
}  // namespace estuvane

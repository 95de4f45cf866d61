#include "station/foreign_table.h"

#include <array>

namespace estuvane {
namespace {

constexpr std::size_t linesJudged = 4;

// The commas of a line outside double quotes.
std::size_t unquotedCommas(std::string_view line) {
    std::size_t commas = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) ++commas;
    }
    return commas;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<ErrorNumber> foreignTableOf(std::string_view firstBytes) {
    const std::size_t first = [&] {
        std::size_t at = 0;
        // A UTF-8 byte order mark, as spreadsheets write it.
        if (firstBytes.starts_with("\xEF\xBB\xBF")) at = 3;
        while (at < firstBytes.size() && blank(firstBytes[at])) ++at;
        return at;
    }();
    if (first < firstBytes.size() && (firstBytes[first] == '{' || firstBytes[first] == '[')) {
        return ErrorNumber::coopsJsonGiven;
    }
    std::string_view rest = firstBytes.substr(first);
    std::size_t lines = 0;
    std::size_t commas = 0;
    // At most linesJudged passes, each taking one whole line off rest.
    while (lines < linesJudged) {
        const std::size_t end = rest.find('\n');
        // A line cut by the end of the probe is not judged.
        if (end == std::string_view::npos) break;
        const std::size_t lineCommas = unquotedCommas(rest.substr(0, end));
        if (lineCommas == 0 || (lines > 0 && lineCommas != commas)) return std::nullopt;
        commas = lineCommas;
        ++lines;
        rest.remove_prefix(end + 1);
    }
    if (lines < 2) return std::nullopt;
    return ErrorNumber::csvTableGiven;
}

std::optional<ErrorNumber> foreignTableAt(const std::string& path, FileSystem& files) {
    auto opened = files.openForReading(path);
    if (!opened) return std::nullopt;
    std::array<char, foreignTableProbeBytes> probe{};
    std::size_t held = 0;
    // Each pass reads at least one byte or ends: at most foreignTableProbeBytes passes.
    while (held < probe.size()) {
        const std::size_t count = (*opened)->read(std::span<char>(probe).subspan(held));
        if (count == 0) break;
        held += count;
    }
    return foreignTableOf(std::string_view(probe.data(), held));
}

}  // namespace estuvane

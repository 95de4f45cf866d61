#include "report/svg_document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "base/printable_text.h"

namespace estuvane {

namespace {

constexpr bool plainXml(char c) {
    return isPrintableAscii(c) && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

}  // namespace

void appendXmlText(std::string& text, std::string_view part) {
    // Most texts (coordinates, names in capitals) need nothing: one pass, one append.
    if (std::ranges::all_of(part, plainXml)) {
        text.append(part);
        return;
    }
    const bool utf8 = isShowableUtf8(part);
    for (char c : part) {
        switch (c) {
            case '&':
                text.append("&amp;");
                break;
            case '<':
                text.append("&lt;");
                break;
            case '>':
                text.append("&gt;");
                break;
            case '"':
                text.append("&quot;");
                break;
            case '\'':
                text.append("&apos;");
                break;
            default:
                text.push_back(isPrintableAscii(c) || (utf8 && c != '\x7f') ? c : '?');
        }
    }
}

std::string xmlText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendXmlText(escaped, text);
    return escaped;
}

namespace {

/*
 * A coordinate of the curve to a few places, without the general conversion (which
 * costs some 400 instructions a number, a plot has some 10,000): the value times 10^d is
 * p + e exactly, p the rounded product and e its error (Dekker's product of two halves
 * each, exact without a fused multiply-add while nothing overflows or underflows). With
 * p below 2^52 its fraction r = p - floor(p) and r - 1/2 are exact multiples of ulp(p),
 * and |e| <= ulp(p) / 2, so the sign of (r - 1/2) + e, which decides the rounding, is that
 * of r - 1/2 unless it is zero, then that of e; both zero is an exact half, to the even
 * digit. The integer so rounded is the exact value to d places, as the general
 * conversion gives it.
 */
constexpr std::array<double, 10> powersOfTen{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The parts hi + lo of a, each of 26 bits or fewer (|a| well below 2^996).
struct Halves {
    double hi, lo;
};
Halves halvesOf(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// value to `decimals` places as the digits of a whole number, when the fast way can:
// |value| times 10^decimals below 2^52, and value 0 or at least 2^-60 in size.
bool appendFewPlaces(std::string& text, double value, int decimals) {
    if (decimals < 0 || static_cast<std::size_t>(decimals) >= powersOfTen.size()) return false;
    const double scale = powersOfTen[static_cast<std::size_t>(decimals)];
    const double size = value < 0.0 ? -value : value;
    constexpr double twoTo52 = 4503599627370496.0, twoToMinus60 = 0x1p-60;
    if (!(size * scale < twoTo52)) return false;  // NaN and the infinities too
    std::uint64_t whole = 0;
    if (size >= twoToMinus60) {
        const double p = size * scale;
        const Halves a = halvesOf(size), b = halvesOf(scale);
        const double e = ((a.hi * b.hi - p) + a.hi * b.lo + a.lo * b.hi) + a.lo * b.lo;
        const double floor = static_cast<double>(static_cast<std::uint64_t>(p));
        const double aboveHalf = (p - floor) - 0.5;
        whole = static_cast<std::uint64_t>(floor);
        if (aboveHalf > 0.0 || (aboveHalf == 0.0 && (e > 0.0 || (e == 0.0 && (whole & 1U) != 0)))) {
            ++whole;
        }
    }
    std::array<char, 24> digits{};  // 2^52 has 16 digits
    char* const end = digits.data() + digits.size();
    char* first = end;
    std::uint64_t rest = whole;
    for (int place = 0; place < decimals; ++place) {  // the decimals, last first
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) *--first = '.';
    do {  // at most 16 digits
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0.0 && whole != 0) *--first = '-';  // never a negative zero
    text.append(first, static_cast<std::size_t>(end - first));
    return true;
}

}  // namespace

void appendSvgNumber(std::string& text, double value, int decimals) {
    if (appendFewPlaces(text, value, decimals)) return;
    std::array<char, 400> digits{};  // %f of the largest double has 309 digits
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed, decimals);
    const std::string_view shown(
        digits.data(), error == std::errc{} ? static_cast<std::size_t>(end - digits.data()) : 0);
    if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string_view::npos) {
        text.append(shown.substr(1));
    } else {
        text.append(shown);
    }
}

std::string svgNumber(double value, int decimals) {
    std::string text;
    appendSvgNumber(text, value, decimals);
    return text;
}

namespace {

void appendAttributes(std::string& text, SvgAttributes attributes) {
    for (const SvgAttribute& attribute : attributes.list()) {
        text.append(" ").append(attribute.name).append("=\"");
        if (attribute.isNumber) {
            appendSvgNumber(text, attribute.number, attribute.decimals);
        } else {
            appendXmlText(text, attribute.text);
        }
        text.push_back('"');
    }
}

void endTag(std::string& text, SvgLine line) {
    if (line == SvgLine::ends) text.push_back('\n');
}

}  // namespace

SvgDocument::SvgDocument(double width, double height, SvgAttributes attributes) {
    text_.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const std::string viewBox = "0 0 " + svgNumber(width) + " " + svgNumber(height);
    text_.append("<svg");
    appendAttributes(text_, {{"xmlns", "http://www.w3.org/2000/svg"},
                             {"version", "1.1"},
                             {"width", width},
                             {"height", height},
                             {"viewBox", viewBox}});
    appendAttributes(text_, attributes);
    text_.append(">\n");
}

void SvgDocument::start(std::string_view name, SvgAttributes attributes, SvgLine line) {
    text_.append("<").append(name);
    appendAttributes(text_, attributes);
    text_.push_back('>');
    endTag(text_, line);
}

void SvgDocument::end(std::string_view name, SvgLine line) {
    text_.append("</").append(name).append(">");
    endTag(text_, line);
}

void SvgDocument::empty(std::string_view name, SvgAttributes attributes, SvgLine line) {
    text_.append("<").append(name);
    appendAttributes(text_, attributes);
    text_.append("/>");
    endTag(text_, line);
}

void SvgDocument::element(std::string_view name, SvgAttributes attributes, std::string_view content,
                          SvgLine line) {
    start(name, attributes, SvgLine::continues);
    appendXmlText(text_, content);
    end(name, line);
}

void SvgDocument::polyline(std::span<const SvgPoint> points, SvgAttributes attributes) {
    text_.append("<polyline");
    appendAttributes(text_, attributes);
    text_.append(" points=\"");
    // About 14 characters a point: "1234.5,123.4 ".
    text_.reserve(text_.size() + points.size() * 14 + 4);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) text_.push_back(' ');
        appendSvgNumber(text_, points[i].x);
        text_.push_back(',');
        appendSvgNumber(text_, points[i].y);
    }
    text_.append("\"/>\n");
}

void SvgDocument::line(double x1, double y1, double x2, double y2, SvgAttributes attributes) {
    text_.append("<line x1=\"");
    appendSvgNumber(text_, x1);
    text_.append("\" y1=\"");
    appendSvgNumber(text_, y1);
    text_.append("\" x2=\"");
    appendSvgNumber(text_, x2);
    text_.append("\" y2=\"");
    appendSvgNumber(text_, y2);
    text_.push_back('"');
    appendAttributes(text_, attributes);
    text_.append("/>\n");
}

void SvgDocument::text(double x, double y, SvgAttributes attributes, std::string_view content) {
    text_.append("<text x=\"");
    appendSvgNumber(text_, x);
    text_.append("\" y=\"");
    appendSvgNumber(text_, y);
    text_.push_back('"');
    appendAttributes(text_, attributes);
    text_.push_back('>');
    appendXmlText(text_, content);
    text_.append("</text>\n");
}

std::string SvgDocument::finish() && {
    end("svg");
    return std::move(text_);
}

}  // namespace estuvane

#include "report/svg_document.h"

#include <array>
#include <charconv>

#include "base/printable_text.h"

namespace estuvane {

std::string xmlText(std::string_view text) {
    const bool utf8 = isShowableUtf8(text);
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped.append("&amp;");
                break;
            case '<':
                escaped.append("&lt;");
                break;
            case '>':
                escaped.append("&gt;");
                break;
            case '"':
                escaped.append("&quot;");
                break;
            case '\'':
                escaped.append("&apos;");
                break;
            default:
                escaped.push_back(isPrintableAscii(c) || (utf8 && c != '\x7f') ? c : '?');
        }
    }
    return escaped;
}

void appendSvgNumber(std::string& text, double value, int decimals) {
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

SvgAttributes::SvgAttributes(std::initializer_list<SvgAttribute> attributes) {
    for (const SvgAttribute& attribute : attributes) add(attribute);
}

SvgAttributes& SvgAttributes::add(const SvgAttribute& attribute) {
    text_.append(" ").append(attribute.name).append("=\"");
    text_.append(xmlText(attribute.value)).append("\"");
    return *this;
}

namespace {

void endTag(std::string& text, SvgLine line) {
    if (line == SvgLine::ends) text.push_back('\n');
}

}  // namespace

SvgDocument::SvgDocument(double width, double height, const SvgAttributes& attributes) {
    text_.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const std::string w = svgNumber(width);
    const std::string h = svgNumber(height);
    const SvgAttributes root{{"xmlns", "http://www.w3.org/2000/svg"},
                             {"version", "1.1"},
                             {"width", w},
                             {"height", h},
                             {"viewBox", "0 0 " + w + " " + h}};
    text_.append("<svg").append(root.text()).append(attributes.text()).append(">\n");
}

void SvgDocument::start(std::string_view name, const SvgAttributes& attributes, SvgLine line) {
    text_.append("<").append(name).append(attributes.text()).append(">");
    endTag(text_, line);
}

void SvgDocument::end(std::string_view name, SvgLine line) {
    text_.append("</").append(name).append(">");
    endTag(text_, line);
}

void SvgDocument::empty(std::string_view name, const SvgAttributes& attributes, SvgLine line) {
    text_.append("<").append(name).append(attributes.text()).append("/>");
    endTag(text_, line);
}

void SvgDocument::element(std::string_view name, const SvgAttributes& attributes,
                          std::string_view content, SvgLine line) {
    start(name, attributes, SvgLine::continues);
    text_.append(xmlText(content));
    end(name, line);
}

void SvgDocument::line(double x1, double y1, double x2, double y2,
                       const SvgAttributes& attributes) {
    text_.append("<line x1=\"");
    appendSvgNumber(text_, x1);
    text_.append("\" y1=\"");
    appendSvgNumber(text_, y1);
    text_.append("\" x2=\"");
    appendSvgNumber(text_, x2);
    text_.append("\" y2=\"");
    appendSvgNumber(text_, y2);
    text_.append("\"").append(attributes.text()).append("/>\n");
}

void SvgDocument::text(double x, double y, const SvgAttributes& attributes,
                       std::string_view content) {
    text_.append("<text x=\"");
    appendSvgNumber(text_, x);
    text_.append("\" y=\"");
    appendSvgNumber(text_, y);
    text_.append("\"").append(attributes.text()).append(">");
    text_.append(xmlText(content)).append("</text>\n");
}

std::string SvgDocument::finish() && {
    end("svg");
    return std::move(text_);
}

}  // namespace estuvane

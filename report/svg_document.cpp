/*
 * Builds an SVG document as text, appending front to back to one string. The constructor writes
 * the XML declaration and opens the root, each later call adds a tag or a whole element, and
 * finish closes the root and hands the string over. Numbers go through appendSvgNumber, and
 * attribute texts and content through appendXmlText, so that the form of a number and the escaping
 * are each settled in one place. Element and attribute names are written as given, and no record
 * is kept of which elements are open.
 */
#include "report/svg_document.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/message_text.h"
#include "base/printable_text.h"

namespace estuvane {

namespace {

// True for a character that can stand unchanged both in content and inside a quoted attribute
// value. Bytes outside ASCII are not plain, so a text with one takes the longer way, where its
// UTF-8 is checked.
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
    // Decided once for the whole text: a single bad byte anywhere turns every byte outside
    // printable ASCII into '?', even those of characters that are valid by themselves.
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
                // The conditional binds last, so the whole test chooses between c and '?'. A
                // character of several bytes passes through byte by byte when the text as a whole
                // is valid.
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

void appendSvgNumber(std::string& text, double value, int decimals) {
    appendUnsignedZeroFixedText(text, value, decimals);
}

std::string svgNumber(double value, int decimals) {
    std::string text;
    appendSvgNumber(text, value, decimals);
    return text;
}

namespace {

// Each attribute brings its own leading blank, so an empty list adds nothing and the end of the
// tag can follow directly.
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
    // Kept in a local because the attribute only views it, and it has to live until the list is
    // written.
    const std::string viewBox = "0 0 " + svgNumber(width) + " " + svgNumber(height);
    text_.append("<svg");
    appendAttributes(text_, {{"xmlns", "http://www.w3.org/2000/svg"},
                             {"version", "1.1"},
                             {"width", width},
                             {"height", height},
                             {"viewBox", viewBox}});
    // These follow in the same tag, so they must not repeat one of the five names above: XML
    // allows an attribute name only once in a tag. The same holds for the coordinates that line
    // and text write themselves.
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
    // Always continues, whatever line says: a line end here would become part of the content. line
    // applies after the closing tag only.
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
    // The blank goes before every point but the first, so none trails; with no points the
    // attribute is written empty.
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

// Callable only on an rvalue, as in std::move(document).finish(), since it empties the document.
// Only the root is closed here; an element still open stays open in the text.
std::string SvgDocument::finish() && {
    end("svg");
    // text_ is a member, so without the move the return would copy the whole document.
    return std::move(text_);
}

}  // namespace estuvane

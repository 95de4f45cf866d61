// An SVG document written front to back: its elements and their attributes, numbers as
// the document writes them, and every text escaped for XML.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace estuvane {

// Text for XML content and attribute values: & < > " ' escaped; text that is valid
// UTF-8 without control characters kept as it is, else each byte that is not printable
// ASCII becomes '?', so that the document is valid whatever the station file.
std::string xmlText(std::string_view text);

// A finite value to `decimals` (0 to 17) places, as printf's %.*f writes it, but never a
// negative zero: a coordinate or label is never "-0.0". svgNumber(12.34) is "12.3".
std::string svgNumber(double value, int decimals = 1);
void appendSvgNumber(std::string& text, double value, int decimals = 1);

// One attribute: its value a text (escaped when written) or a finite number (to a tenth,
// as svgNumber).
struct SvgAttribute {
    SvgAttribute(std::string_view attributeName, std::string_view text)
        : name(attributeName), value(text) {}
    SvgAttribute(std::string_view attributeName, double number)
        : name(attributeName), value(svgNumber(number)) {}

    std::string_view name;  // an SVG attribute's name, the program's own
    std::string value;
};

// The attributes of one element, in the order added, as the element writes them: each
// with a blank before it, `name="value"`.
class SvgAttributes {
  public:
    SvgAttributes() = default;
    SvgAttributes(std::initializer_list<SvgAttribute> attributes);

    SvgAttributes& add(const SvgAttribute& attribute);
    std::string_view text() const { return text_; }
    bool empty() const { return text_.empty(); }

  private:
    std::string text_;
};

// Whether an element's tag ends its line in the document; the document is laid out for
// a reader of its text, one element a line, some with their title on the same line.
enum class SvgLine : bool { continues, ends };

class SvgDocument {
  public:
    // The XML declaration and the opening of the root of a picture width x height user
    // units, its view box the same, with these attributes (a font, a fill).
    SvgDocument(double width, double height, const SvgAttributes& attributes);

    // <name attributes>, its content to follow.
    void start(std::string_view name, const SvgAttributes& attributes = {},
               SvgLine line = SvgLine::ends);
    // </name>
    void end(std::string_view name, SvgLine line = SvgLine::ends);
    // <name attributes/>
    void empty(std::string_view name, const SvgAttributes& attributes,
               SvgLine line = SvgLine::ends);
    // <name attributes>content</name>, the content escaped.
    void element(std::string_view name, const SvgAttributes& attributes, std::string_view content,
                 SvgLine line = SvgLine::ends);

    // A line from x1, y1 to x2, y2, and a text whose baseline starts at x, y (the
    // attributes may move its anchor): each on a line of its own.
    void line(double x1, double y1, double x2, double y2, const SvgAttributes& attributes);
    void text(double x, double y, const SvgAttributes& attributes, std::string_view content);

    // The document with its root closed.
    std::string finish() &&;

  private:
    std::string text_;
};

}  // namespace estuvane

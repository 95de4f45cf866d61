// An SVG document written front to back: its elements and their attributes, numbers as
// the document writes them, and every text escaped for XML.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace estuvane {

// Text for XML content and attribute values: & < > " ' escaped; text that is valid
// UTF-8 without control characters kept as it is, else each byte that is not printable
// ASCII becomes '?', so that the document is valid whatever the station file.
std::string xmlText(std::string_view text);
void appendXmlText(std::string& text, std::string_view part);

// A finite value to `decimals` (0 to 17) places, as printf's %.*f writes it, but never a
// negative zero: a coordinate or label is never "-0.0". svgNumber(12.34) is "12.3".
std::string svgNumber(double value, int decimals = 1);
void appendSvgNumber(std::string& text, double value, int decimals = 1);

// One attribute: its value a text (escaped when written) or a finite number (as
// svgNumber writes it, to a tenth unless `places` says). The text is viewed, not copied:
// it must outlive the writing of the element it is given to.
struct SvgAttribute {
    constexpr SvgAttribute(std::string_view attributeName, std::string_view value)
        : name(attributeName), text(value) {}
    constexpr SvgAttribute(std::string_view attributeName, double value, int places = 1)
        : name(attributeName), number(value), decimals(places), isNumber(true) {}

    std::string_view name;  // an SVG attribute's name, the program's own
    std::string_view text;
    double number = 0.0;
    int decimals = 1;
    bool isNumber = false;
};

// The attributes of one element, in the order they are written: a view of a braced list
// or of a vector of them, as the parameter of the call that writes the element.
class SvgAttributes {
  public:
    constexpr SvgAttributes() = default;
    constexpr SvgAttributes(std::initializer_list<SvgAttribute> attributes)
        : attributes_(attributes.begin(), attributes.size()) {}
    constexpr SvgAttributes(const std::vector<SvgAttribute>& attributes)
        : attributes_(attributes) {}

    constexpr std::span<const SvgAttribute> list() const { return attributes_; }

  private:
    std::span<const SvgAttribute> attributes_;
};

// A point of the picture, in user units from its top left corner.
struct SvgPoint {
    double x = 0.0;
    double y = 0.0;
};

// Whether an element's tag ends its line in the document; the document is laid out for
// a reader of its text, one element a line, some with their title on the same line.
enum class SvgLine : bool { continues, ends };

// The document's text, front to back: each element written whole by one call, or opened
// by start and closed by end (the caller nests them); the root is closed by finish.
class SvgDocument {
  public:
    // The XML declaration and the opening of the root of a picture width x height user
    // units, its view box the same, with these attributes (a font, a fill).
    SvgDocument(double width, double height, SvgAttributes attributes);

    // <name attributes>, its content to follow.
    void start(std::string_view name, SvgAttributes attributes = {}, SvgLine line = SvgLine::ends);
    // </name>
    void end(std::string_view name, SvgLine line = SvgLine::ends);
    // <name attributes/>
    void empty(std::string_view name, SvgAttributes attributes, SvgLine line = SvgLine::ends);
    // <name attributes>content</name>, the content escaped.
    void element(std::string_view name, SvgAttributes attributes, std::string_view content,
                 SvgLine line = SvgLine::ends);

    // A line through the points in turn, after its attributes: <polyline ... points="x,y x,y"/>
    // on a line of its own.
    void polyline(std::span<const SvgPoint> points, SvgAttributes attributes);
    // A line from x1, y1 to x2, y2, and a text whose baseline starts at x, y (the
    // attributes may move its anchor): each on a line of its own.
    void line(double x1, double y1, double x2, double y2, SvgAttributes attributes);
    void text(double x, double y, SvgAttributes attributes, std::string_view content);

    // The document with its root closed.
    std::string finish() &&;

  private:
    std::string text_;
};

}  // namespace estuvane

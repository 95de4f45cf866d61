#include "report/svg_document.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

using namespace std::string_view_literals;

TEST(SvgDocument, XmlTextEscapesMarkupAndHidesWhatIsNotText) {
    struct Row {
        std::string_view input;
        std::string_view expected;
    };
    const std::vector<Row> rows{
        {"", ""},
        {"SEATTLE, PUGET SOUND", "SEATTLE, PUGET SOUND"},
        {"A&B <c> \"d\" 'e'", "A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
        {"&amp;", "&amp;amp;"},  // escaped again, never taken for an entity
        {"Troms\xc3\xb8 \xe2\x80\x94 \xf0\x9f\x8c\x8a",
         "Troms\xc3\xb8 \xe2\x80\x94 \xf0\x9f\x8c\x8a"},
        // One control byte and every byte that is not printable ASCII is shown as '?'.
        {"x\0y\x1b\xc3\xa9"sv, "x?y???"},
        {"a\tb", "a?b"},
        {"line\nbreak\r", "line?break?"},
        {"\x7f", "?"},
        {"<\x01>", "&lt;?&gt;"},
        {"\xc2\x85", "??"},       // a C1 control, as UTF-8
        {"\xff\xfe", "??"},       // not UTF-8
        {"\xc0\xaf", "??"},       // an overlong '/'
        {"\xed\xa0\x80", "???"},  // a surrogate
        {"caf\xc3", "caf?"},      // cut inside a character
        {"\xc3\xa9\x7f", "???"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << '"' << row.expected << '"');
        EXPECT_EQ(xmlText(row.input), row.expected);
    }
}

TEST(SvgDocument, NumbersAsPrintfWritesThemWithoutNegativeZero) {
    struct Row {
        double value;
        int decimals;
        std::string_view expected;
    };
    const std::vector<Row> rows{
        {12.34, 1, "12.3"},
        {-4.0, 1, "-4.0"},
        {-0.04, 1, "0.0"},
        {-0.0, 1, "0.0"},
        {0.05, 1, "0.1"},
        {1199.96, 1, "1200.0"},
        {2.25, 1, "2.2"},  // an exact half goes to the even digit, as printf's
        {0.0, 0, "0"},
        {-0.4, 0, "0"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.35, 2, "0.35"},
        {-0.25, 2, "-0.25"},
        {-0.001, 2, "0.00"},
        {0.1, 17, "0.10000000000000001"},
        {1e21, 0, "1000000000000000000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " to " << row.decimals);
        EXPECT_EQ(svgNumber(row.value, row.decimals), row.expected);
        std::string text = "x=";
        appendSvgNumber(text, row.value, row.decimals);
        EXPECT_EQ(text, "x=" + std::string(row.expected));
    }
}

// The text a picture 100 x 50 holds between its root's tags.
std::string bodyOf(SvgDocument document) {
    const std::string text = std::move(document).finish();
    constexpr std::string_view head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100.0\" "
        "height=\"50.0\" viewBox=\"0 0 100.0 50.0\">\n";
    constexpr std::string_view tail = "</svg>\n";
    if (!text.starts_with(head) || !text.ends_with(tail)) return "not a picture: " + text;
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

TEST(SvgDocument, RootHoldsTheViewBoxAndItsAttributes) {
    SvgDocument document(1200.0, 690.0,
                         {{"font-family", "DejaVu Sans, Arial"}, {"fill", "#222222"}});
    EXPECT_EQ(std::move(document).finish(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"1200.0\" "
              "height=\"690.0\" viewBox=\"0 0 1200.0 690.0\" font-family=\"DejaVu Sans, Arial\" "
              "fill=\"#222222\">\n"
              "</svg>\n");
}

TEST(SvgDocument, ElementsWithTheirAttributes) {
    struct Row {
        std::string_view what;
        void (*write)(SvgDocument&);
        std::string_view expected;
    };
    const std::vector<Row> rows{
        {"a line",
         [](SvgDocument& svg) {
             svg.line(1.0, 2.25, -3.0, -0.01, {{"stroke", "#222222"}, {"stroke-width", 0.8}});
         },
         "<line x1=\"1.0\" y1=\"2.2\" x2=\"-3.0\" y2=\"0.0\" stroke=\"#222222\" "
         "stroke-width=\"0.8\"/>\n"},
        {"a text without attributes",
         [](SvgDocument& svg) { svg.text(10.0, 20.04, {}, "MLLW < MSL & 'MHW'"); },
         "<text x=\"10.0\" y=\"20.0\">MLLW &lt; MSL &amp; &apos;MHW&apos;</text>\n"},
        {"a text with attributes",
         [](SvgDocument& svg) {
             svg.text(0.0, 5.0, {{"class", "tick"}, {"text-anchor", "end"}}, "\x01");
         },
         "<text x=\"0.0\" y=\"5.0\" class=\"tick\" text-anchor=\"end\">?</text>\n"},
        {"an empty element, numbers and escaped text",
         [](SvgDocument& svg) {
             svg.empty("rect", {{"x", "0"}, {"width", 850.0}, {"title", "\"a\" & b"}});
         },
         "<rect x=\"0\" width=\"850.0\" title=\"&quot;a&quot; &amp; b\"/>\n"},
        {"a group with its title on its line",
         [](SvgDocument& svg) {
             svg.start("g", {{"class", "datum"}}, SvgLine::continues);
             svg.element("title", {}, "MHW <above>");
             svg.end("g");
         },
         "<g class=\"datum\"><title>MHW &lt;above&gt;</title>\n</g>\n"},
        {"elements on one line",
         [](SvgDocument& svg) {
             svg.start("path", {{"d", "M1.0,2.0 h-10.0 Z"}}, SvgLine::continues);
             svg.element("title", {}, "low", SvgLine::continues);
             svg.empty("desc", {}, SvgLine::continues);
             svg.end("path");
         },
         "<path d=\"M1.0,2.0 h-10.0 Z\"><title>low</title><desc/></path>\n"},
        {"a group",
         [](SvgDocument& svg) {
             svg.start("g", {{"font-size", "13"}});
             svg.end("g");
         },
         "<g font-size=\"13\">\n</g>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SvgDocument svg(100.0, 50.0, {});
        row.write(svg);
        EXPECT_EQ(bodyOf(std::move(svg)), row.expected);
    }
}

TEST(SvgDocument, AttributesOfAListBuiltInTurn) {
    std::vector<SvgAttribute> attributes{{"stroke", "#a3312a"}, {"stroke-width", 1.4}};
    attributes.emplace_back("stroke-dasharray", "9 4");
    attributes.emplace_back("stroke-opacity", 0.35, 2);
    SvgDocument svg(100.0, 50.0, {});
    svg.empty("path", attributes);
    EXPECT_EQ(bodyOf(std::move(svg)),
              "<path stroke=\"#a3312a\" stroke-width=\"1.4\" stroke-dasharray=\"9 4\" "
              "stroke-opacity=\"0.35\"/>\n");
}

}  // namespace
}  // namespace estuvane

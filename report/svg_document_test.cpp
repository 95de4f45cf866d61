/*
 * Holds the SVG writer to the exact text it must give, from single characters and numbers up to
 * whole elements and their line ends. The escaping and number tests call the free functions
 * directly. The element tests write into a 100 x 50 document and compare what bodyOf leaves once
 * the root's own tags are cut away, so that an expected string shows only the calls under test.
 * Listed cases are backed by a comparison with std::to_chars over many generated values.
 */
#include "report/svg_document.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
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
        // Named by the expected text, as the input may hold control bytes that would spoil the
        // message.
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
    // Rounding goes by the exact binary value. 2.25 is a true half and goes to the even 2.2, while
    // 0.05 is stored slightly above its half and gives 0.1.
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
        // Either side of the few places' own way: 2^52 and 2^-60, ties right at them.
        {4503599627370495.5, 0, "4503599627370496"},
        {4503599627370494.5, 0, "4503599627370494"},
        {450359962737049.5, 1, "450359962737049.5"},
        {-0x1p-60, 1, "0.0"},
        {0x1p-61, 9, "0.000000000"},
        {1e-300, 3, "0.000"},
        {0.000000001, 9, "0.000000001"},
        {-0.0000000015, 9, "-0.000000001"},  // 1.49999...e-9 in binary: below the half
        {1.0000000005, 9, "1.000000001"},    // 1.00000000050000004...: above
        {12.345, 2, "12.35"},                // 12.3450000000000006394...
        {1.005, 2, "1.00"},                  // 1.00499999999999989...
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " to " << row.decimals);
        EXPECT_EQ(svgNumber(row.value, row.decimals), row.expected);
        // Starting from a text that is not empty shows that the append form keeps what is already
        // there.
        std::string text = "x=";
        appendSvgNumber(text, row.value, row.decimals);
        EXPECT_EQ(text, "x=" + std::string(row.expected));
    }
}

// The numbers of the few places' own way against the general conversion (std::to_chars,
// fixed), negative zero left out: values of every size and sign, and halves at each
// number of places with their neighbours on either side.
TEST(SvgDocument, NumbersAgreeWithTheGeneralConversion) {
    auto general = [](double value, int decimals) {
        // Room enough: the largest double has 309 digits before the point, and a sign, the point
        // and 10 decimals make 321 characters.
        std::array<char, 400> digits{};
        const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                             std::chars_format::fixed, decimals);
        std::string shown(digits.data(), converted.ptr);
        // The sign goes only when nothing but zeros follows it: "-0.00" becomes "0.00", while
        // "-0.01" keeps its sign because of the 1.
        if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string::npos) {
            shown.erase(0, 1);
        }
        return shown;
    };
    // A fixed seed: the engine's sequence is set by the standard, so a failure comes back with the
    // same values on the next run.
    std::mt19937_64 random(22);
    for (int decimals = 0; decimals <= 10; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        for (int i = 0; i < 10000; ++i) {  // a fixed count of values a number of places
            const std::uint64_t bits = random();
            // Any 64 bits read as a double: exponents from the whole range, with NaN and the
            // infinities among them.
            const double anyBits = std::bit_cast<double>(bits);
            // The top 53 bits, as many as a double holds exactly, scaled into [0, 1), then
            // multiplied by a power of ten from 10^-3 to 10^13. The lowest bit picks the sign.
            const double sized = std::ldexp(static_cast<double>(bits >> 11), -53) *
                                 std::pow(10.0, static_cast<int>(bits % 17) - 3) *
                                 ((bits & 1U) != 0 ? -1.0 : 1.0);
            const auto whole =
                static_cast<double>(static_cast<std::int64_t>(random() % 4000000)) - 2000000.0;
            // A half in the first dropped place. With one decimal, a whole of 22 gives 2.25, which
            // is exact; a whole of 3 gives 0.35, which is stored slightly below, so the general
            // conversion decides which way it goes.
            const double half = (whole + 0.5) / scale;
            // The two nextafter calls give the closest doubles above and below the half, where a
            // rounding that is off by the least amount would show.
            for (const double value : {anyBits, sized, half, std::nextafter(half, 1e300),
                                       std::nextafter(half, -1e300)}) {
                // svgNumber takes finite values only, and anyBits may be NaN or infinite.
                if (!std::isfinite(value)) continue;
                EXPECT_EQ(svgNumber(value, decimals), general(value, decimals))
                    << std::hexfloat << value << " to " << decimals;  // made only on a failure
            }
        }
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
    // Checked before cutting, so that the lengths subtracted below cannot run under zero. A
    // document of another size, or with attributes of its own on the root, also ends here, and the
    // whole text is returned to show in the failed comparison.
    if (!text.starts_with(head) || !text.ends_with(tail)) return "not a picture: " + text;
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

TEST(SvgDocument, RootHoldsTheViewBoxAndItsAttributes) {
    // The caller's attributes must come after the view box, in the order given.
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
        // Writes the row's elements into a document that the loop makes afresh for each row.
        void (*write)(SvgDocument&);
        std::string_view expected;
    };
    const std::vector<Row> rows{
        {"a line",
         [](SvgDocument& svg) {
             // The coordinates take the same rounding as any number: 2.25 is written as 2.2, and
             // -0.01 as 0.0 without its sign.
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
             // An attribute's value type decides its form: the text "0" stays "0", while the
             // number 850.0 is written with its decimal.
             svg.empty("rect", {{"x", "0"}, {"width", 850.0}, {"title", "\"a\" & b"}});
         },
         "<rect x=\"0\" width=\"850.0\" title=\"&quot;a&quot; &amp; b\"/>\n"},
        {"a group with its title on its line",
         [](SvgDocument& svg) {
             // continues keeps the title on the group's line; the title then ends that line by its
             // default.
             svg.start("g", {{"class", "datum"}}, SvgLine::continues);
             svg.element("title", {}, "MHW <above>");
             svg.end("g");
         },
         "<g class=\"datum\"><title>MHW &lt;above&gt;</title>\n</g>\n"},
        {"elements on one line",
         [](SvgDocument& svg) {
             // Every call but the last continues, so the only line end is the one after the
             // closing tag.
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
    // Two places are asked for here: at the default of one, 0.35 would be written as 0.3, since it
    // is stored slightly below the half.
    attributes.emplace_back("stroke-opacity", 0.35, 2);
    SvgDocument svg(100.0, 50.0, {});
    // The vector converts to a view of its elements, so it has to be complete before this call and
    // unchanged until it returns.
    svg.empty("path", attributes);
    EXPECT_EQ(bodyOf(std::move(svg)),
              "<path stroke=\"#a3312a\" stroke-width=\"1.4\" stroke-dasharray=\"9 4\" "
              "stroke-opacity=\"0.35\"/>\n");
}

}  // namespace
}  // namespace estuvane

/*
 * Renders a synthetic thirty-day tide to SVG and checks the result as text, by substring searches
 * and regular expressions. Each drawing test builds the same plot anew and derives its expected
 * counts and positions from that data, so a change to the fixture carries through except where a
 * literal title or label is expected. The marker test first recovers the height scale from the
 * written tick labels and then asks whether the marks agree with it. The choice of axis steps is
 * tested apart, without a drawing.
 */
#include "report/tide_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

using namespace std::chrono_literals;

// A month of a mixed tide, M2 and K1 with a spring-neap beat from S2, sampled every 10
// minutes, with its highs and lows taken from the samples.
TidePlot fixturePlot() {
    TidePlot plot;
    // The name holds an ampersand, both angle brackets and double quotes, so the escaping test
    // meets each of them.
    plot.heading.stationName = "SEATTLE & <TACOMA>, \"PUGET\" SOUND";
    plot.heading.stationText = plot.heading.stationName;
    plot.heading.unit = HeightUnit::feet;
    plot.span = {std::chrono::sys_days{2026y / 12 / 1}, 30,
                 TideZone::fixed(ZoneOffset::fromWestHours(8.0))};
    plot.epochName = "1983-2001";
    // Takes hours from the start of the span; the speeds are in degrees per hour. The amplitudes
    // add up to 7.1 about a mean of 6.0, so the curve stays within -1.1 to 13.1 and cannot reach
    // the LAT of -4.5 or the HAT of 14.5 given below.
    const auto height = [](double hours) {
        const double degree = std::numbers::pi / 180.0;
        return 6.0 + 3.5 * std::cos(28.9841042 * hours * degree) +
               0.9 * std::cos((30.0 * hours - 20.0) * degree) +
               2.7 * std::cos((15.0410686 * hours - 40.0) * degree);
    };
    const UtcHours start = spanStart(plot.span);
    // Both ends are included: 43200 minutes in steps of 10 make 4321 samples, the last one 720
    // hours after the start.
    for (int minute = 0; minute <= 30 * 1440; minute += 10) {
        plot.curve.push_back({start + minute / 60.0, height(minute / 60.0)});
    }
    // The first and last samples have a neighbour on one side only, so neither can be taken as a
    // tide.
    for (std::size_t i = 1; i + 1 < plot.curve.size(); ++i) {
        const double before = plot.curve[i - 1].height;
        const double here = plot.curve[i].height;
        const double after = plot.curve[i + 1].height;
        // Strict against the sample before and not against the one after, so two equal samples at
        // a crest count once: in 5, 6, 6, 5 the first 6 is the high and the second is passed over.
        if (here > before && here >= after) {
            plot.tides.push_back({plot.curve[i].time, here, TideKind::high,
                                  here > 11.0 ? TideRank::higher : TideRank::lower});
        } else if (here < before && here <= after) {
            plot.tides.push_back({plot.curve[i].time, here, TideKind::low,
                                  here < 1.5 ? TideRank::lower : TideRank::single});
        }
    }
    // MHW, MLW and MLLW occur twice with different sources, so a name alone does not identify a
    // datum.
    plot.datums = {
        {"MHHW", 11.3, DatumSource::prediction},  {"MHW", 10.4, DatumSource::prediction},
        {"MSL", 6.0, DatumSource::prediction},    {"MLW", 2.9, DatumSource::prediction},
        {"MLLW", 0.0, DatumSource::prediction},   {"MHW", 10.2, DatumSource::reductions},
        {"MLW", 3.0, DatumSource::reductions},    {"MLLW", 0.1, DatumSource::reductions},
        {"LAT", -4.5, DatumSource::epochExtreme}, {"HAT", 14.5, DatumSource::epochExtreme},
    };
    return plot;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(TidePlot, SelfContainedAndSmall) {
    const TidePlot plot = fixturePlot();
    const std::string svg = writeTidePlotSvg(plot);
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // With 4321 samples in the curve this leaves about 69 bytes a sample for the whole document.
    EXPECT_LT(svg.size(), 300'000u);
    // These are plain substring searches over the whole text, so "href" also catches a prefixed
    // form such as "xlink:href".
    for (std::string_view outside :
         {"<script", "href", "url(", "@import", "<image", "onload", "onclick"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(svg.find(outside), std::string::npos);
    }
    // The name is escaped wherever it stands, and only ASCII is written.
    EXPECT_NE(svg.find("SEATTLE &amp; &lt;TACOMA&gt;, &quot;PUGET&quot; SOUND"), std::string::npos);
    EXPECT_EQ(svg.find("<TACOMA>"), std::string::npos);
    // Newline is the only control character let through; a tab fails. A byte of 0x80 or more fails
    // whether char is signed (it is then negative) or unsigned (it is then above 0x7e).
    for (char c : svg) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f));
}

TEST(TidePlot, EveryTideAndDatumIsDrawnAndNamed) {
    const TidePlot plot = fixturePlot();
    const std::string svg = writeTidePlotSvg(plot);
    std::size_t highs = 0;
    for (const DatumTide& tide : plot.tides) highs += tide.kind == TideKind::high ? 1 : 0;
    EXPECT_EQ(countOf(svg, "<path class=\"high\""), highs);
    EXPECT_EQ(countOf(svg, "<path class=\"low\""), plot.tides.size() - highs);
    // The first high of the fixture, as its marker's title names it.
    const DatumTide& first = plot.tides.front();
    // The curve starts at about 12.414 and rises to 12.563 at 00:30, so the first turning point is
    // a high. Being over 11.0 it is ranked higher, which gives the title below.
    EXPECT_EQ(first.kind, TideKind::high);
    EXPECT_NE(svg.find("<title>higher high 2026-12-01 00:30 12.563 ft</title>"), std::string::npos);
    // Datums within the heights are lines; LAT and HAT lie beyond them, marked at the edges.
    EXPECT_EQ(countOf(svg, "<g class=\"datum\">"), plot.datums.size() - 2);
    EXPECT_NE(svg.find("<title>HAT 14.500 ft, above the plot</title>"), std::string::npos);
    // The closing tag pins the end of the label. The height tells this datum from the predicted
    // MLLW, which is at 0.0.
    EXPECT_NE(svg.find(">empirical MLLW 0.100</text>"), std::string::npos);
    EXPECT_NE(svg.find(">LAT -4.500 (below)</text>"), std::string::npos);
}

// Heights map to the page linearly and time runs left to right: the mark of every tide
// stands where the height axis puts its height (its path begins at the tide's point).
TEST(TidePlot, MarkersStandAtTheirHeightsOnTheAxis) {
    const TidePlot plot = fixturePlot();
    const std::string svg = writeTidePlotSvg(plot);
    // The label's y is captured first and its height second, hence the swapped indices where the
    // pairs are built.
    const std::regex tick(
        R"re(<text x="[-0-9.]+" y="([-0-9.]+)" class="height-tick">([-0-9.]+)<)re");
    std::vector<std::pair<double, double>> ticks;  // height, y
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator();
         ++it) {
        // The label's y is 4.5 more than that of its tick, so this constant must follow the offset
        // the plot writer uses; the comparison below tolerates only 0.15.
        ticks.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]) - 4.5);
    }
    // Four steps, the fewest the axis may have, make five ticks. Stopping here also keeps front
    // and back from being read on an empty list.
    ASSERT_GE(ticks.size(), 5u);
    // The outermost ticks are used so that rounding in the written coordinates weighs least. If
    // height 0 stood at y 400 and height 10 at y 100, the scale would be -30 a unit and height 2.5
    // would belong at 325.
    const double perUnit =
        (ticks.back().second - ticks.front().second) / (ticks.back().first - ticks.front().first);
    const auto yOf = [&](double height) {
        return ticks.front().second + (height - ticks.front().first) * perUnit;
    };
    const std::regex marker(R"re(<path class="(high|low)" d="M([-0-9.]+),([-0-9.]+) )re");
    // The nth mark is paired with the nth tide, so highs and lows must be written in one sequence,
    // in time order.
    std::size_t index = 0;
    double previousX = -1.0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), marker);
         it != std::sregex_iterator(); ++it, ++index) {
        // A surplus mark stops the test here, before the tides are read past their end; a missing
        // one shows in the final count.
        ASSERT_LT(index, plot.tides.size());
        const DatumTide& tide = plot.tides[index];
        SCOPED_TRACE(testing::Message() << "tide " << index);
        EXPECT_NEAR(std::stod((*it)[3]), yOf(tide.heightAboveDatum), 0.15);
        const double x = std::stod((*it)[2]);
        EXPECT_GT(x, previousX);
        previousX = x;
    }
    EXPECT_EQ(index, plot.tides.size());
}

TEST(TidePlot, HeightTicks) {
    struct TickCase {
        double low;
        double high;
        HeightTicks expected;
        std::string_view firstLabel;
    };
    // The step is compared by value and the first tick through its label, which also pins the
    // decimals: a step of 0.25 writes zero as "0.00", a step of 0.2 as "0.0".
    const std::vector<TickCase> cases{
        {-1.3, 12.9, {-2.0, 14.0, 2.0}, "-2"},  {0.0, 1.0, {0.0, 1.0, 0.2}, "0.0"},
        {-0.2, 0.85, {-0.2, 1.0, 0.2}, "-0.2"}, {0.0, 1.8, {0.0, 2.0, 0.25}, "0.00"},
        {2.0, 2.0, {1.4, 2.6, 0.2}, "1.4"},  // a flat curve gets a unit around it
        {-0.45, 33.2, {-5.0, 35.0, 5.0}, "-5"},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high);
        const HeightTicks ticks = chooseHeightTicks(c.low, c.high);
        EXPECT_DOUBLE_EQ(ticks.step, c.expected.step);
        EXPECT_LE(ticks.first, c.low);
        EXPECT_GE(ticks.last, c.high);
        // The expected ticks make 5 to 8 steps, for example (14 - -2) / 2 = 8, so rounding in the
        // quotient cannot upset the limits of 4 and 12.
        const double steps = (ticks.last - ticks.first) / ticks.step;
        EXPECT_GE(steps, 4.0);
        EXPECT_LE(steps, 12.0);
        EXPECT_EQ(heightTickLabel(ticks.first, ticks.step), c.firstLabel);
    }
    EXPECT_EQ(heightTickLabel(2.5, 2.5), "2.5");
    // Negative zero must lose its sign.
    EXPECT_EQ(heightTickLabel(-0.0, 1.0), "0");
}

}  // namespace
}  // namespace estuvane

/*
 * Draws a tide plot as one SVG page: axes, datum lines with their labels, the curve, markers at
 * the highs and lows, and a legend. The heights to be drawn first fix the vertical range, from
 * which come the round ticks and a PlotFrame, the one mapping from time and height to page units
 * that the drawing functions share. Each of these functions appends to the same SvgDocument, so
 * the order of the calls decides what lies on top. Ticks, lines and markers are left out or moved
 * where the space is too narrow to tell them apart.
 */
#include "report/tide_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "report/height_unit_text.h"
#include "report/svg_document.h"

namespace estuvane {

namespace {

// The page, in SVG user units (pixels at 100 % zoom).
constexpr double pageWidth = 1200.0;
// The legend needs the room below the plot: its six items fill two rows, with baselines at 634 and
// 658.
constexpr double pageHeight = 690.0;
constexpr double plotLeft = 80.0;
constexpr double plotTop = 84.0;
constexpr double plotRight = 930.0;
constexpr double plotBottom = 530.0;
constexpr double labelColumn = plotRight + 18.0;  // datum labels, right of the plot
constexpr double labelGap = 15.0;                 // closest spacing of two datum labels

constexpr std::string_view curveColour = "#1f4e79";

// Each kind of datum line has its own colour, dash pattern and weight, so that the kinds
// stay apart when printed in grey; the reductions' lines are broad pale bands under the
// prediction's thin dashes, so that the two methods' lines stay apart where they lie a
// few hundredths apart or coincide.
struct LineStyle {
    DatumSource source;
    std::string_view colour;
    std::string_view dashes;  // stroke-dasharray
    double width;
    double opacity;           // stroke-opacity
    std::string_view legend;  // after the epoch's name for the prediction
};
// The order here is also the order of the legend, and the first entry is what styleOf falls back
// on.
constexpr std::array<LineStyle, 3> datumStyles{{
    {DatumSource::prediction, "#a3312a", "9 4", 1.4, 1.0, "datum by 19-year prediction, epoch "},
    {DatumSource::reductions, "#1d6b3f", "", 5.0, 0.35, "datum by the empirical reductions"},
    {DatumSource::epochExtreme, "#5b2c83", "12 3 2 3", 1.4, 1.0,
     "lowest and highest astronomical tide (LAT, HAT)"},
}};

const LineStyle& styleOf(DatumSource source) {
    for (const LineStyle& style : datumStyles) {
        if (style.source == source) return style;
    }
    return datumStyles[0];
}

// Day steps of the labels along the time axis, and hour steps within a day.
constexpr std::array<int, 4> dayLabelSteps{1, 2, 5, 10};
constexpr std::array<int, 5> hourLabelSteps{1, 2, 3, 6, 12};
// The plot is 850 units wide, so 31 days are 27.4 units each and each is numbered; at 60 days,
// 14.2 units each, every second day is. From 387 days even a step of 10 is too narrow, and only
// months are named.
constexpr double narrowestDayLabel = 22.0;
constexpr double narrowestHourLabel = 30.0;
constexpr double narrowestDayGrid = 6.0;  // below this, months take the place of days
constexpr double narrowestMonthLabel = 30.0;

constexpr std::array<std::string_view, 12> monthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The prefix tells an empirical MHW from the predicted MHW, which otherwise carries the same name.
std::string datumLabel(const PlotDatum& datum) {
    std::string label;
    if (datum.source == DatumSource::reductions) label = "empirical ";
    label.append(datum.name).append(" ").append(formatTideHeight(datum.height));
    return label;
}

// The colour and dashes are viewed, as the style's own are.
std::vector<SvgAttribute> strokeAttributes(std::string_view colour, std::string_view dashes,
                                           double width, double opacity = 1.0) {
    // Dashes and opacity are left out when they would change nothing, so a solid opaque line
    // carries only its colour and width.
    std::vector<SvgAttribute> attributes{{"stroke", colour}, {"stroke-width", width}};
    if (!dashes.empty()) attributes.emplace_back("stroke-dasharray", dashes);
    if (opacity < 1.0) attributes.emplace_back("stroke-opacity", opacity, 2);
    return attributes;
}

std::vector<SvgAttribute> strokeOf(const LineStyle& style) {
    return strokeAttributes(style.colour, style.dashes, style.width, style.opacity);
}

// The triangle of a high (point up) or low (point down) about the tide's point x, y,
// half as wide as size; its path begins at the point itself. Filled for the higher high
// and the lower low of a tidal day, and for a day's only high or low, which the datums
// count as its higher high or lower low.
std::string markerPath(double x, double y, TideKind kind, double size) {
    // Page y grows downward, so the tip of a high has a negative offset. With size 5 a high's tip
    // lies 5 units above the tide's point and its base 4 below, 10 units wide; a low is the mirror
    // image.
    const double tip = kind == TideKind::high ? -size : size;
    std::string path = "M";
    path.append(svgNumber(x))
        .append(",")
        .append(svgNumber(y))
        .append(" m0,")
        .append(svgNumber(tip))
        .append(" l")
        .append(svgNumber(size))
        .append(",")
        .append(svgNumber(-1.8 * tip))
        .append(" h")
        .append(svgNumber(-2.0 * size))
        .append(" Z");
    return path;
}

// Smaller marks where the days are narrow, so that a long span's tides do not hide its
// curve.
double markerSizeFor(const TideSpan& span) {
    // A year's days are 2.3 units wide, which would give a size of 0.8; the lower bound keeps the
    // marks at 1.5.
    const double dayWidth = (plotRight - plotLeft) / span.days;
    return std::clamp(dayWidth * 0.35, 1.5, tideMarkerSize);
}

// The other combinations, such as a lower high, a higher low or a tide without a rank, are drawn
// hollow.
bool markerFilled(const DatumTide& tide) {
    return tide.rank == TideRank::single ||
           (tide.kind == TideKind::high && tide.rank == TideRank::higher) ||
           (tide.kind == TideKind::low && tide.rank == TideRank::lower);
}

// The linear mapping from time and height to page units. The span must not be empty and high must
// exceed low, since x and y divide by these differences. Neither x nor y clips: a value outside
// the range gives a position outside the plot, so callers ask holdsTime or holdsHeight first where
// that matters.
class PlotFrame {
  public:
    // The heights from low to high fill the plot's height.
    PlotFrame(const TideSpan& span, double low, double high)
        : start_(spanStart(span)), spanHours_(spanEnd(span) - start_), low_(low), high_(high) {}

    double x(UtcHours instant) const {
        return plotLeft + (instant - start_) / spanHours_ * (plotRight - plotLeft);
    }
    bool holdsTime(UtcHours instant) const {
        return instant >= start_ && instant <= start_ + spanHours_;
    }
    double y(double height) const {
        // Subtracted from the bottom because page y grows downward: with heights from -1 to 9, a
        // height of 4 lands halfway, at 307.
        return plotBottom - (height - low_) / (high_ - low_) * (plotBottom - plotTop);
    }
    bool holdsHeight(double height) const { return height >= low_ && height <= high_; }

  private:
    UtcHours start_;
    double spanHours_;
    double low_;
    double high_;
};

// Draws a grid line, a tick and a label for each round height within the frame, then the axis
// title turned to read upward.
void writeHeightAxis(SvgDocument& svg, const HeightTicks& ticks, const PlotFrame& frame,
                     std::string_view unitSymbol, std::string_view datumName) {
    // At most 13 ticks: chooseHeightTicks keeps 4 to 12 steps.
    const long count = std::lround((ticks.last - ticks.first) / ticks.step);
    svg.start("g", {{"class", "height-axis"}, {"font-size", "13"}, {"text-anchor", "end"}});
    for (long i = 0; i <= count; ++i) {
        // Multiplied out from the first tick rather than added up, so that rounding does not build
        // up along the axis.
        const double height = ticks.first + static_cast<double>(i) * ticks.step;
        // The ticks' round numbers may reach past the heights the plot shows.
        if (!frame.holdsHeight(height)) continue;
        const double y = frame.y(height);
        svg.line(plotLeft, y, plotRight, y, {{"stroke", "#d9d9d9"}, {"stroke-width", "1"}});
        svg.line(plotLeft - 5.0, y, plotLeft, y, {{"stroke", "#222222"}, {"stroke-width", "1"}});
        // The text hangs on its baseline; 4.5 units down centres the 13-unit digits on the grid
        // line.
        svg.text(plotLeft - 8.0, y + 4.5, {{"class", "height-tick"}},
                 heightTickLabel(height, ticks.step));
    }
    svg.end("g");
    std::string title = "height above ";
    title.append(datumName).append(" (");
    title.append(unitSymbol).append(")");
    // The rotation is about the text's own anchor, so the title turns in place; the two positions
    // must change together.
    svg.text(22.0, (plotTop + plotBottom) / 2.0,
             {{"font-size", "14"},
              {"text-anchor", "middle"},
              {"transform", "rotate(-90 22 " + svgNumber((plotTop + plotBottom) / 2.0) + ")"}},
             title);
}

unsigned daysInMonth(std::chrono::year_month_day date) {
    const std::chrono::year_month_day_last last{date.year() / date.month() / std::chrono::last};
    return static_cast<unsigned>(last.day());
}

// Draws the grid, ticks and labels of the days, and below them the months. The width of one day
// decides the detail: hours and days, days alone, or months only. Each kind of label takes the
// finest step that leaves it enough room.
void writeTimeAxis(SvgDocument& svg, const TideSpan& span, const PlotFrame& frame) {
    const double dayWidth = (plotRight - plotLeft) / span.days;
    std::optional<int> hourStep;
    // The smallest step whose labels are wide enough: a day at 35.4 units an hour shows each hour,
    // and a week, 121.4 units a day, every sixth. From 15 days on no step fits and hourStep stays
    // empty.
    for (int step : hourLabelSteps) {
        if (dayWidth * step / 24.0 >= narrowestHourLabel) {
            hourStep = step;
            break;
        }
    }
    // Zero stands for no day numbers at all, and turns the month labels below into the months-only
    // form.
    int dayStep = 0;
    for (int step : dayLabelSteps) {
        if (dayWidth * step >= narrowestDayLabel) {
            dayStep = step;
            break;
        }
    }
    const double hourRow = plotBottom + 18.0;
    // The day numbers move up into the hour row when there are no hours to show.
    const double dayRow = hourStep ? plotBottom + 36.0 : plotBottom + 18.0;
    const double monthRow = dayRow + 18.0;
    svg.start("g", {{"class", "time-axis"}, {"font-size", "13"}, {"text-anchor", "middle"}});
    // The right end of the last label in the month row; -1 lets the first label through at
    // whatever x it has.
    double monthLabelEnd = -1.0;
    // One pass a day of the span: at most 400.
    for (int d = 0; d <= span.days; ++d) {
        const std::chrono::year_month_day date{span.firstDay + std::chrono::days{d}};
        // Each day's place comes from the zone's own day start, not from a multiple of dayWidth,
        // so the grid agrees with the times of the curve.
        const UtcHours dayStart = span.zone.dayStart(span.firstDay + std::chrono::days{d});
        const double x = frame.x(dayStart);
        const unsigned dayOfMonth = static_cast<unsigned>(date.day());
        const bool monthStarts = dayOfMonth == 1;
        // Days keep their lines up to 141 days, at 6.03 units each; from 142 days only the first
        // of a month has one.
        const bool gridDay = dayWidth >= narrowestDayGrid || monthStarts;
        // The first and last lines are left to the rectangle around the plot.
        if (gridDay && d > 0 && d < span.days) {
            svg.line(x, plotTop, x, plotBottom,
                     {{"stroke", monthStarts ? "#a6a6a6" : "#d9d9d9"}, {"stroke-width", "1"}});
        }
        if (gridDay) svg.line(x, plotBottom, x, plotBottom + 6.0, {{"stroke", "#222222"}});
        // The pass after the last day draws only the closing tick at the right edge, having no day
        // to label.
        if (d == span.days) break;

        if (hourStep) {
            for (int hour = *hourStep; hour < 24; hour += *hourStep) {
                const double hourX = frame.x(dayStart + hour);
                svg.line(hourX, plotBottom, hourX, plotBottom + 3.0, {{"stroke", "#222222"}});
                char label[16];
                std::snprintf(label, sizeof label, "%02d", hour);
                svg.text(hourX, hourRow, {{"class", "hour-tick"}, {"font-size", "11"}}, label);
            }
        } else if (dayWidth >= 20.0) {
            // Spans of 15 to 42 days have no hour labels but still room for a bare tick at noon.
            const double noonX = frame.x(dayStart + 12.0);
            svg.line(noonX, plotBottom, noonX, plotBottom + 3.0, {{"stroke", "#222222"}});
        }

        const unsigned lastDay = daysInMonth(date);
        // Numbers count from the first of each month, so a step of 5 gives 1, 6, 11 and so on to
        // 26. The second test drops 31, as 31 + 2 is past the month's end, since it would crowd
        // the 1 that follows.
        if (dayStep > 0 && (dayOfMonth - 1) % static_cast<unsigned>(dayStep) == 0 &&
            (dayStep == 1 || dayOfMonth + static_cast<unsigned>(dayStep) / 2 <= lastDay)) {
            svg.text(x + dayWidth / 2.0, dayRow, {{"class", "day-tick"}},
                     std::to_string(dayOfMonth));
        }

        // The first day of the span is named too, even in mid-month, so that the axis does not
        // start without a month.
        if (monthStarts || d == 0) {
            const auto month = static_cast<unsigned>(date.month());
            std::string name(monthNames[month - 1]);
            if (dayStep == 0) {
                // Months only: the month's initials centred in its part of the span, the
                // year below its first month and below each January.
                const int monthDays =
                    std::min(static_cast<int>(lastDay - dayOfMonth + 1), span.days - d);
                const double width = dayWidth * monthDays;
                // At 400 days a day is 2.1 units, so a part month of 14 days goes unnamed and one
                // of 15 days is named.
                if (width >= narrowestMonthLabel) {
                    svg.text(x + width / 2.0, dayRow, {{"class", "month-tick"}}, name.substr(0, 3));
                }
                // A year takes 48 units. If 400 days start on 20 December, January begins only
                // about 25 units further on, and its year is left out rather than printed over the
                // first.
                if ((d == 0 || month == 1) && x >= monthLabelEnd) {
                    const std::string year = std::to_string(static_cast<int>(date.year()));
                    svg.text(x, monthRow, {{"class", "year-tick"}, {"text-anchor", "start"}}, year);
                    monthLabelEnd = x + 48.0;
                }
                continue;
            }
            name.append(" ").append(std::to_string(static_cast<int>(date.year())));
            if (x >= monthLabelEnd) {
                svg.text(x, monthRow, {{"class", "month-tick"}, {"text-anchor", "start"}}, name);
                // The width is estimated at 8 units a character plus a gap: "December 2026" takes
                // 112. In a 31-day plot from 28 December, January starts about 110 units on and so
                // goes without its name.
                monthLabelEnd = x + 8.0 * static_cast<double>(name.size()) + 8.0;
            }
        }
    }
    svg.end("g");
}

// One datum's label on its way to the page: lineY is where its line or edge marker lies, labelY
// where the text ends up after spreading. The style points into datumStyles, which outlives the
// labels.
struct PlacedLabel {
    double lineY;
    double labelY;
    std::string text;
    const LineStyle* style;
};

// Moves labels apart, top to bottom, by at least labelGap, within the plot's height
// (and a little beyond it); n labels take two passes over them.
void spreadLabels(std::vector<PlacedLabel>& labels) {
    std::ranges::sort(labels, {}, &PlacedLabel::lineY);
    const double top = plotTop - 10.0;
    const double bottom = plotBottom + 10.0;
    // One gap above the top, so that the first label may sit at the top itself.
    double previous = top - labelGap;
    for (PlacedLabel& label : labels) {
        label.labelY = std::max(label.lineY, previous + labelGap);
        previous = label.labelY;
    }
    // The first pass only pushes down and may run past the bottom; this one pushes back up from
    // there. Lines at 526, 528 and 530 give labels at 526, 541 and 556, then at 510, 525 and 540.
    // Up to 32 labels fit between top and bottom; beyond that the gap is kept and the upper ones
    // pass the top.
    double next = bottom + labelGap;
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        it->labelY = std::min(it->labelY, next - labelGap);
        next = it->labelY;
    }
}

// Draws each datum as a line across the plot, or as an arrow at the edge when its height is
// outside the frame, and collects a label for either. The labels are written last, since their
// places depend on one another.
void writeDatums(SvgDocument& svg, const std::vector<PlotDatum>& datums, const PlotFrame& frame,
                 std::string_view unitSymbol) {
    std::vector<PlacedLabel> labels;
    svg.start("g", {{"class", "datums"}, {"fill", "none"}});
    for (const PlotDatum& datum : datums) {
        const LineStyle& style = styleOf(datum.source);
        std::string text = datumLabel(datum);
        const std::vector<SvgAttribute> stroke = strokeOf(style);
        if (frame.holdsHeight(datum.height)) {
            const double y = frame.y(datum.height);
            svg.start("g", {{"class", "datum"}}, SvgLine::continues);
            svg.element("title", {}, text + " " + std::string(unitSymbol));
            svg.line(plotLeft, y, plotRight, y, stroke);
            svg.end("g");
            // The text is moved away here, so the title above has to be written first.
            labels.push_back({y, y, std::move(text), &style});
        } else {
            // Beyond the plot's heights: a marker at the edge it lies past.
            const bool above = frame.y(datum.height) < plotTop;
            // The arrow has its base on the edge and its tip 7 units outside, at 77 above the plot
            // or 537 below it.
            const double edge = above ? plotTop : plotBottom;
            const double tip = above ? -7.0 : 7.0;
            svg.start("g", {{"class", "datum-beyond"}}, SvgLine::continues);
            svg.element("title", {},
                        text + " " + std::string(unitSymbol) +
                            (above ? ", above the plot" : ", below the plot"),
                        SvgLine::continues);
            std::string mark = "M";
            mark.append(svgNumber(plotRight - 14.0)).append(",").append(svgNumber(edge + tip));
            mark.append(" l-5,").append(svgNumber(-tip)).append(" h10 Z");
            svg.empty("path", {{"d", mark}, {"fill", style.colour}, {"stroke", "none"}},
                      SvgLine::continues);
            svg.end("g");
            labels.push_back({edge, edge, text + (above ? " (above)" : " (below)"), &style});
        }
    }
    svg.end("g");
    spreadLabels(labels);
    svg.start("g", {{"class", "datum-labels"}, {"font-size", "12"}});
    for (const PlacedLabel& label : labels) {
        // A thin slanted line ties each label to its datum, as spreading may have moved the two
        // apart.
        svg.line(plotRight, label.lineY, labelColumn - 4.0, label.labelY,
                 strokeAttributes(label.style->colour, "", 0.8));
        std::vector<SvgAttribute> attributes{{"fill", label.style->colour}};
        if (label.style->source == DatumSource::reductions) {
            attributes.emplace_back("font-style", "italic");
        }
        svg.text(labelColumn, label.labelY + 4.0, attributes, label.text);
    }
    svg.end("g");
}

void writeCurve(SvgDocument& svg, const TidePlot& plot, const PlotFrame& frame) {
    std::vector<SvgPoint> points;
    points.reserve(plot.curve.size());
    for (const TidePoint& point : plot.curve) {
        // Only times need a test: the frame's range was taken from the curve's own heights, so
        // none of them falls outside it.
        if (frame.holdsTime(point.time))
            points.push_back({frame.x(point.time), frame.y(point.height)});
    }
    svg.polyline(points, {{"class", "tide"},
                          {"fill", "none"},
                          {"stroke", curveColour},
                          {"stroke-width", "1.5"},
                          {"stroke-linejoin", "round"}});
}

// Draws a triangle for each tide of the span that stands clear of its neighbours, with a title
// giving its name, local time and height.
void writeTides(SvgDocument& svg, const TidePlot& plot, const PlotFrame& frame) {
    const std::string unit(heightUnitSymbol(plot.heading.unit));
    svg.start("g", {{"class", "tides"}, {"stroke", "#222222"}, {"stroke-width", "1.1"}});
    const double size = markerSizeFor(plot.span);
    // A marker is drawn only where it can be told apart: no marker of its kind within a
    // marker's width across (a row of them reads as a band, whatever their heights), and
    // no marker of the other kind overlapping it (closer than its width across and its
    // height up or down).
    const auto overlaps = [&](const DatumTide& a, const DatumTide& b) {
        return std::fabs(frame.x(a.time) - frame.x(b.time)) < 2.0 * size &&
               (a.kind == b.kind ||
                std::fabs(frame.y(a.heightAboveDatum) - frame.y(b.heightAboveDatum)) < 1.8 * size);
    };
    for (std::size_t i = 0; i < plot.tides.size(); ++i) {
        const DatumTide& tide = plot.tides[i];
        if (!frame.holdsTime(tide.time)) continue;
        // Neighbours count whether or not they are drawn themselves, so of two overlapping tides
        // neither gets a marker. Over a year, with marks 3 units wide and days of 2.3, highs half
        // a day apart all drop out and the curve stands alone.
        bool apart = true;
        // The neighbours on either side within a marker's width: a bounded walk, the
        // tides being in time order.
        for (std::size_t j = i;
             apart && j > 0 && frame.x(tide.time) - frame.x(plot.tides[j - 1].time) < 2.0 * size;
             --j) {
            apart = !overlaps(tide, plot.tides[j - 1]);
        }
        for (std::size_t j = i + 1; apart && j < plot.tides.size() &&
                                    frame.x(plot.tides[j].time) - frame.x(tide.time) < 2.0 * size;
             ++j) {
            apart = !overlaps(tide, plot.tides[j]);
        }
        if (!apart) continue;
        const std::string local = isoMinuteText(zoneMinuteOf(tide.time, plot.span.zone));
        const std::string title = tideName(tide.kind, tide.rank) + " " + local.substr(0, 10) + " " +
                                  local.substr(11, 5) + " " +
                                  formatTideHeight(tide.heightAboveDatum) + " " + unit;
        svg.start(
            "path",
            {{"class", tideKindName(tide.kind)},
             {"d", markerPath(frame.x(tide.time), frame.y(tide.heightAboveDatum), tide.kind, size)},
             {"fill", markerFilled(tide) ? "#222222" : "#ffffff"}},
            SvgLine::continues);
        svg.element("title", {}, title, SvgLine::continues);
        svg.end("path");
    }
    svg.end("g");
}

void writeLegend(SvgDocument& svg, const TidePlot& plot) {
    const double rowY = plotBottom + 104.0;
    const double columnWidth = 370.0;
    svg.start("g", {{"class", "legend"}, {"font-size", "13"}});
    int item = 0;
    // Hands out the next free place, left to right and then down; one call per item keeps the rows
    // filled without gaps.
    const auto place = [&](double& x, double& y) {
        x = plotLeft + columnWidth * (item % 3);
        const int row = item / 3;  // three items a row
        y = rowY + 24.0 * row;
        ++item;
    };
    double x = 0.0;
    double y = 0.0;
    place(x, y);
    svg.line(x, y - 4.0, x + 34.0, y - 4.0, {{"stroke", curveColour}, {"stroke-width", "1.5"}});
    svg.text(x + 42.0, y, {}, "predicted height");
    for (const LineStyle& style : datumStyles) {
        place(x, y);
        svg.line(x, y - 4.0, x + 34.0, y - 4.0, strokeOf(style));
        std::string text(style.legend);
        // Only the prediction's legend text ends open, waiting for the epoch's name.
        if (style.source == DatumSource::prediction) text.append(plot.epochName);
        svg.text(x + 42.0, y, {}, text);
    }
    // Only the kind of a sample is read; its time, height and rank merely fill the structure.
    const std::array<DatumTide, 2> samples{{{UtcHours{}, 0.0, TideKind::high, TideRank::higher},
                                            {UtcHours{}, 0.0, TideKind::low, TideRank::lower}}};
    for (const DatumTide& sample : samples) {
        place(x, y);
        svg.empty("path", {{"d", markerPath(x + 8.0, y - 4.0, sample.kind, tideMarkerSize)},
                           {"fill", "#222222"},
                           {"stroke", "#222222"}});
        svg.empty("path", {{"d", markerPath(x + 26.0, y - 4.0, sample.kind, tideMarkerSize)},
                           {"fill", "#ffffff"},
                           {"stroke", "#222222"}});
        svg.text(x + 42.0, y, {},
                 sample.kind == TideKind::high ? "higher high (filled) and lower high water"
                                               : "lower low (filled) and higher low water");
    }
    svg.end("g");
}

}  // namespace

// Picks a round step near an eighth of the range and widens the range outward to multiples of it.
// From -0.4 to 6.1 an eighth is 0.81, the first multiple of 0.1 in the list to reach it is 1, and
// the ticks run from -1 to 7.
HeightTicks chooseHeightTicks(double low, double high) {
    // Without this a range of zero would reach the logarithm below. A flat 3.0 becomes 2.5 to 3.5,
    // with ticks each 0.2 from 2.4 to 3.6.
    if (!(high > low)) {
        // A flat curve still gets an axis of one unit around it.
        low -= 0.5;
        high += 0.5;
    }
    constexpr std::array<double, 5> multiples{1.0, 2.0, 2.5, 5.0, 10.0};
    const double rough = (high - low) / 8.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The largest multiple is the starting value, in case rounding in the logarithm or power
    // leaves none that reaches rough.
    double step = power * 10.0;
    for (double multiple : multiples) {
        if (multiple * power >= rough) {
            step = multiple * power;
            break;
        }
    }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// The decimals follow from the step, not the value, so that all labels of an axis have the same
// number. The tolerance absorbs the rounding of steps such as 0.2, and six decimals is the limit.
std::string heightTickLabel(double value, double step) {
    int decimals = 0;
    // The fewest decimals that show the step: 2.5 needs one, 0.25 two.
    for (double scaled = step; decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9;
         ++decimals) {
        scaled *= 10.0;
    }
    return svgNumber(value, decimals);
}

std::string writeTidePlotSvg(const TidePlot& plot) {
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    // The first height replaces the initial zeros; otherwise zero would be part of the range even
    // where all heights lie well above it.
    const auto include = [&](double height) {
        low = any ? std::min(low, height) : height;
        high = any ? std::max(high, height) : height;
        any = true;
    };
    for (const TidePoint& point : plot.curve) include(point.height);
    for (const DatumTide& tide : plot.tides) include(tide.heightAboveDatum);
    for (const PlotDatum& datum : plot.datums) {
        // LAT and HAT may lie far outside the tides of a short span and would flatten the curve,
        // so they do not widen the range; writeDatums marks them at the edge instead.
        if (datum.source != DatumSource::epochExtreme) include(datum.height);
    }
    const double margin = 0.04 * (high - low);
    // Heights from 0 to 10 give a frame from -0.4 to 10.4 and ticks from -2 to 12, of which the
    // axis draws 0 to 10. When all heights are equal the margin is zero, and the frame takes the
    // ticks' ends so that its mapping does not divide by zero.
    const HeightTicks ticks = chooseHeightTicks(low - margin, high + margin);
    // The axis spans the heights drawn, not the round ticks around them.
    const PlotFrame frame(plot.span, high > low ? low - margin : ticks.first,
                          high > low ? high + margin : ticks.last);
    const std::string unitSymbol(heightUnitSymbol(plot.heading.unit));

    SvgDocument svg(
        pageWidth, pageHeight,
        {{"font-family", "DejaVu Sans, Arial, Helvetica, sans-serif"}, {"fill", "#222222"}});
    const std::string subtitle =
        "Predicted tide " + spanDaysText(plot.span) + ", " + zoneHeadingName(plot.span.zone) +
        ", " + heightsPhrase(plot.heading) + ", datums of the " + plot.epochName + " epoch";
    svg.element("title", {}, plot.heading.stationText + ": predicted tide");
    svg.element("desc", {}, subtitle);
    // The background comes first, as later elements are painted over earlier ones.
    svg.empty("rect", {{"x", "0"},
                       {"y", "0"},
                       {"width", pageWidth},
                       {"height", pageHeight},
                       {"fill", "#ffffff"}});
    svg.text(plotLeft, 34.0, {{"class", "title"}, {"font-size", "20"}, {"font-weight", "bold"}},
             plot.heading.stationText);
    svg.text(plotLeft, 60.0, {{"class", "subtitle"}, {"font-size", "14"}}, subtitle);

    // Back to front: the grid lies under the datum lines, these under the curve, and the markers
    // on top of it. The outline follows and covers the ends of the grid lines.
    writeHeightAxis(svg, ticks, frame, unitSymbol, plot.heading.datumName);
    writeTimeAxis(svg, plot.span, frame);
    // Below the month row, which lies at most 54 units under the plot.
    svg.text((plotLeft + plotRight) / 2.0, plotBottom + 78.0,
             {{"font-size", "14"}, {"text-anchor", "middle"}},
             "date and hour, " + zoneHeadingName(plot.span.zone));
    writeDatums(svg, plot.datums, frame, unitSymbol);
    writeCurve(svg, plot, frame);
    writeTides(svg, plot, frame);
    svg.empty("rect", {{"x", plotLeft},
                       {"y", plotTop},
                       {"width", plotRight - plotLeft},
                       {"height", plotBottom - plotTop},
                       {"fill", "none"},
                       {"stroke", "#222222"},
                       {"stroke-width", "1"}});
    writeLegend(svg, plot);
    // Finishing uses up the document, so nothing can be added to it after this.
    return std::move(svg).finish();
}

}  // namespace estuvane

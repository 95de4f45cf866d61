// The plot of a span's predicted tide as a self-contained SVG picture: the curve, its
// highs and lows, the datums as labelled lines, axes in zone time and the unit, a legend.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/tide_span.h"
#include "report/tide_table.h"

namespace estuvane {

// One sample of the curve.
struct TidePoint {
    UtcHours time;
    double height = 0.0;  // above MLLW, in the station's unit
};

// How a datum line is drawn. The extremes of the epoch (LAT, HAT) are drawn when they
// fall within the heights of the plot, and otherwise marked at its top or bottom edge.
enum class DatumSource { prediction, reductions, epochExtreme };

struct PlotDatum {
    std::string name;  // "MHHW", "MLLW", ... (printable ASCII)
    double height = 0.0;
    DatumSource source = DatumSource::prediction;
};

struct TidePlot {
    TideHeading heading;
    TideSpan span;
    std::string epochName;         // the datums' epoch, "1983-2001"
    std::vector<TidePoint> curve;  // in time order
    std::vector<DatumTide> tides;  // in time order, heights above the heading's datum
    std::vector<PlotDatum> datums;
};

// Half the width of the triangle that marks a high (point up) or a low (point down)
// about the tide's point, for spans of up to about 50 days (smaller for longer spans).
// The mark's path begins with a move to the point itself.
inline constexpr double tideMarkerSize = 5.0;

// The whole SVG document. Every value must be finite; a sample or tide outside the span
// is left out.
std::string writeTidePlotSvg(const TidePlot& plot);

// Steps of the height axis: the first and last tick and the step, round numbers
// (1, 2, 2.5 or 5 times a power of ten) spanning low to high in 4 to 12 steps.
struct HeightTicks {
    double first = 0.0;
    double last = 0.0;
    double step = 1.0;
};
HeightTicks chooseHeightTicks(double low, double high);
// The tick's label with the decimals the step needs: "10", "2.5", "-0.25".
std::string heightTickLabel(double value, double step);

}  // namespace estuvane

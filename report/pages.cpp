#include "report/pages.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reduce/ages.h"
#include "reduce/stages.h"
#include "report/height_unit_text.h"
#include "report/hours_minutes.h"
#include "report/template.h"

namespace estuvane {
namespace {

// One entry of a page table. A page is written by walking its table: a group entry
// runs its stage and starts a group, the parts of a line follow one another with
// nothing between them, and a line end closes the line.
enum class EntryKind {
    group,               // starts a group; runs `stage` first when there is one
    literal,             // `text` as it stands
    resultNumber,        // a value of ReductionResults through the template `text`
    zoneHours,           // the station's zone, hours west, through the template `text`
    resultHoursMinutes,  // formatHoursMinutes of a value, through the template `text`
    headerUnit,          // the label of the station's unit through the template `text`
    headerLine,          // a text of StationHeader as it stands
    tideTypeText,        // the text of the tide type of typeRatio
    lineEnd,             // ends the line, for the screen and the printer channel
    printerLineEnd,      // ends a line that goes to the printer channel only
};

struct PageEntry {
    EntryKind kind = EntryKind::literal;
    std::string_view text{};
    std::optional<ReductionStage> stage{};  // the reductions a group shows
    double ReductionResults::*result = nullptr;
    std::string StationHeader::*headerString = nullptr;
};

constexpr PageEntry group(std::optional<ReductionStage> stage = std::nullopt) {
    return {.kind = EntryKind::group, .stage = stage};
}
constexpr PageEntry literal(std::string_view text) {
    return {.kind = EntryKind::literal, .text = text};
}
constexpr PageEntry number(std::string_view templateText, double ReductionResults::*result) {
    return {.kind = EntryKind::resultNumber, .text = templateText, .result = result};
}
constexpr PageEntry zoneWestHours(std::string_view templateText) {
    return {.kind = EntryKind::zoneHours, .text = templateText};
}
constexpr PageEntry hoursMinutes(std::string_view templateText, double ReductionResults::*result) {
    return {.kind = EntryKind::resultHoursMinutes, .text = templateText, .result = result};
}
constexpr PageEntry headerLine(std::string StationHeader::*value) {
    return {.kind = EntryKind::headerLine, .headerString = value};
}
constexpr PageEntry tideType() {
    return {.kind = EntryKind::tideTypeText};
}
constexpr PageEntry lineEnd() {
    return {.kind = EntryKind::lineEnd};
}
constexpr PageEntry printerLineEnd() {
    return {.kind = EntryKind::printerLineEnd};
}

constexpr PageEntry unitText(std::string_view templateText) {
    return {.kind = EntryKind::headerUnit, .text = templateText};
}

// The unit that follows every height: a field of six characters.
constexpr PageEntry unitLabel = unitText(templates::unit);

using Results = ReductionResults;

// Page one below the heading: screen rows 5 to 22, printer lines 5 to 24.
// clang-format off
constexpr PageEntry pageOne[] = {
    group(ReductionStage::ages),
    literal("PHASE    AGE = "), number(templates::signedAge, &Results::phaseAge), literal(" HOURS"), lineEnd(),
    literal("PARALLAX AGE = "), number(templates::signedAge, &Results::parallaxAge), literal(" HOURS"), lineEnd(),
    literal("DIURNAL  AGE = "), number(templates::signedAge, &Results::diurnalAge), literal(" HOURS"), lineEnd(),
    lineEnd(),
    group(ReductionStage::ratios),
    number(templates::typeRatio, &Results::typeRatio), tideType(), lineEnd(),
    lineEnd(),
    group(ReductionStage::greenwichIntervals),
    literal("MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH "),
        hoursMinutes(templates::highLowSeparator, &Results::zoneMeridianHighInterval),
        hoursMinutes(templates::unit, &Results::zoneMeridianLowInterval), lineEnd(),
    lineEnd(),
    group(ReductionStage::meanRange),
    literal("MEAN    RANGE    = "), number(templates::height, &Results::meanRange), unitLabel, lineEnd(),
    group(ReductionStage::springNeapRanges),
    literal("SPRING  RANGE    = "), number(templates::height, &Results::springRange), unitLabel,
        literal("      NEAP    RANGE    = "), number(templates::height, &Results::neapRange), unitLabel,
        lineEnd(),
    group(ReductionStage::perigeeApogeeRanges),
    literal("PERIGEE RANGE    = "), number(templates::height, &Results::perigeeRange), unitLabel,
        literal("      APOGEE  RANGE    = "), number(templates::height, &Results::apogeeRange), unitLabel,
        lineEnd(),
    lineEnd(),
    group(ReductionStage::meanWaters),
    literal("MEAN HIGH WATER  = "), number(templates::height, &Results::meanHighWater), unitLabel,
        literal("      MEAN LOW  WATER  = "), number(templates::height, &Results::meanLowWater), unitLabel,
        lineEnd(),
    literal("MEAN TIDE LEVEL - MEAN WATER LEVEL = "), number(templates::height, &Results::mtlMinusMwl),
        unitLabel, lineEnd(),
    lineEnd(),
    group(ReductionStage::highWaterInequality),
    literal("MEAN HIGHER HIGH WATER - MEAN HIGH WATER = "), number(templates::height, &Results::mhhwMinusMhw),
        unitLabel, lineEnd(),
    group(ReductionStage::lowWaterInequalities),
    literal("MEAN LOW WATER  -  MEAN LOWER LOW  WATER = "), number(templates::height, &Results::mlwMinusMllw),
        unitLabel, lineEnd(),
    literal("MEAN WATER LEVEL - MEAN LOWER LOW  WATER = "), number(templates::height, &Results::mwlMinusMllw),
        unitText(templates::datumUnit), lineEnd(),
    // Page two follows on the same paper after these two lines.
    printerLineEnd(),
    printerLineEnd(),
};

// Page two below the heading: rows and printer lines 5 to 17.
constexpr PageEntry pageTwo[] = {
    group(),
    lineEnd(),
    lineEnd(),
    headerLine(&StationHeader::headerLine3), lineEnd(),
    lineEnd(),
    zoneWestHours(templates::timeZone), lineEnd(),
    lineEnd(),
    group(ReductionStage::ltiModification),
    literal("MODIFICATION TO LTI = "), number(templates::hours, &Results::ltiModification), lineEnd(),
    lineEnd(),
    group(ReductionStage::demodifiedIntervals),
    literal("DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH "),
        hoursMinutes(templates::highLowSeparator, &Results::demodifiedHighInterval),
        hoursMinutes(templates::unit, &Results::demodifiedLowInterval), lineEnd(),
    lineEnd(),
    group(ReductionStage::meanLocalInterval),
    hoursMinutes(templates::meanLocalInterval, &Results::meanLocalInterval), lineEnd(),
    lineEnd(),
    group(ReductionStage::highWaterFullAndChange),
    hoursMinutes(templates::fullAndChange, &Results::highWaterFullAndChange), lineEnd(),
};
// clang-format on

void appendPart(std::string& line, const PageEntry& entry, const Station& station) {
    switch (entry.kind) {
        case EntryKind::literal:
            line += entry.text;
            break;
        case EntryKind::resultNumber:
            line += formatWithTemplate(entry.text, station.results.*entry.result);
            break;
        case EntryKind::zoneHours:
            line += formatWithTemplate(entry.text, station.header.zone.westHours());
            break;
        case EntryKind::resultHoursMinutes:
            line +=
                formatWithTemplate(entry.text, formatHoursMinutes(station.results.*entry.result));
            break;
        case EntryKind::headerUnit:
            line += formatWithTemplate(entry.text, heightUnitLabel(station.header.unit));
            break;
        case EntryKind::headerLine:
            line += station.header.*entry.headerString;
            break;
        case EntryKind::tideTypeText:
            line += tideTypeText(tideTypeOf(station.results.typeRatio));
            break;
        case EntryKind::group:
        case EntryKind::lineEnd:
        case EntryKind::printerLineEnd:
            break;
    }
}

// A line the printer does not take is kept in the channel's job record, not reported
// here: the pages look the same whatever the printer does, and the driver tells of a
// failed print once, after the job.
void writeToPrinter(ReportOutput& output, std::string_view line) {
    [[maybe_unused]] const auto written = output.printer.writeLine(line);
}

/*
 * The lines of the group being written, kept until the group is complete: the screen
 * shows them all, then the printer channel gets the same lines. They stand one after
 * another in one text, so that a page needs no allocation per line.
 */
class GroupLines {
  public:
    GroupLines() {
        text_.reserve(1024);
        lines_.reserve(8);
    }
    // The line being assembled; its parts are appended here.
    std::string& text() { return text_; }
    // Ends the line assembled since the last end.
    void endLine(bool printerOnly) {
        lines_.push_back({lineStart_, text_.size() - lineStart_, printerOnly});
        lineStart_ = text_.size();
    }
    void writeAndClear(ReportOutput& output) {
        for (const Line& line : lines_) {
            if (!line.printerOnly) output.screen.writeLine(view(line));
        }
        for (const Line& line : lines_) writeToPrinter(output, view(line));
        // A line still being assembled stays for the next group.
        text_.erase(0, lineStart_);
        lines_.clear();
        lineStart_ = 0;
    }

  private:
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0;
        bool printerOnly = false;
    };
    std::string_view view(const Line& line) const {
        return std::string_view(text_).substr(line.start, line.length);
    }
    std::string text_;
    std::vector<Line> lines_;
    std::size_t lineStart_ = 0;
};

void writePage(ReportOutput& output, const PageHeading& heading, Station& station,
               std::span<const PageEntry> table) {
    output.screen.clear();
    // The heading goes line by line, each to the screen and then to the printer.
    for (const std::string& line : heading.lines) {
        output.screen.writeLine(line);
        writeToPrinter(output, line);
    }
    GroupLines lines;
    for (const PageEntry& entry : table) {
        switch (entry.kind) {
            case EntryKind::group:
                lines.writeAndClear(output);
                // Runs after the lines above are out, so that a failed step's report
                // stands on the screen where the group's first line will begin.
                if (entry.stage) runStage(*entry.stage, station, output.trap);
                break;
            case EntryKind::lineEnd:
            case EntryKind::printerLineEnd:
                lines.endLine(entry.kind == EntryKind::printerLineEnd);
                break;
            default:
                appendPart(lines.text(), entry, station);
                break;
        }
    }
    lines.writeAndClear(output);
}

}  // namespace

std::string makeTitleLine(std::string_view reportDate) {
    return std::string(19, ' ') + "ESTUVANE" + std::string(15, ' ') + std::string(reportDate);
}

PageHeading makePageHeading(std::string_view reportDate) {
    PageHeading heading;
    heading.lines[0] = makeTitleLine(reportDate);
    return heading;
}

void writeReportPageOne(ReportOutput& output, const PageHeading& heading, Station& station) {
    writePage(output, heading, station, pageOne);
}

void writeReportPageTwo(ReportOutput& output, const PageHeading& heading, Station& station) {
    writePage(output, heading, station, pageTwo);
}

void ejectPrinterPage(ReportOutput& output, const std::function<void()>& whileWaiting) {
    writeToPrinter(output, "\f");
    // Kept in the job record.
    [[maybe_unused]] const auto closed = output.printer.close(whileWaiting);
}

}  // namespace estuvane

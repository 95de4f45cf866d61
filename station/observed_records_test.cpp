// Two real gauge records against the published analyses of the same heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "predict/harmonic_analysis.h"
#include "station/gauge_series.h"

namespace estuvane {
namespace {

std::string observedFile(const std::string& name) {
    std::ifstream in(std::string(ESTUVANE_SOURCE_DIR) + "/tests/data/observed/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t placeOf(std::string_view name) {
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (constituentTable[j].name == name) return j;
    }
    return tideConstituentCount;
}

struct Published {
    double amplitude = 0.0;  // the record's unit
    double amplitudeCi95 = 0.0;
    double phaseDegrees = 0.0;
    double phaseCi95Degrees = 0.0;
};

// name -> constants, of the constituents the station file also has (NO1 is M1's speed but
// another make-up, so it is not compared).
std::map<std::string, Published> publishedTable(const std::string& text, char separator,
                                                double toUnit) {
    std::map<std::string, Published> table;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the heading
    // One row a turn, at most the file's lines.
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        std::string field;
        while (std::getline(row, field, separator)) {
            if (!field.empty()) fields.push_back(field);
        }
        if (fields.size() < 5 || placeOf(fields[0]) == tideConstituentCount) continue;
        // The paper's table has the frequency second; the peer's CSV has it last.
        const std::size_t first = separator == ' ' ? 2 : 1;
        if (fields.size() < first + 4) continue;
        table[fields[0]] =
            Published{std::stod(fields[first]) * toUnit, std::stod(fields[first + 1]) * toUnit,
                      std::stod(fields[first + 2]), std::stod(fields[first + 3])};
    }
    return table;
}

const std::array<std::string, 5> mainConstituents = {"M2", "S2", "N2", "K1", "O1"};

struct Record {
    const char* name;
    const char* heights;
    std::size_t firstHours;  // 0: all
    const char* published;
    char separator;
    double toUnit;          // of the published amplitudes
    double twoMillimetres;  // in the record's unit
    std::vector<ConstituentInference> inferences;
};

// The main constituents within 1 % or 2 mm and a degree of the published analysis; every
// other published constituent within our 95 % interval.
TEST(ObservedRecordsTest, AgreeWithThePublishedAnalyses) {
    const std::vector<ConstituentInference> tuktoyaktukInference = {
        {placeOf("P1"), placeOf("K1"), 0.33093, 7.07},
        {placeOf("K2"), placeOf("S2"), 0.27215, 22.40}};
    const Record records[] = {
        {"Honolulu 2010",
         "honolulu-2010/heights.csv",
         0,
         "honolulu-2010/peer-analysis-full-year.csv",
         ',',
         0.001,
         0.002,
         {}},
        {"Honolulu January 2010",
         "honolulu-2010/heights.csv",
         std::size_t{31} * 24,
         "honolulu-2010/peer-analysis-january.csv",
         ',',
         0.001,
         0.002,
         {}},
        {"Tuktoyaktuk 1975", "tuktoyaktuk-1975/heights.csv", 0,
         "tuktoyaktuk-1975/published-analysis.txt", ' ', 1.0, 0.002 / 0.3048, tuktoyaktukInference},
    };
    for (const Record& record : records) {
        SCOPED_TRACE(record.name);
        const auto series = readGaugeSeries(observedFile(record.heights), {});
        ASSERT_TRUE(series.has_value()) << series.error().message;
        const std::size_t count = record.firstHours == 0 ? series->times.size() : record.firstHours;
        AnalysisOptions options;
        options.inferences = record.inferences;
        const auto analysis = analyseHeights(std::span(series->times).first(count),
                                             std::span(series->heights).first(count), options);
        ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
        const auto published =
            publishedTable(observedFile(record.published), record.separator, record.toUnit);
        for (const AnalysedConstituent& ours : analysis->constituents) {
            const std::string name(constituentTable[ours.place].name);
            SCOPED_TRACE(name);
            const auto theirs = published.find(name);
            if (theirs == published.end()) continue;
            const double amplitudeError = std::fabs(ours.amplitude - theirs->second.amplitude);
            const double phaseError =
                std::fabs(signedDegrees(ours.greenwichPhaseDegrees - theirs->second.phaseDegrees));
            if (std::ranges::find(mainConstituents, name) != mainConstituents.end()) {
                EXPECT_LE(amplitudeError,
                          std::max(0.01 * theirs->second.amplitude, record.twoMillimetres));
                EXPECT_LE(phaseError, 1.0);
            }
            // The annual cycle the year cannot resolve: the peer fits a trend beside SSA
            // (see the README).
            if (name == "SSA" && record.firstHours == 0 && record.toUnit == 0.001) continue;
            EXPECT_LE(amplitudeError, ours.amplitudeCi95);
            if (ours.phaseCi95Degrees < 180.0) {
                EXPECT_LE(phaseError, ours.phaseCi95Degrees);
            }
        }
    }
}

}  // namespace
}  // namespace estuvane

#include "station/foreign_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace estuvane {
namespace {

TEST(ForeignTableOf, TellsTablesForImportFromStationFiles) {
    struct Row {
        std::string_view bytes;
        std::optional<ErrorNumber> found;
    };
    const Row rows[] = {
        {"Name,Amplitude,Phase\nM2,3.516,138.7\nS2,0.88,157\n", ErrorNumber::csvTableGiven},
        {"\xEF\xBB\xBF"
         "Const,Amp (ft),Phase\r\nM2,1,2\r\n",
         ErrorNumber::csvTableGiven},
        {"  {\"HarmonicConstituents\": []}", ErrorNumber::coopsJsonGiven},
        {"[1, 2]", ErrorNumber::coopsJsonGiven},
        // A station file: commas in the quoted name, none on the other lines.
        {"\"SEATTLE, PUGET SOUND, WASHINGTON        122 20.4 W\"\r\nLAT 47.6 N\r\n"
         "AMPLITUDES IN FEET\r\nFEET     8.00\r\n",
         std::nullopt},
        // Unquoted commas in line 1 and a comma slipped into line 2: still a station file.
        {"SITKA, ALASKA   135 20.4 W\nLAT 57,05 N\nAMPLITUDES IN FEET\n", std::nullopt},
        {"a,b\nc,d,e\n", std::nullopt},
        {"a,b\n", std::nullopt},
        {"a,b\nc,d", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(foreignTableOf(row.bytes), row.found);
    }
}

}  // namespace
}  // namespace estuvane

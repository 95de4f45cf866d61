#include "report/station_columns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace estuvane {
namespace {

// The words of the manual page's bold lines (".B", ".BR", ".BI"), where the columns and
// the step names are listed.
std::set<std::string> boldWordsOfTheManual() {
    std::ifstream in(std::string(ESTUVANE_SOURCE_DIR) + "/man/estuvane.1");
    std::set<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(".B")) continue;
        std::string word;
        for (const char c : line + ' ') {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
                word += c;
            } else if (!word.empty()) {
                words.insert(word);
                word.clear();
            }
        }
    }
    return words;
}

TEST(StationColumns, TheManualNamesEveryColumnAndStep) {
    const std::set<std::string> documented = boldWordsOfTheManual();
    ASSERT_FALSE(documented.empty());
    for (const StationColumn& column : stationColumns()) {
        EXPECT_TRUE(documented.contains(std::string(column.name))) << column.name;
    }
    for (const ResultFieldRow& field : resultFields) {
        EXPECT_TRUE(documented.contains(std::string(field.name))) << field.name;
    }
}

TEST(StationColumns, EachNameOnceAndValueColumnsReadable) {
    std::set<std::string_view> names;
    for (const StationColumn& column : stationColumns()) {
        SCOPED_TRACE(column.name);
        EXPECT_TRUE(names.insert(column.name).second);
        EXPECT_EQ(column.kind == ColumnKind::value, column.value != nullptr);
    }
}

}  // namespace
}  // namespace estuvane

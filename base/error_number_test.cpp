/*
 * Holds the table of error numbers and the manual page together. manualErrorNumbers collects the
 * numbers of the ERRORS section, and the first test compares them with the table in both
 * directions. The second checks that the lookup, the stream operator and the description agree on
 * each row.
 */
#include "base/error_number.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace estuvane {
namespace {

// The numbers the manual page's ERRORS section explains, each as a ".TP" entry whose
// tag line is ".B N".
std::set<int> manualErrorNumbers() {
    // If the page cannot be opened, the set stays empty and the first test reports every number of
    // the table.
    std::ifstream manual(std::filesystem::path(ESTUVANE_SOURCE_DIR) / "man/estuvane.1");
    std::set<int> numbers;
    std::string line;
    bool inErrors = false;
    bool tagNext = false;
    while (std::getline(manual, line)) {
        // The next section heading turns the flag off again.
        if (line.starts_with(".SH")) inErrors = line == ".SH ERRORS";
        if (!inErrors) continue;
        // tagNext still describes the previous line here, so a bold line counts only directly
        // after ".TP".
        if (tagNext && line.starts_with(".B ")) {
            // ".B 53" gives 53; std::stoi throws when the tag does not start with a number.
            numbers.insert(std::stoi(line.substr(3)));
        }
        tagNext = line == ".TP";
    }
    return numbers;
}

TEST(ErrorNumbers, TheManualPageExplainsEveryNumberAndNoOther) {
    std::set<int> table;
    for (const ErrorNumberRow& row : errorNumberTable) table.insert(errorCode(row.number));
    const std::set<int> manual = manualErrorNumbers();
    for (const int number : table) {
        EXPECT_TRUE(manual.contains(number)) << "the manual page does not explain " << number;
    }
    for (const int number : manual) {
        EXPECT_TRUE(table.contains(number))
            << "the manual page explains " << number << ", which the program never gives";
    }
}

TEST(ErrorNumbers, EachRowHasAOneLineMeaningAndDescribesItself) {
    for (const ErrorNumberRow& row : errorNumberTable) {
        SCOPED_TRACE(errorCode(row.number));
        EXPECT_FALSE(row.meaning.empty());
        EXPECT_EQ(row.meaning.find('\n'), std::string_view::npos);
        EXPECT_EQ(errorMeaning(row.number), row.meaning);
        std::ostringstream shown;
        shown << row.number;
        EXPECT_EQ(errorDescription(row.number),
                  "error " + shown.str() + ": " + std::string(row.meaning));
    }
}

}  // namespace
}  // namespace estuvane

/*
 * Feeds small literal tables and JSON documents to the published-constants readers and checks what
 * comes back. Most tests are table-driven: a list of cases holds the input and the expected
 * outcome, and one loop runs the reader and compares. Accepted inputs are checked down to the
 * number, value, place, unit and convention; refused ones by their place and a fragment of the
 * message. Constituent numbers come from the enumeration in base/constituents.h through one
 * helper. No test shares state with another, so they can run in any order.
 */
#include "station/published_constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/constituents.h"

namespace estuvane {
namespace {

// Rests on the enumerators having the station file's numbers as their underlying values, since the
// result is compared directly with what the readers return.
int numberOf(Constituent constituent) {
    return static_cast<int>(constituent);
}

// Covers the name lookup by itself, without a table or document around it, so a failure here
// points at the mapping and not at parsing.
TEST(PublishedConstituentNumber, MapsPublishedNamesToTheStationFiles) {
    // Blanks are dropped only around a name: " K1 " is found, while "M 2" with a blank inside is
    // not. An unknown or empty name gives an empty optional, not an error; leaving such a row out
    // is decided by the readers.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"M2", numberOf(Constituent::M2)},
        {"m2", numberOf(Constituent::M2)},
        {" K1 ", numberOf(Constituent::K1)},
        {"RHO", numberOf(Constituent::RHO1)},
        {"rho1", numberOf(Constituent::RHO1)},
        {"LAM2", numberOf(Constituent::LDA2)},
        {"Lambda2", numberOf(Constituent::LDA2)},
        {"2MK3", numberOf(Constituent::M2MK3)},
        {"SIG1", std::nullopt},
        {"", std::nullopt},
        {"M 2", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        // Adds the case's name to every failure reported in this turn of the loop, as the
        // assertion itself would show only the numbers.
        SCOPED_TRACE(name);
        EXPECT_EQ(publishedConstituentNumber(name), expected);
    }
}

// One accepted table with its expected result. The count of left-out rows has a default, so only a
// case that drops a row needs to state it.
struct TableCase {
    std::string name;
    std::string text;
    // The last member of each entry is the line in the whole text, counted from 1 with the header,
    // blank lines and comments included.
    std::vector<PublishedConstituent> expected;  // number, amplitude, phase, line
    std::optional<HeightUnit> unit;
    std::size_t leftOut = 0;
};

TEST(ReadConstantsTable, ReadsTheColumnsByTheirHeadings) {
    const int m2 = numberOf(Constituent::M2);
    const int k1 = numberOf(Constituent::K1);
    const std::vector<TableCase> cases = {
        {"comma separated",
         "Name,Amplitude,Phase\nM2,1.5,120\nK1,0.25,30.5\n",
         {{m2, 1.5, 120.0, 2}, {k1, 0.25, 30.5, 3}},
         std::nullopt},
        {"tab separated, other columns, other order, CR LF",
         "Speed\tG\tConstituent\tH\r\n28.98\t120\tM2\t1.5\r\n",
         {{m2, 1.5, 120.0, 2}},
         std::nullopt},
        {"semicolons, a unit in brackets",
         "name;amp (m);epoch\nM2;1.5;120\n",
         {{m2, 1.5, 120.0, 2}},
         HeightUnit::metres},
        {"a unit in square brackets",
         "Name,Amplitude [ft],kappa\nM2,1.5,120\n",
         {{m2, 1.5, 120.0, 2}},
         HeightUnit::feet},
        {"comments and blank lines",
         "# from the agency\n\nName,H,kappa'\n\nM2,1.5,120\n# end\n",
         {{m2, 1.5, 120.0, 5}},
         std::nullopt},
        {"quoted fields",
         "\"Name\",\"Amplitude\",\"Phase\"\n\"M2\",\" 1.5 \",\"+120\"\n",
         {{m2, 1.5, 120.0, 2}},
         std::nullopt},
        {"a byte order mark",
         "\xEF\xBB\xBFName,Amplitude,Phase\nM2,1.5,120\n",
         {{m2, 1.5, 120.0, 2}},
         std::nullopt},
        {"unknown names left out",
         "Name,Amplitude,Phase\nSIG1,x,y\nM2,1.5,120\n",
         {{m2, 1.5, 120.0, 3}},
         std::nullopt,
         1},
        {"exponents and negative phases",
         "Name,Amplitude,Phase\nM2,1.5e0,-10\n",
         {{m2, 1.5, -10.0, 2}},
         std::nullopt},
    };
    for (const TableCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto table = readConstantsTable(row.text, PhaseConvention::greenwich);
        // The message after << is evaluated only when the assertion fails, so error() is not
        // called on a result that holds a value. A failed ASSERT also leaves the whole test, and
        // the cases after it do not run.
        ASSERT_TRUE(table.has_value()) << table.error().message;
        // Has to stop the test on a mismatch, because the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(table->constituents.size(), row.expected.size());
        for (std::size_t i = 0; i < row.expected.size(); ++i) {
            EXPECT_EQ(table->constituents[i].number, row.expected[i].number);
            // Exact comparison of doubles holds here because text and literal name the same
            // decimal value, and numbers such as 1.5, 0.25 and 30.5 have an exact binary form.
            EXPECT_EQ(table->constituents[i].amplitude, row.expected[i].amplitude);
            EXPECT_EQ(table->constituents[i].phaseDegrees, row.expected[i].phaseDegrees);
            EXPECT_EQ(table->constituents[i].place, row.expected[i].place);
        }
        EXPECT_EQ(table->unit, row.unit);
        EXPECT_EQ(table->leftOut.size(), row.leftOut);
    }
}

// One refused input, used for the tables and for the JSON documents alike. The fragment is only
// part of the message, so the rest of the wording can change without touching the case.
struct RefusedCase {
    std::string name;
    std::string text;
    std::size_t place;
    std::string fragment;
    // A case that omits this asks for Greenwich; one that writes std::nullopt asks for no
    // convention. The JSON test does not read this member and passes Greenwich itself.
    std::optional<PhaseConvention> phase = PhaseConvention::greenwich;  // as --phase asks
};

TEST(ReadConstantsTable, RefusesWhatItCannotReadSafely) {
    const std::vector<RefusedCase> cases = {
        {"empty", "", 0, "no header row"},
        {"comments only", "# nothing\n\n", 0, "no header row"},
        {"no delimiter", "Name Amplitude Phase\n", 1, "holds no tab, comma or semicolon"},
        {"no name column", "Amplitude,Phase\n1,2\n", 1, "no name column"},
        {"no amplitude column", "Name,Phase\n", 1, "no amplitude column"},
        {"no phase column", "Name,Amplitude\n", 1, "no phase column"},
        {"two amplitude columns", "Name,Amp,H,Phase\n", 1, "two amplitude columns"},
        {"a short row", "Name,Amplitude,Phase\nM2,1\n", 2, "2 fields where the header has 3"},
        {"an amplitude with a unit", "Name,Amplitude,Phase\nM2,1.5 m,120\n", 2,
         "the amplitude of M2, \"1.5 m\", is not a number"},
        {"an empty phase", "Name,Amplitude,Phase\nM2,1.5,\n", 2, "the phase of M2"},
        {"an infinite amplitude", "Name,Amplitude,Phase\nM2,1e999,10\n", 2, "is not a number"},
        {"nan", "Name,Amplitude,Phase\nM2,nan,10\n", 2, "is not a number"},
        {"a negative amplitude", "Name,Amplitude,Phase\nM2,-1.5,120\n", 2, "is negative"},
        {"a unit that is neither feet nor metres", "Name,Amplitude (cm),Phase\n", 1,
         "the amplitude heading \"Amplitude (cm)\" gives a unit that is neither feet nor "
         "metres"},
        {"only a local phase column for Greenwich phases", "Name,Amplitude,Phase (local)\n", 1,
         "no phase column for --phase greenwich"},
        {"a name twice", "Name,Amplitude,Phase\nRHO,1,2\nRHO1,1,2\n", 3,
         "RHO1 is given twice (first at line 2)"},
        // A heading that names its reference is not overruled by --phase, and the
        // refusal names the heading found.
        {"GMT read as local", "Name,Amplitude,Phase (deg GMT)\n", 1,
         "no phase column for --phase local: the phase column \"Phase (deg GMT)\" gives "
         "Greenwich phases (G, referred to UTC); leave --phase out to take them, or give "
         "--phase greenwich",
         PhaseConvention::local},
        {"Greenwich read as local", "Name,Amplitude,Greenwich phase\n", 1,
         "\"Greenwich phase\" gives Greenwich phases", PhaseConvention::local},
        {"a phase heading not known", "Name,Amplitude,Phase angle\n", 1,
         "no phase column: the header row has 3 columns (\"Name\", \"Amplitude\", \"Phase "
         "angle\"), none headed phase, phase lag, epoch, G or kappa",
         std::nullopt},
    };
    for (const RefusedCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto table = readConstantsTable(row.text, row.phase);
        // Must come before error() is used below, since error() may only be called on a result
        // without a value.
        ASSERT_FALSE(table.has_value());
        EXPECT_EQ(table.error().place, row.place);
        EXPECT_NE(table.error().message.find(row.fragment), std::string::npos)
            << table.error().message;
    }
}

TEST(ReadConstantsTable, APhaseHeadingThatNamesItsConventionServesOnlyThat) {
    // The two phase columns hold different values, 120 under the Greenwich heading and 10 under
    // the local one, so the value read shows which column was taken.
    const std::vector<std::string> tables = {
        "Name,Amplitude,Phase (GMT),Phase (local)\nM2,1.5,120,10\n",
        "name\tamplitude\tphase_GMT\tphase_local\tspeed\nM2\t1.5\t120\t10\t28.98\n",
        "Name,Amplitude,Phase [UTC],Phase [LST]\nM2,1.5,120,10\n",
    };
    for (const std::string& text : tables) {
        SCOPED_TRACE(text);
        const auto greenwich = readConstantsTable(text, PhaseConvention::greenwich);
        ASSERT_TRUE(greenwich.has_value()) << greenwich.error().message;
        EXPECT_EQ(greenwich->constituents.at(0).phaseDegrees, 120.0);
        const auto zone = readConstantsTable(text, PhaseConvention::zone);
        ASSERT_TRUE(zone.has_value()) << zone.error().message;
        EXPECT_EQ(zone->constituents.at(0).phaseDegrees, 10.0);
        // A heading that says local means the zone's phases, which is a different convention from
        // PhaseConvention::local. Neither column serves the latter, so the table is refused.
        EXPECT_FALSE(readConstantsTable(text, PhaseConvention::local).has_value());
    }
}

// The headings people write: each row's columns are found, with the unit and the phase's
// reference the heading gives (none asked with --phase).
TEST(ReadConstantsTable, ReadsTheHeadingsPeopleWrite) {
    struct HeadingCase {
        std::string header;
        std::optional<HeightUnit> unit;
        PhaseConvention phase;
    };
    // The second case needs quotes because the comma in "Amplitude, ft" would otherwise split the
    // heading. The third holds both a comma and tabs, and reads correctly only if the tab is
    // chosen as the delimiter. The last has two phase columns with none asked for, and Greenwich
    // is taken. The bytes \xC2\xB0 are the degree sign in UTF-8.
    const std::vector<HeadingCase> cases = {
        {"Name,Amp. (ft),Phase", HeightUnit::feet, PhaseConvention::greenwich},
        {"Name,\"Amplitude, ft\",Phase", HeightUnit::feet, PhaseConvention::greenwich},
        {"Name\tAmplitude, m\tPhase", HeightUnit::metres, PhaseConvention::greenwich},
        {"Name,Amplitude ft,Phase", HeightUnit::feet, PhaseConvention::greenwich},
        {"Name,Amplitude [m],Phase", HeightUnit::metres, PhaseConvention::greenwich},
        {"Const,Amplitude,Phase", std::nullopt, PhaseConvention::greenwich},
        {"Constituent name,H,G (deg)", std::nullopt, PhaseConvention::greenwich},
        {"Name,Amplitude,Greenwich phase (deg)", std::nullopt, PhaseConvention::greenwich},
        {"Name,Amplitude,Phase lag (deg)", std::nullopt, PhaseConvention::greenwich},
        {"Name,Amplitude,Phase (\xC2\xB0)", std::nullopt, PhaseConvention::greenwich},
        {"Name,Amplitude,Phase (deg GMT)", std::nullopt, PhaseConvention::greenwich},
        {"Name,Amplitude,Phase (UTC)", std::nullopt, PhaseConvention::greenwich},
        {"Name,Amplitude,Phase (local)", std::nullopt, PhaseConvention::zone},
        {"Name,Amplitude,\"Phase (deg, local standard time)\"", std::nullopt,
         PhaseConvention::zone},
        {"name,amplitude,phase_local,speed", std::nullopt, PhaseConvention::zone},
        {"Name,Amplitude,Phase (GMT),Phase (local)", std::nullopt, PhaseConvention::greenwich},
    };
    for (const HeadingCase& row : cases) {
        SCOPED_TRACE(row.header);
        // The row must use the header's delimiter, so a tab anywhere in the header selects the
        // tabbed version. It has four fields even where the header has three: a surplus field is
        // accepted, unlike a missing one. The 7 differs from 120, so taking the fourth column as
        // the phase would show.
        const std::string values =
            row.header.find('\t') == std::string::npos ? "M2,1.5,120,7" : "M2\t1.5\t120\t7";
        const auto table = readConstantsTable(row.header + "\n" + values + "\n", std::nullopt);
        ASSERT_TRUE(table.has_value()) << table.error().message;
        ASSERT_EQ(table->constituents.size(), 1U);
        EXPECT_EQ(table->constituents[0].amplitude, 1.5);
        EXPECT_EQ(table->constituents[0].phaseDegrees, 120.0);
        EXPECT_EQ(table->unit, row.unit);
        EXPECT_EQ(table->phase, row.phase);
    }
}

// A phase heading that names its reference decides the convention when none is asked.
TEST(ReadConstantsTable, AnAskedPhaseThatAgreesWithTheHeading) {
    // The heading and the argument name the same reference, so the column is accepted and the
    // result reports that convention.
    const auto asked =
        readConstantsTable("Name,Amplitude,Phase (GMT)\nM2,1,2\n", PhaseConvention::greenwich);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->phase, PhaseConvention::greenwich);
}

TEST(ReadCoopsJson, TakesTheStationNameWhenTheDocumentHasOne) {
    // Holds only the list member, without the braces of the object, so each case can put its own
    // members in front and close the object itself.
    const std::string constituents =
        R"("HarmonicConstituents": [{"name": "M2", "amplitude": 1, "phase_GMT": 2}])";
    // The name is found at the top level or inside a station or metadata object, and blanks around
    // it are dropped. A name that is not a string, such as 3, counts as none and does not refuse
    // the document. Most cases also have no "units", which is accepted.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {R"({"units": "feet", )" + constituents + "}", std::nullopt},
        {R"({"name": " Sitka ", )" + constituents + "}", "Sitka"},
        {R"({"stationName": "Sitka", )" + constituents + "}", "Sitka"},
        {R"({"station": {"id": "9451600", "name": "Sitka"}, )" + constituents + "}", "Sitka"},
        {R"({"metadata": {"name": "Sitka"}, )" + constituents + "}", "Sitka"},
        {R"({"name": 3, )" + constituents + "}", std::nullopt},
    };
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(text);
        const auto constants = readCoopsJson(text, std::nullopt);
        ASSERT_TRUE(constants.has_value()) << constants.error().message;
        EXPECT_EQ(constants->stationName, name);
        EXPECT_EQ(constants->phase, PhaseConvention::greenwich);
    }
}

TEST(ReadCoopsJson, TakesThePhaseOfTheConventionAsked) {
    // The speeds are rounded: 28.984104 differs from the 28.9841042341 of M2 by about 0.0000002,
    // well within the tolerance of 0.0001. The SIG1 entry has no speed and an unknown name, so it
    // is left out and the document still reads.
    const std::string text = R"({"units": "meters", "HarmonicConstituents": [
        {"number": 1, "name": "M2", "description": "Principal lunar semidiurnal",
         "amplitude": 1.072, "phase_GMT": 290.2, "phase_local": 138.7, "speed": 28.984104},
        {"number": 25, "name": "RHO", "amplitude": 0.015, "phase_GMT": 10, "phase_local": 20,
         "speed": 13.471515},
        {"number": 38, "name": "SIG1", "amplitude": 0, "phase_GMT": 0, "phase_local": 0}
    ], "self": "https://example.invalid"})";
    const auto greenwich = readCoopsJson(text, PhaseConvention::greenwich);
    ASSERT_TRUE(greenwich.has_value()) << greenwich.error().message;
    ASSERT_EQ(greenwich->constituents.size(), 2U);
    EXPECT_EQ(greenwich->unit, HeightUnit::metres);
    EXPECT_EQ(greenwich->constituents[0].phaseDegrees, 290.2);
    EXPECT_EQ(greenwich->constituents[1].number, numberOf(Constituent::RHO1));
    // The place is the position in the list, not the entry's own "number" member: RHO says 25 but
    // stands second.
    EXPECT_EQ(greenwich->constituents[1].place, 2U);
    ASSERT_EQ(greenwich->leftOut.size(), 1U);
    EXPECT_EQ(greenwich->leftOut[0].place, 3U);
    // Reads the same text again, so only the convention asked for can change the phase, from 290.2
    // to 138.7, while the amplitude stays the same.
    const auto zone = readCoopsJson(text, PhaseConvention::zone);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->constituents[0].phaseDegrees, 138.7);
    EXPECT_EQ(zone->constituents[0].amplitude, 1.072);
}

TEST(ReadCoopsJson, RefusesWhatItCannotReadSafely) {
    // The brackets balance, so this is well-formed JSON and the expected message can come only
    // from the depth check, whose limit is 32 levels.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // Place 0 marks faults of the document, 1 the first entry of the list. An amplitude written as
    // the string "1" is refused, not converted, and a phase that is present but null is reported
    // as not a number. The speed 30.0 is about 1.016 away from that of M2, far beyond the 0.0001
    // allowed.
    const std::vector<RefusedCase> cases = {
        {"not JSON", "units: feet", 0, "not JSON"},
        {"cut short", R"({"units": "feet", "HarmonicConstituents": [)", 0, "not JSON"},
        {"a number beyond a double", R"({"HarmonicConstituents": [1e99999]})", 0,
         "a number out of range"},
        {"a list, not an object", "[1, 2]", 0, "no list \"HarmonicConstituents\""},
        {"deeply nested", deep, 0, "nested deeper than"},
        {"unknown units", R"({"units": 3, "HarmonicConstituents": []})", 0,
         "\"units\" is \"3\": neither feet nor meters"},
        {"an entry without a name", R"({"HarmonicConstituents": [{"amplitude": 1}]})", 1,
         "without a \"name\""},
        {"no amplitude", R"({"HarmonicConstituents": [{"name": "M2", "phase_GMT": 1}]})", 1,
         "\"M2\" has no \"amplitude\""},
        {"an amplitude as text",
         R"({"HarmonicConstituents": [{"name": "M2", "amplitude": "1", "phase_GMT": 1}]})", 1,
         "the amplitude of M2, \"1\", is not a number"},
        {"a speed that is not the constituent's",
         R"({"HarmonicConstituents": [{"name": "M2", "amplitude": 1, "phase_GMT": 1,
             "speed": 30.0}]})",
         1, "\"M2\" has the speed 30 degrees per hour, not M2's 28.9841042341"},
        {"a null phase",
         R"({"HarmonicConstituents": [{"name": "M2", "amplitude": 1, "phase_GMT": null}]})", 1,
         "the phase of M2, \"null\", is not a number"},
    };
    for (const RefusedCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto constants = readCoopsJson(row.text, PhaseConvention::greenwich);
        ASSERT_FALSE(constants.has_value());
        EXPECT_EQ(constants.error().place, row.place);
        EXPECT_NE(constants.error().message.find(row.fragment), std::string::npos)
            << constants.error().message;
    }
    EXPECT_FALSE(readCoopsJson("{}", PhaseConvention::local).has_value());
}

}  // namespace
}  // namespace estuvane

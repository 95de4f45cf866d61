#include "report/tide_datum.h"

#include <gtest/gtest.h>

namespace estuvane {
namespace {

PredictedDatums seattleLike() {
    PredictedDatums datums;
    datums.mhhw = 11.2;
    datums.mhw = 10.4;
    datums.mtl = 6.5;
    datums.msl = 6.48;
    datums.mlw = 2.7;
    datums.lat = -4.5;
    datums.hat = 13.1;
    datums.mllwFromMeanLevel = -6.5;  // the constants' zero 6.5 ft above MLLW
    return datums;
}

TEST(TideDatum, NamesInAnyCase) {
    EXPECT_EQ(tideDatumNamed("mhhw"), TideDatum::mhhw);
    EXPECT_EQ(tideDatumNamed("Station"), TideDatum::station);
    EXPECT_FALSE(tideDatumNamed("NAVD88").has_value());
    EXPECT_EQ(tideDatumNames(), "MLLW|MLW|MSL|MTL|MHW|MHHW|LAT|HAT|STATION");
}

// A height above MLLW shown above each datum, in feet and in metres.
TEST(TideDatum, FramesOfThePredictedDatums) {
    struct Case {
        TideDatum datum;
        HeightUnit shown;
        double height;  // 10 ft above MLLW, shown
    };
    const std::vector<Case> cases{
        {TideDatum::mllw, HeightUnit::feet, 10.0},
        {TideDatum::mhw, HeightUnit::feet, 10.0 - 10.4},
        {TideDatum::lat, HeightUnit::feet, 14.5},
        {TideDatum::station, HeightUnit::feet, 3.5},
        {TideDatum::mllw, HeightUnit::metres, 3.048},
        {TideDatum::msl, HeightUnit::metres, (10.0 - 6.48) * 0.3048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tideDatumName(c.datum));
        const auto frame =
            heightFrameOf(seattleLike(), HeightUnit::feet, c.datum, c.shown, nullptr);
        ASSERT_TRUE(frame.has_value());
        EXPECT_DOUBLE_EQ(frame.value_or(HeightFrame{}).shown(10.0), c.height);
        EXPECT_FALSE(frame.value_or(HeightFrame{}).publishedAbovePredicted.has_value());
    }
}

// The published MLLW lies (published MSL - MLLW) below the constants' zero: here 2.024 m
// = 6.640 ft, so 0.140 ft below the predicted MLLW, which lies 6.5 ft below it.
TEST(TideDatum, PublishedDatumsPlacedByTheirMsl) {
    PublishedDatums published;
    published.unit = HeightUnit::metres;
    published.datums = {{"MSL", 12.024}, {"MLLW", 10.0}};
    const auto frame =
        heightFrameOf(seattleLike(), HeightUnit::feet, TideDatum::mllw, std::nullopt, &published);
    ASSERT_TRUE(frame.has_value());
    const HeightFrame shown = frame.value_or(HeightFrame{});
    EXPECT_EQ(shown.datumName, "published MLLW");
    EXPECT_NEAR(shown.datumAboveMllw, 6.5 - 2.024 / 0.3048, 1e-12);
    EXPECT_NEAR(shown.publishedAbovePredicted.value_or(0.0), 6.5 - 2.024 / 0.3048, 1e-12);
    EXPECT_NEAR(shown.shown(0.0), 2.024 / 0.3048 - 6.5, 1e-12);

    const auto lat =
        heightFrameOf(seattleLike(), HeightUnit::feet, TideDatum::lat, std::nullopt, &published);
    ASSERT_FALSE(lat.has_value());
    EXPECT_EQ(lat.error(), "the published datums give no LAT");
    published.datums = {{"MLLW", 0.0}};
    EXPECT_FALSE(
        heightFrameOf(seattleLike(), HeightUnit::feet, TideDatum::mllw, std::nullopt, &published)
            .has_value());
    // STATION is the constants' own zero: no published value needed.
    EXPECT_TRUE(
        heightFrameOf(seattleLike(), HeightUnit::feet, TideDatum::station, std::nullopt, &published)
            .has_value());
}

}  // namespace
}  // namespace estuvane

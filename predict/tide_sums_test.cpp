/*
 * Compares the vector loops of the tide sums with plain scalar loops and the library's cosine and
 * sine, within a tolerance where the order of operations differs, and with each other to the bit
 * where two entry points share their arithmetic. Each test builds its own tables from simple
 * formulas, so none depends on another. Where wide vectors are compiled in, the processor's AVX2
 * decides which form of the local sums runs, so one run covers one of the two.
 */
#include "predict/tide_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace estuvane {
namespace {

// The vector loops against the same sums written plainly in double precision, for a
// count of constituents that fills whole vectors and one that does not (padded).
TEST(TideSumsTest, SlopesOfABlockAreThePlainSums) {
    for (const std::size_t count : {std::size_t{4}, std::size_t{12}}) {
        SCOPED_TRACE(count);
        std::vector<float> x(count), y(count), sines(count * blockHours),
            cosines(count * blockHours);
        for (std::size_t i = 0; i < count; ++i) {
            x[i] = 0.05F * static_cast<float>(i + 1);
            // Zero for every third constituent, which then adds its sine part alone. At k = 0 the
            // sines vanish and the slope is the sum of y: -0.09 for four constituents, neither
            // rising nor small.
            y[i] = -0.03F * static_cast<float>(i % 3);
            for (std::size_t k = 0; k < blockHours; ++k) {
                const double angle = 0.1 * static_cast<double>((i + 1) * k);
                sines[i * blockHours + k] = static_cast<float>(std::sin(angle));
                cosines[i * blockHours + k] = static_cast<float>(std::cos(angle));
            }
        }
        std::vector<float> slope(blockHours);
        const float small = 0.05F;
        const BlockSlopes found =
            sumSlopes(x.data(), y.data(), sines.data(), cosines.data(), count, small, slope.data());
        for (std::size_t k = 0; k < blockHours; ++k) {
            SCOPED_TRACE(k);
            double plain = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                // Formed from the same rounded floats the loop reads, so the difference measured
                // is that of its single precision sums, not of the tables.
                plain += double{x[i]} * sines[i * blockHours + k] +
                         double{y[i]} * cosines[i * blockHours + k];
            }
            EXPECT_NEAR(slope[k], plain, 1e-5);
            // The bits are held against the returned slope, not the plain sum: near zero or near
            // the limit the two may round to different sides.
            EXPECT_EQ((found.rising >> k) & 1U, slope[k] > 0.0F ? 1U : 0U);
            EXPECT_EQ((found.small >> k) & 1U, std::fabs(slope[k]) < small ? 1U : 0U);
        }
    }
}

// Eight constituents fill one step of the double loop, a group of lanes for each of its two
// partial sums, with no group left over.
TEST(TideSumsTest, LocalTideIsThePlainSumOfTurnedPhasors) {
    constexpr std::size_t count = 8;  // two groups of lanes, the last constituent silent
    std::vector<double> re(count), im(count), hc(count), hs(count), bc(count), bs(count), a(count),
        a2(count), a3(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double n = static_cast<double>(i);
        re[i] = i + 1 == count ? 0.0 : 1.0 + 0.1 * n;
        im[i] = i + 1 == count ? 0.0 : -0.5 + 0.2 * n;
        hc[i] = std::cos(0.3 * n);
        hs[i] = std::sin(0.3 * n);
        bc[i] = std::cos(-0.01 * n);
        bs[i] = std::sin(-0.01 * n);
        a[i] = 0.25 * (n + 1);
        a2[i] = a[i] * a[i];
        a3[i] = a2[i] * a[i];
    }
    const LocalTide local =
        sumLocalTide(LocalTideTerms{re.data(), im.data(), hc.data(), hs.data(), bc.data(),
                                    bs.data(), a.data(), a2.data(), a3.data(), count});
    LocalTide plain;
    for (std::size_t i = 0; i < count; ++i) {
        // Two turns one after the other are one turn by the sum of their angles, here 0.29 i.
        const double angle = 0.3 * static_cast<double>(i) - 0.01 * static_cast<double>(i);
        const double vr = re[i] * std::cos(angle) - im[i] * std::sin(angle);
        const double vi = re[i] * std::sin(angle) + im[i] * std::cos(angle);
        plain.h0 += vr;
        // Each derivative multiplies by the speed and turns the phasor a quarter, hence the signs
        // -, -, + and the swap of vr and vi. For i = 0, vr = 1, vi = -0.5 and a = 0.25 add 0.125
        // to h1 and -0.0625 to h2.
        plain.h1 -= a[i] * vi;
        plain.h2 -= a2[i] * vr;
        plain.h3 += a3[i] * vi;
    }
    EXPECT_NEAR(local.h0, plain.h0, 1e-12);
    EXPECT_NEAR(local.h1, plain.h1, 1e-12);
    EXPECT_NEAR(local.h2, plain.h2, 1e-12);
    EXPECT_NEAR(local.h3, plain.h3, 1e-12);
}

// Several instants in one call against one call each, to the bit: rows of the turning
// tables in any order, the same row twice, and the first and last rows.
TEST(TideSumsTest, LocalTidesAreEachLocalTideToTheBit) {
    // Twelve constituents are one step of the double loop and one group left over, which goes into
    // the first partial sum.
    constexpr std::size_t count = 12, rows = 5;
    std::vector<double> re(count), im(count), a(count), a2(count), a3(count);
    std::vector<double> hc(rows * count), hs(rows * count), bc(rows * count), bs(rows * count);
    for (std::size_t i = 0; i < count; ++i) {
        const double n = static_cast<double>(i);
        re[i] = 0.7 - 0.05 * n;
        im[i] = 0.1 * n - 0.3;
        a[i] = 0.13 * (n + 1);
        a2[i] = a[i] * a[i];
        a3[i] = a2[i] * a[i];
        for (std::size_t r = 0; r < rows; ++r) {
            // The angle changes with the row as well as the constituent, so a wrong row gives
            // other sums.
            const double angle = 0.37 * static_cast<double>((r + 1) * (i + 2));
            hc[r * count + i] = std::cos(angle);
            hs[r * count + i] = std::sin(angle);
            bc[r * count + i] = std::cos(-0.01 * angle);
            bs[r * count + i] = std::sin(-0.01 * angle);
        }
    }
    const LocalTideTerms tables{re.data(), im.data(), hc.data(), hs.data(), bc.data(),
                                bs.data(), a.data(),  a2.data(), a3.data(), count};
    // The hour row differs from the minute row at every instant, so exchanging them would show;
    // the third and fourth instants are the same pair.
    const std::vector<std::size_t> hourRows{4, 0, 2, 2, 1, 3}, minuteRows{0, 4, 1, 1, 3, 2};
    std::vector<LocalTide> out(hourRows.size());
    sumLocalTides(tables, hourRows.data(), minuteRows.data(), hourRows.size(), out.data());
    for (std::size_t e = 0; e < hourRows.size(); ++e) {
        SCOPED_TRACE(e);
        LocalTideTerms one = tables;
        // sumLocalTide reads row 0 of each turning table, so the pointers move to the wanted row:
        // 4 * 12 = 48 values on for the first instant. The phasors and speeds have no rows and
        // stay.
        one.hourCos += hourRows[e] * count;
        one.hourSin += hourRows[e] * count;
        one.backCos += minuteRows[e] * count;
        one.backSin += minuteRows[e] * count;
        const LocalTide alone = sumLocalTide(one);
        // Compared as integers because equality of doubles would let 0.0 pass for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[e].h0), std::bit_cast<std::uint64_t>(alone.h0));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[e].h1), std::bit_cast<std::uint64_t>(alone.h1));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[e].h2), std::bit_cast<std::uint64_t>(alone.h2));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[e].h3), std::bit_cast<std::uint64_t>(alone.h3));
    }
}

// The slope alone against the whole tide's h1, to the bit: one group of lanes, an odd
// and an even number of them, and values of every sign.
TEST(TideSumsTest, LocalSlopeIsTheLocalTidesSlopeToTheBit) {
    // Four constituents take only the path of the group left over, twelve take both paths, and
    // forty are five double steps with nothing left.
    for (const std::size_t count : {std::size_t{4}, std::size_t{12}, std::size_t{40}}) {
        SCOPED_TRACE(count);
        std::vector<double> re(count), im(count), hc(count), hs(count), bc(count), bs(count),
            a(count), a2(count), a3(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double n = static_cast<double>(i);
            // The real parts grow with n while the imaginary parts shrink, so the rounding depends
            // on the order of the additions, which both functions must share.
            re[i] = std::sin(1.7 * n + 0.2) * (1.0 + n);
            im[i] = std::cos(2.3 * n) / (1.0 + n);
            hc[i] = std::cos(0.41 * n);
            hs[i] = std::sin(0.41 * n);
            bc[i] = std::cos(-0.013 * n);
            bs[i] = std::sin(-0.013 * n);
            a[i] = 0.0137 * (n + 1);
            a2[i] = a[i] * a[i];
            a3[i] = a2[i] * a[i];
        }
        const LocalTideTerms terms{re.data(), im.data(), hc.data(), hs.data(), bc.data(),
                                   bs.data(), a.data(),  a2.data(), a3.data(), count};
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sumLocalSlope(terms)),
                  std::bit_cast<std::uint64_t>(sumLocalTide(terms).h1));
    }
}

// Angles in whole turns against the library's cosine and sine: each quarter of the turn,
// both sides of its edges and of the whole turns, negative turns, and counts that leave
// one to three over a whole vector.
TEST(TideSumsTest, UnitVectorsOfTurnsAreTheCosineAndSine) {
    // At 0.125 the nearest quarter is a tie and goes up to 1, leaving r = -pi/4. At -7.8e-12 the
    // whole turn becomes -1 and the quarter 4, which must count as 0; the sine is then about
    // -4.9e-11, large enough for the tolerance to tell from zero.
    const std::vector<double> table{0.0,   0.125,  0.1250001, 0.2499999, 0.25,      0.375,     0.5,
                                    0.625, 0.75,   0.8749999, 0.875,     0.9999999, 1.0,       -0.3,
                                    -1.0,  -2.125, 13.62,     141920.51, -7.8e-12,  98765.4321};
    // The full table of 20 is five whole vectors; a count of 1 goes through the padded copy alone,
    // 6 and 7 through both paths.
    for (const std::size_t count : {table.size(), std::size_t{1}, std::size_t{6}, std::size_t{7}}) {
        SCOPED_TRACE(count);
        // Filled with 9, which no cosine or sine can be, so an element left unwritten fails.
        std::vector<double> cosines(count, 9.0), sines(count, 9.0);
        unitVectorsOfTurns(table.data(), count, cosines.data(), sines.data());
        for (std::size_t k = 0; k < count; ++k) {
            SCOPED_TRACE(table[k]);
            // The whole turns come off before the product with 2 pi: at 141920.51 turns the angle
            // is near 900,000 radians, where neighbouring doubles lie about 1e-10 apart, too
            // coarse for this tolerance.
            const double whole = std::floor(table[k]);
            const double angle = 2.0 * std::numbers::pi * (table[k] - whole);
            // At r = pi/4 the first sine term left out, r^13/13!, is about 7e-12, so the limit
            // leaves room for it and for rounding.
            EXPECT_NEAR(cosines[k], std::cos(angle), 2e-11);
            EXPECT_NEAR(sines[k], std::sin(angle), 2e-11);
        }
    }
}

}  // namespace
}  // namespace estuvane

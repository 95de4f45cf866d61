#include "predict/tide_sums.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numbers>

#include "predict/vector_clones.h"

namespace estuvane {

namespace {

// Each loop is a plain function over arrays, compiled as predict/vector_clones.h says.
#pragma GCC diagnostic ignored "-Wpsabi"

// Four doubles side by side, added and multiplied lane by lane (GCC's vector types):
// the constituents of a station are padded to a whole number of them.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::size_t lanes = 4;

// The scan in single precision, eight hours side by side.
using ScanLanes = float __attribute__((vector_size(8 * sizeof(float))));
constexpr std::size_t scanLanes = 8;
constexpr std::size_t slopeRun = 64;  // hours whose slopes are summed in registers
static_assert(blockHours <= 64, "the changes of sign of a block are the bits of one word");
static_assert(blockHours % slopeRun == 0 && slopeRun % scanLanes == 0);

[[gnu::always_inline]] inline Lanes loadLanes(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The lanes of each of h0..h3 added as (v0 + v1) + (v2 + v3), the four sums side by side:
// the pairs are brought together by shuffles rather than one lane at a time.
[[gnu::always_inline]] inline LocalTide laneSums(Lanes h0, Lanes h1, Lanes h2, Lanes h3) {
    const Lanes low01 = __builtin_shufflevector(h0, h1, 0, 4, 2, 6);
    const Lanes high01 = __builtin_shufflevector(h0, h1, 1, 5, 3, 7);
    const Lanes low23 = __builtin_shufflevector(h2, h3, 0, 4, 2, 6);
    const Lanes high23 = __builtin_shufflevector(h2, h3, 1, 5, 3, 7);
    const Lanes pairs01 = low01 + high01;  // h0: v0 + v1, h1: v0 + v1, h0: v2 + v3, h1: v2 + v3
    const Lanes pairs23 = low23 + high23;
    const Lanes sums = __builtin_shufflevector(pairs01, pairs23, 0, 1, 4, 5) +
                       __builtin_shufflevector(pairs01, pairs23, 2, 3, 6, 7);
    return LocalTide{sums[0], sums[1], sums[2], sums[3]};
}

// The value in every lane, loaded once into all of them (no addition to a zero vector,
// which would take a slot of the adders the sums need).
[[gnu::always_inline]] inline ScanLanes everyLane(float v) {
    const ScanLanes first{v};
    return __builtin_shufflevector(first, first, 0, 0, 0, 0, 0, 0, 0, 0);
}

using ScanMask = std::int32_t __attribute__((vector_size(8 * sizeof(std::int32_t))));

// Bit l set where lane l of the mask is set.
[[gnu::always_inline]] inline std::uint64_t laneBits(ScanMask set) {
    ScanMask bits = set & ScanMask{1, 2, 4, 8, 16, 32, 64, 128};
    bits |= __builtin_shufflevector(bits, bits, 4, 5, 6, 7, 0, 1, 2, 3);
    bits |= __builtin_shufflevector(bits, bits, 2, 3, 0, 1, 6, 7, 4, 5);
    bits |= __builtin_shufflevector(bits, bits, 1, 0, 3, 2, 5, 4, 7, 6);
    return static_cast<std::uint64_t>(bits[0]);
}

}  // namespace

ESTUVANE_VECTOR_CLONES
BlockSlopes sumSlopes(const float* x, const float* y, const float* sines, const float* cosines,
                      std::size_t count, float smallSlope, float* slope) {
    BlockSlopes found;
    for (std::size_t first = 0; first < blockHours; first += slopeRun) {
        std::array<ScanLanes, slopeRun / scanLanes> sum{};
        for (std::size_t i = 0; i < count; ++i) {
            const float* s = sines + i * blockHours + first;
            const float* c = cosines + i * blockHours + first;
            const ScanLanes xi = everyLane(x[i]);
            const ScanLanes yi = everyLane(y[i]);
            for (std::size_t l = 0; l < sum.size(); ++l) {
                ScanLanes sl, cl;
                std::memcpy(&sl, s + l * scanLanes, sizeof sl);
                std::memcpy(&cl, c + l * scanLanes, sizeof cl);
                sum[l] += xi * sl + yi * cl;
            }
        }
        std::memcpy(slope + first, sum.data(), sizeof sum);
        for (std::size_t l = 0; l < sum.size(); ++l) {
            const std::size_t shift = first + l * scanLanes;
            found.rising |= laneBits(sum[l] > 0.0F) << shift;
            found.small |= laneBits((sum[l] < smallSlope) & (sum[l] > -smallSlope)) << shift;
        }
    }
    return found;
}

ESTUVANE_VECTOR_CLONES
void turnPhasors(double* __restrict re, double* __restrict im, const double* __restrict cosines,
                 const double* __restrict sines, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const double r = re[i] * cosines[i] - im[i] * sines[i];
        const double m = re[i] * sines[i] + im[i] * cosines[i];
        re[i] = r;
        im[i] = m;
    }
}

ESTUVANE_VECTOR_CLONES
void slopePartsOf(const double* __restrict re, const double* __restrict im,
                  const double* __restrict speed, double scale, std::size_t count,
                  float* __restrict x, float* __restrict y) {
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = static_cast<float>(-scale * speed[i] * re[i]);
        y[i] = static_cast<float>(-scale * speed[i] * im[i]);
    }
}

namespace {

// Four values of a table held in a register (pinned: wide vectors only). Left to itself
// the compiler loads each of them again for its second product, since the tables do not
// change, and the loads, twice the products' number, then bound the sums. The empty asm
// only ties the value to a register: no operation on it, the same bits.
template <bool pinned>
[[gnu::always_inline]] inline Lanes loadHeld(const double* p) {
    Lanes v = loadLanes(p);
#if ESTUVANE_WIDE_VECTORS
    if constexpr (pinned) asm("" : "+x"(v));
#endif
    return v;
}

// h and its derivatives, summed lane by lane and the lanes added at the end; the turning
// tables' rows `hourRow` and `minuteRow`. Inline in each of the functions that call it.
template <bool pinned>
[[gnu::always_inline]] inline LocalTide localTideAt(const LocalTideTerms& t, std::size_t hourRow,
                                                    std::size_t minuteRow) {
    const double* hourCos = t.hourCos + hourRow * t.count;
    const double* hourSin = t.hourSin + hourRow * t.count;
    const double* backCos = t.backCos + minuteRow * t.count;
    const double* backSin = t.backSin + minuteRow * t.count;
    // Two sums of each, over alternate groups of lanes, halve the chain of additions.
    struct Sums {
        Lanes h0{}, h1{}, h2{}, h3{};
    };
    std::array<Sums, 2> sums{};
    auto add = [&](Sums & sum, std::size_t i) __attribute__((always_inline)) {
        const Lanes r0 = loadHeld<pinned>(t.re + i), m0 = loadHeld<pinned>(t.im + i);
        const Lanes hc = loadHeld<pinned>(hourCos + i), hs = loadHeld<pinned>(hourSin + i);
        const Lanes r = r0 * hc - m0 * hs;
        const Lanes m = r0 * hs + m0 * hc;
        const Lanes bc = loadHeld<pinned>(backCos + i), bs = loadHeld<pinned>(backSin + i);
        const Lanes vr = r * bc - m * bs;
        const Lanes vi = r * bs + m * bc;
        sum.h0 += vr;
        sum.h1 -= loadLanes(t.speed + i) * vi;
        sum.h2 -= loadLanes(t.speed2 + i) * vr;
        sum.h3 += loadLanes(t.speed3 + i) * vi;
    };
    std::size_t i = 0;
    for (; i + 2 * lanes <= t.count; i += 2 * lanes) {
        add(sums[0], i);
        add(sums[1], i + lanes);
    }
    if (i < t.count) add(sums[0], i);
    return laneSums(sums[0].h0 + sums[1].h0, sums[0].h1 + sums[1].h1, sums[0].h2 + sums[1].h2,
                    sums[0].h3 + sums[1].h3);
}

// h' alone, with the products and partial sums of localTideAt's h1: the same bits.
template <bool pinned>
[[gnu::always_inline]] inline double localSlopeAt(const LocalTideTerms& t) {
    std::array<Lanes, 2> sums{};  // over alternate groups of lanes, as localTideAt's
    auto add = [&](Lanes & sum, std::size_t i) __attribute__((always_inline)) {
        const Lanes r0 = loadHeld<pinned>(t.re + i), m0 = loadHeld<pinned>(t.im + i);
        const Lanes hc = loadHeld<pinned>(t.hourCos + i), hs = loadHeld<pinned>(t.hourSin + i);
        const Lanes r = r0 * hc - m0 * hs;
        const Lanes m = r0 * hs + m0 * hc;
        const Lanes vi = r * loadLanes(t.backSin + i) + m * loadLanes(t.backCos + i);
        sum -= loadLanes(t.speed + i) * vi;
    };
    std::size_t i = 0;
    for (; i + 2 * lanes <= t.count; i += 2 * lanes) {
        add(sums[0], i);
        add(sums[1], i + lanes);
    }
    if (i < t.count) add(sums[0], i);
    const Lanes h1 = sums[0] + sums[1];
    return (h1[0] + h1[1]) + (h1[2] + h1[3]);  // as laneSums
}

template <bool pinned>
[[gnu::always_inline]] inline void localTidesAt(const LocalTideTerms& terms,
                                                const std::size_t* hourRows,
                                                const std::size_t* minuteRows, std::size_t n,
                                                LocalTide* out) {
    for (std::size_t e = 0; e < n; ++e) {
        out[e] = localTideAt<pinned>(terms, hourRows[e], minuteRows[e]);
    }
}

// The tide's sums compiled twice, as the clones of the other loops are, but by hand: only
// the function for wide vectors may hold a 256-bit value in a register. The choice is
// the one the clones make (the processor's AVX2).
#if ESTUVANE_WIDE_VECTORS
__attribute__((target("avx2"))) void wideLocalTides(const LocalTideTerms& terms,
                                                    const std::size_t* hourRows,
                                                    const std::size_t* minuteRows, std::size_t n,
                                                    LocalTide* out) {
    localTidesAt<true>(terms, hourRows, minuteRows, n, out);
}
__attribute__((target("avx2"))) double wideLocalSlope(const LocalTideTerms& terms) {
    return localSlopeAt<true>(terms);
}
#endif

void narrowLocalTides(const LocalTideTerms& terms, const std::size_t* hourRows,
                      const std::size_t* minuteRows, std::size_t n, LocalTide* out) {
    localTidesAt<false>(terms, hourRows, minuteRows, n, out);
}
double narrowLocalSlope(const LocalTideTerms& terms) {
    return localSlopeAt<false>(terms);
}

}  // namespace

void sumLocalTides(const LocalTideTerms& terms, const std::size_t* hourRows,
                   const std::size_t* minuteRows, std::size_t n, LocalTide* out) {
#if ESTUVANE_WIDE_VECTORS
    if (__builtin_cpu_supports("avx2")) {
        wideLocalTides(terms, hourRows, minuteRows, n, out);
        return;
    }
#endif
    narrowLocalTides(terms, hourRows, minuteRows, n, out);
}

double sumLocalSlope(const LocalTideTerms& terms) {
#if ESTUVANE_WIDE_VECTORS
    if (__builtin_cpu_supports("avx2")) return wideLocalSlope(terms);
#endif
    return narrowLocalSlope(terms);
}

LocalTide sumLocalTide(const LocalTideTerms& terms) {
    constexpr std::size_t firstRow = 0;
    LocalTide local;
    sumLocalTides(terms, &firstRow, &firstRow, 1, &local);
    return local;
}

/*
 * The unit vector of an angle given in turns, for the circular means of some 27,000
 * intervals a station: the fraction of a turn is cut to the nearest quarter, and the
 * rest, within an eighth of a turn, goes into the Taylor series of sine to r^11 and of
 * cosine to r^12 (the first terms left out are below 1e-11), summed in pairs of terms
 * (r^4 and r^8 apart) so that no long chain of products holds up the next angle. The
 * quarter turns are exact swaps of the parts. Four angles side by side: the floors by
 * truncation to 32-bit integers and back, the quarter picked by comparisons.
 */
ESTUVANE_VECTOR_CLONES
void unitVectorsOfTurns(const double* turns, std::size_t count, double* cosines, double* sines) {
    using Whole = std::int32_t __attribute__((vector_size(lanes * sizeof(std::int32_t))));
    const Lanes zero{}, one = zero + 1.0;
    auto unitVectors = [&](const double* in, double* cosOut, double* sinOut)
        __attribute__((always_inline)) {
        const Lanes t = loadLanes(in);
        Lanes whole = __builtin_convertvector(__builtin_convertvector(t, Whole), Lanes);
        whole = whole > t ? whole - 1.0 : whole;
        const Lanes quarters = 4.0 * (t - whole);  // [0, 4]
        const Lanes halfUp = quarters + 0.5;       // [0.5, 4.5]: truncation is the floor
        const Lanes nearest =
            __builtin_convertvector(__builtin_convertvector(halfUp, Whole), Lanes);
        const Lanes r = (quarters - nearest) * (std::numbers::pi / 2.0);
        const Lanes r2 = r * r;
        const Lanes r4 = r2 * r2;
        const Lanes r8 = r4 * r4;
        const Lanes sine = r * ((1.0 - r2 / 6.0) + r4 * (1.0 / 120.0 - r2 / 5040.0) +
                                r8 * (1.0 / 362880.0 - r2 / 39916800.0));
        const Lanes cosine = (1.0 - r2 / 2.0) + r4 * (1.0 / 24.0 - r2 / 720.0) +
                             r8 * ((1.0 / 40320.0 - r2 / 3628800.0) + r4 / 479001600.0);
        // cos and sin of (quarter turns + r) as sums of cos r and sin r by 0 and +-1.
        const Lanes quarter = nearest == 4.0 ? zero : nearest;
        const Lanes cosOfCos = quarter == 0.0 ? one : (quarter == 2.0 ? -one : zero);
        const Lanes sinOfCos = quarter == 1.0 ? -one : (quarter == 3.0 ? one : zero);
        const Lanes cosOfSin = quarter == 1.0 ? one : (quarter == 3.0 ? -one : zero);
        const Lanes sinOfSin = quarter == 0.0 ? one : (quarter == 2.0 ? -one : zero);
        const Lanes c = cosine * cosOfCos + sine * sinOfCos;
        const Lanes s = cosine * cosOfSin + sine * sinOfSin;
        std::memcpy(cosOut, &c, sizeof c);
        std::memcpy(sinOut, &s, sizeof s);
    };
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) unitVectors(turns + k, cosines + k, sines + k);
    if (k < count) {  // the last few through padded copies
        std::array<double, lanes> in{}, cosOut{}, sinOut{};
        const std::size_t rest = count - k;
        std::copy_n(turns + k, rest, in.begin());
        unitVectors(in.data(), cosOut.data(), sinOut.data());
        std::copy_n(cosOut.begin(), rest, cosines + k);
        std::copy_n(sinOut.begin(), rest, sines + k);
    }
}

}  // namespace estuvane

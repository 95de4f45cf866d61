// The two loops that take the time of a prediction: the slopes of a block of whole hours
// in single precision, and the tide with its derivatives at one instant in double.
#pragma once

#include <cstddef>
#include <cstdint>

namespace estuvane {

// Hours of one block of the scan: the changes of sign of a block are the bits of a word.
inline constexpr std::size_t blockHours = 64;

// slope[k] = sum over constituents i < count of x[i] sines[i][k] + y[i] cosines[i][k],
// k < blockHours (tables laid out constituent by constituent, blockHours each). Returns
// the hours of rising tide, slope[k] > 0, as bit k, and in `small` as bit k the hours
// whose |slope[k]| is below smallSlope.
struct BlockSlopes {
    std::uint64_t rising = 0;
    std::uint64_t small = 0;
};
BlockSlopes sumSlopes(const float* x, const float* y, const float* sines, const float* cosines,
                      std::size_t count, float smallSlope, float* slope);

// Each of `count` phasors (re[i], im[i]) turned by its rotation (cosines[i], sines[i]),
// in place: re cos - im sin and re sin + im cos. The arrays do not overlap.
void turnPhasors(double* re, double* im, const double* cosines, const double* sines,
                 std::size_t count);

// The scan's parts of the slope, x[i] = -scale speed[i] re[i] and y[i] likewise of im[i],
// each product formed in double and then rounded to single precision.
void slopePartsOf(const double* re, const double* im, const double* speed, double scale,
                  std::size_t count, float* x, float* y);

// h and its first three derivatives at one instant (unit, unit per hour, ...).
struct LocalTide {
    double h0 = 0.0, h1 = 0.0, h2 = 0.0, h3 = 0.0;
};

// Where to evaluate the tide: the phasors (re, im) of an hour, turned by whole hours
// (hourCos, hourSin) and then by the minutes' rotations (backCos, backSin); with the
// speeds (radians per hour) and their squares and cubes. Every array holds `count`
// values, a multiple of four (padded with silent constituents).
struct LocalTideTerms {
    const double* re;
    const double* im;
    const double* hourCos;
    const double* hourSin;
    const double* backCos;
    const double* backSin;
    const double* speed;
    const double* speed2;
    const double* speed3;
    std::size_t count;
};
LocalTide sumLocalTide(const LocalTideTerms& terms);
// h' alone (unit per hour; speed2 and speed3 unused): the bits of sumLocalTide's h1, for
// the searches that look only at the slope's sign.
double sumLocalSlope(const LocalTideTerms& terms);
// The same at n instants: out[e] with the rows hourRows[e] and minuteRows[e] of the
// turning tables, which terms' hourCos ... backSin begin, laid out row by row, `count` a
// row. One call for the extrema of a block of the scan.
void sumLocalTides(const LocalTideTerms& terms, const std::size_t* hourRows,
                   const std::size_t* minuteRows, std::size_t n, LocalTide* out);

// cosines[k], sines[k]: the cosine and sine of turns[k] whole turns (to about 1e-11), k <
// count; each turns[k] finite and well inside 2^31 (a few hundred thousand half tidal
// days since 1900).
void unitVectorsOfTurns(const double* turns, std::size_t count, double* cosines, double* sines);

}  // namespace estuvane

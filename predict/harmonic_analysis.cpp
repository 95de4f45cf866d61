#include "predict/harmonic_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <string_view>

namespace estuvane {

/*
 * The model of a height at UTC instant t of year y (t counted from 00:00 UTC on 1 January):
 *   h(t) = Z0 + sum_j f_j H_j cos(w_j t + (V0 + u)_j - G_j)
 *        = Z0 + sum_j a_j f_j cos(theta_j) + b_j f_j sin(theta_j),
 *   theta_j = w_j t + (V0 + u)_j,  a_j = H_j cos G_j,  b_j = H_j sin G_j,
 * with V0 of 1 January and f and u at the centre of the record's part of that year: for a
 * whole year its middle, as the prediction takes them, so that heights it predicts come
 * back exactly; for a month, the node's state in that month (f of K1 moves by 2 % in half
 * a year).
 *
 * Inference. A constituent k given by reference r, ratio R and difference D (G_k = G_r + D,
 * H_k = R H_r) is by default left out of the fit and corrected for afterwards, as the
 * published analyses do: with C = H exp(-i G), k's heights are
 * Re(R f_k C_r exp(i(theta_k - D))), and over a record of T hours centred on t_c,
 * theta_k - theta_r = delta_c + 2 pi d (t - t_c) (d the speeds' difference in cycles per
 * hour, delta_c the difference of V + u at t_c), so r fitted alone comes out as
 *   C_apparent = C_r L,  L = 1 + R (f_k / f_r) S exp(i (delta_c - D)),
 *   S = sin(pi d T) / (pi d T),
 * the mean of exp(i 2 pi d (t - t_c)) over an unbroken record: H_r = H_apparent / |L| and
 * G_r = G_apparent + arg L (several inferred from one reference add their terms to L). The
 * formula forgets k's leakage into r's other neighbours (P1 into O1), the gaps and the
 * motion of f over the record; it is what the published constants of short records are,
 * which is why it is the default (K1 at Tuktoyaktuk lands 0.05 degree from the published
 * phase with it, 1.06 with the joint fit). In the joint fit instead, k adds
 * R f_k cos(theta_k - D - G_r) H_r, which is linear in a_r and b_r: it joins the
 * reference's columns as R f_k cos(theta_k - D) and R f_k sin(theta_k - D), exact for any
 * gaps and any neighbours.
 *
 * X'y is summed row by row, X'X in blocks of rows; but over a run of n samples of one
 * step d within one year (f and the offsets p fixed), with P_j = f_j exp(i(w_j t + p_j)),
 *   sum P_j P_k       = f_j f_k exp(i(p_j + p_k)) G(w_j + w_k),
 *   sum P_j conj(P_k) = f_j f_k exp(i(p_j - p_k)) G(w_j - w_k),
 *   G(v) = sum_m exp(i v (t0 + m d)) = exp(i v (t0 + (n - 1) d / 2)) sin(n v d / 2) / sin(v d / 2),
 * and cos_j cos_k, cos_j sin_k, sin_j cos_k, sin_j sin_k are halves of the real and
 * imaginary parts of their sum and difference: a year costs some 2,800 sums, not 2,800
 * products a sample. The columns are
 * scaled to a unit diagonal before the Cholesky factorisation, whose smallest pivot tells
 * how far the constituents are from being confused by these samples.
 *
 * The noise. The least-squares error of a_j under white noise of variance s^2 is
 * s^2 (X'X)^-1_jj. The residual r is not white (weather is red), so s^2 is taken from the
 * residual's periodogram in the band of the constituent's species: at a frequency v,
 * |sum_i r_i exp(-i v t_i)|^2 / n has the expectation s^2 for white noise and
 * S(v) / (2 dt) for a spectrum S, the white variance equivalent to the band's power. Its
 * mean over 16 frequencies of the band (species s: 15 s +- 7.5 degrees per hour; the long
 * period band 0 to 2.5) stands for s^2 there. With var(a), var(b) and cov(a, b) so scaled,
 * the linearised errors are
 *   var H = c^2 var a + s^2 var b + 2 c s cov,  H^2 var G = s^2 var a + c^2 var b - 2 c s cov
 * (c = cos G, s = sin G), and the 95 % half-widths 1.96 times their roots.
 */

namespace {

constexpr double degree = std::numbers::pi / 180.0;
using Phasor = std::complex<double>;

// The product as the algebra has it: std::complex's operator* checks for infinities and
// NaN on every call, which these unit phasors never are.
inline Phasor times(Phasor a, Phasor b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Rotations between two direct evaluations of the phasors: that many products drift by a
// few units of the last place.
constexpr std::size_t stepsPerAnchor = 128;
// Two steps within this are the same step (the times of a regular record differ in the
// last places of their hours since 1900).
constexpr double sameStepHours = 1e-9;
constexpr std::size_t rowsPerBlock = 64;
// From this many samples of one step on, a run's X'X is summed in closed form: some 2,800
// geometric sums cost what 200 rows of products do.
constexpr std::size_t shortestClosedRun = 512;
constexpr std::size_t frequenciesPerBand = 16;
constexpr double halfBandDegreesPerHour = 7.5;
constexpr double longPeriodBandDegreesPerHour = 2.5;
constexpr double confidence95 = 1.959964;
// Below this smallest pivot of the unit-diagonal normal equations (squared), two columns
// are within 1e-5 of parallel: the constituents are not told apart.
constexpr double smallestPivot = 1e-10;
// A main constituent must stand out of its interval this much in power.
constexpr double leastMainSnr = 10.0;
constexpr std::array<std::string_view, 5> mainConstituents = {"M2", "S2", "N2", "K1", "O1"};

// The order in which the Rayleigh choice takes the constituents: the largest tides of most
// coasts first, so that an unresolved neighbour gives way to them.
constexpr std::array<std::string_view, tideConstituentCount> precedence = {
    "M2", "K1",   "S2",  "O1", "N2",  "P1", "K2",   "Q1",  "SA",  "SSA", "MM",  "MSF", "MF",
    "M4", "MS4",  "MN4", "S4", "M6",  "S6", "M8",   "NU2", "MU2", "2N2", "L2",  "T2",  "LDA2",
    "R2", "2SM2", "J1",  "M1", "OO1", "S1", "RHO1", "2Q1", "M3",  "MK3", "2MK3"};

std::size_t placeOf(std::string_view name) {
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (constituentTable[j].name == name) return j;
    }
    return tideConstituentCount;
}

double cyclesPerHour(std::size_t place) {
    return constituentTable[place].speedDegreesPerHour / 360.0;
}

// Phasors exp(i (w_j (t - origin) + offset_j)) at ascending instants: rotated by one
// step's turn where the step repeats, evaluated afresh after a change of step and every
// stepsPerAnchor steps.
class RotatingPhasors {
  public:
    explicit RotatingPhasors(std::vector<double> radiansPerHour)
        : speeds_(std::move(radiansPerHour)),
          offsets_(speeds_.size(), 0.0),
          turnRe_(speeds_.size()),
          turnIm_(speeds_.size()),
          re_(speeds_.size()),
          im_(speeds_.size()) {}

    // The next instant is evaluated afresh from this origin and these offsets (radians).
    void restart(UtcHours origin, std::span<const double> offsetsRadians) {
        origin_ = origin;
        std::ranges::copy(offsetsRadians, offsets_.begin());
        anchored_ = false;
    }

    // Moves to the instant; then re() and im() are the phasors' parts there.
    void moveTo(UtcHours instant) {
        const double step = instant - last_;
        last_ = instant;
        const std::size_t count = speeds_.size();
        if (anchored_ && std::fabs(step - stepHours_) <= sameStepHours &&
            sinceAnchor_ < stepsPerAnchor) {
            // Real and imaginary parts apart, so that the compiler keeps them in vectors.
            for (std::size_t j = 0; j < count; ++j) {
                const double re = re_[j] * turnRe_[j] - im_[j] * turnIm_[j];
                im_[j] = re_[j] * turnIm_[j] + im_[j] * turnRe_[j];
                re_[j] = re;
            }
            ++sinceAnchor_;
            return;
        }
        if (anchored_ && std::fabs(step - stepHours_) > sameStepHours) {
            stepHours_ = step;
            for (std::size_t j = 0; j < count; ++j) {
                turnRe_[j] = std::cos(speeds_[j] * step);
                turnIm_[j] = std::sin(speeds_[j] * step);
            }
        }
        const double hours = instant - origin_;
        for (std::size_t j = 0; j < count; ++j) {
            const double angle =
                std::fmod(speeds_[j] * hours + offsets_[j], 2.0 * std::numbers::pi);
            re_[j] = std::cos(angle);
            im_[j] = std::sin(angle);
        }
        anchored_ = true;
        sinceAnchor_ = 0;
    }
    const std::vector<double>& re() const { return re_; }
    const std::vector<double>& im() const { return im_; }

  private:
    std::vector<double> speeds_;
    std::vector<double> offsets_;
    std::vector<double> turnRe_, turnIm_;
    std::vector<double> re_, im_;
    UtcHours origin_;
    UtcHours last_;
    double stepHours_ = -1.0;
    std::size_t sinceAnchor_ = 0;
    bool anchored_ = false;
};

// An inferred constituent riding on the columns of a fitted one.
struct Rider {
    std::size_t term = 0;    // the reference's place among the fitted
    std::size_t phasor = 0;  // its own place among the phasors
    Phasor factor;           // ratio * exp(-i D)
};

// The columns of one sample: 1, then Re and Im of each fitted constituent's
// f exp(i theta) with its riders.
class DesignRows {
  public:
    DesignRows(std::vector<std::size_t> fitted, const std::vector<ConstituentInference>& inferred)
        : fitted_(std::move(fitted)), places_(fitted_), phasors_({}) {
        for (const ConstituentInference& inference : inferred) {
            const auto term = std::ranges::find(fitted_, inference.reference) - fitted_.begin();
            riders_.push_back(Rider{
                static_cast<std::size_t>(term), places_.size(),
                std::polar(inference.amplitudeRatio, -inference.phaseDifferenceDegrees * degree)});
            places_.push_back(inference.constituent);
        }
        for (std::size_t place : places_) {
            speeds_.push_back(constituentTable[place].speedDegreesPerHour * degree);
        }
        phasors_ = RotatingPhasors(speeds_);
        nodeFactors_.resize(places_.size());
        offsets_.resize(places_.size());
    }

    std::size_t columnCount() const { return 1 + 2 * fitted_.size(); }

    // f and the phase offsets (radians) of the instant's year, for the record from first
    // to last: V0 of 1 January, f and u at the centre of the record's part of the year
    // (the middle of the year for a whole year, as the prediction has them).
    void loadYear(UtcHours instant, UtcHours first, UtcHours last) {
        const int year = utcYearOf(instant);
        if (year == year_) return;
        year_ = year;
        yearStart_ = yearStartUtcHours(year);
        const UtcHours end = yearStartUtcHours(year + 1);
        const InstantArguments node =
            instantArgumentsAt(midpointOf(std::max(first, yearStart_), std::min(last, end)));
        const InstantArguments equilibrium = instantArgumentsAt(yearStart_);
        for (std::size_t k = 0; k < places_.size(); ++k) {
            nodeFactors_[k] = node.node[places_[k]].f;
            offsets_[k] =
                (equilibrium.equilibriumDegrees[places_[k]] + node.node[places_[k]].uDegrees) *
                degree;
        }
        phasors_.restart(yearStart_, offsets_);
    }

    bool hasRiders() const { return !riders_.empty(); }
    UtcHours yearStart() const { return yearStart_; }
    // Of the fitted constituents first: their f, offsets and speeds (radians per hour).
    const std::vector<double>& nodeFactors() const { return nodeFactors_; }
    const std::vector<double>& offsets() const { return offsets_; }
    const std::vector<double>& speeds() const { return speeds_; }

    // Writes the row of the instant into row[0], row[stride], ... (columnCount values).
    // The instants ascend from first to last.
    void rowAt(UtcHours instant, UtcHours first, UtcHours last, double* row, std::size_t stride) {
        loadYear(instant, first, last);
        phasors_.moveTo(instant);
        const std::vector<double>& re = phasors_.re();
        const std::vector<double>& im = phasors_.im();
        row[0] = 1.0;
        for (std::size_t m = 0; m < fitted_.size(); ++m) {
            row[(1 + 2 * m) * stride] = nodeFactors_[m] * re[m];
            row[(2 + 2 * m) * stride] = nodeFactors_[m] * im[m];
        }
        for (const Rider& rider : riders_) {
            const Phasor term = times(rider.factor, nodeFactors_[rider.phasor] *
                                                        Phasor(re[rider.phasor], im[rider.phasor]));
            row[(1 + 2 * rider.term) * stride] += term.real();
            row[(2 + 2 * rider.term) * stride] += term.imag();
        }
    }

  private:
    std::vector<std::size_t> fitted_;
    std::vector<std::size_t> places_;  // the fitted, then the inferred
    std::vector<Rider> riders_;
    RotatingPhasors phasors_;
    std::vector<double> speeds_;
    std::vector<double> nodeFactors_;
    std::vector<double> offsets_;
    UtcHours yearStart_;
    int year_ = -1;
};

// sum over m < count of exp(i nu (tau0 + m step)): the phase of the run's middle times
// sin(count x) / sin(x), x = nu step / 2 taken from its nearest multiple of pi.
Phasor geometricSum(double nu, double tau0, double step, std::size_t count) {
    const double n = static_cast<double>(count);
    const double x = 0.5 * nu * step;
    const double turns = std::round(x / std::numbers::pi);
    const double rest = x - turns * std::numbers::pi;
    double ratio = rest == 0.0 ? n : std::sin(n * rest) / std::sin(rest);
    // (-1)^(turns (count - 1))
    if (std::fmod(std::fabs(turns), 2.0) == 1.0 && count % 2 == 0) ratio = -ratio;
    const double middle = std::fmod(nu * (tau0 + 0.5 * (n - 1.0) * step), 2.0 * std::numbers::pi);
    return {ratio * std::cos(middle), ratio * std::sin(middle)};
}

// X'X (upper triangle, row-major) and X'y summed a block of rows at a time, the block's
// columns contiguous.
class NormalEquations {
  public:
    explicit NormalEquations(std::size_t columns)
        : columns_(columns),
          matrix_(columns * columns, 0.0),
          vector_(columns, 0.0),
          block_(columns * rowsPerBlock, 0.0),
          heights_(rowsPerBlock, 0.0) {}

    // The next row's place; its products go into X'X too unless that part comes from
    // addRegularRun.
    double* nextRow(double height, bool intoMatrix) {
        if (rows_ == rowsPerBlock || (rows_ > 0 && intoMatrix != intoMatrix_)) flush();
        intoMatrix_ = intoMatrix;
        heights_[rows_] = height;
        return &block_[rows_++];
    }

    // X'X of `count` rows at tau0, tau0 + step, ... hours from the year's start, in closed
    // form (see the block comment); the design has no riders.
    void addRegularRun(const DesignRows& design, double tau0, double step, std::size_t count) {
        const std::vector<double>& f = design.nodeFactors();
        const std::vector<double>& phase = design.offsets();
        const std::vector<double>& speed = design.speeds();
        const std::size_t terms = (columns_ - 1) / 2;
        const auto at = [this](std::size_t row, std::size_t column) -> double& {
            return matrix_[row * columns_ + column];
        };
        at(0, 0) += static_cast<double>(count);
        for (std::size_t j = 0; j < terms; ++j) {
            const Phasor mean =
                times(std::polar(f[j], phase[j]), geometricSum(speed[j], tau0, step, count));
            at(0, 1 + 2 * j) += mean.real();
            at(0, 2 + 2 * j) += mean.imag();
            for (std::size_t k = j; k < terms; ++k) {
                const double ff = f[j] * f[k];
                const Phasor sum = times(std::polar(ff, phase[j] + phase[k]),
                                         geometricSum(speed[j] + speed[k], tau0, step, count));
                const Phasor difference =
                    times(std::polar(ff, phase[j] - phase[k]),
                          geometricSum(speed[j] - speed[k], tau0, step, count));
                at(1 + 2 * j, 1 + 2 * k) += 0.5 * (difference.real() + sum.real());
                at(1 + 2 * j, 2 + 2 * k) += 0.5 * (sum.imag() - difference.imag());
                at(2 + 2 * j, 2 + 2 * k) += 0.5 * (difference.real() - sum.real());
                if (k > j) at(2 + 2 * j, 1 + 2 * k) += 0.5 * (sum.imag() + difference.imag());
            }
        }
    }

    // The full symmetric matrix and the vector, once every row is in.
    void finish() {
        flush();
        for (std::size_t j = 0; j < columns_; ++j) {
            for (std::size_t k = 0; k < j; ++k)
                matrix_[j * columns_ + k] = matrix_[k * columns_ + j];
        }
    }
    std::vector<double>& matrix() { return matrix_; }
    std::vector<double>& vector() { return vector_; }

  private:
    static double dot(const double* a, const double* b, std::size_t count) {
        // Four sums in turn: independent chains for the processor.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        std::size_t r = 0;
        for (; r + 4 <= count; r += 4) {
            s0 += a[r] * b[r];
            s1 += a[r + 1] * b[r + 1];
            s2 += a[r + 2] * b[r + 2];
            s3 += a[r + 3] * b[r + 3];
        }
        for (; r < count; ++r) s0 += a[r] * b[r];
        return (s0 + s1) + (s2 + s3);
    }

    // a . b and a . c at once: a is loaded once for both. Two lanes a sum, in the
    // processor's vector registers (the compiler keeps separate sums apart without
    // reassociating them, so the lanes are written out).
    using Lanes = double __attribute__((vector_size(16)));
    static Lanes lanesAt(const double* p) {
        Lanes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static std::pair<double, double> dots(const double* a, const double* b, const double* c,
                                          std::size_t count) {
        Lanes sb0 = {0.0, 0.0}, sb1 = {0.0, 0.0}, sc0 = {0.0, 0.0}, sc1 = {0.0, 0.0};
        std::size_t r = 0;
        for (; r + 4 <= count; r += 4) {
            const Lanes a0 = lanesAt(a + r), a1 = lanesAt(a + r + 2);
            sb0 += a0 * lanesAt(b + r);
            sb1 += a1 * lanesAt(b + r + 2);
            sc0 += a0 * lanesAt(c + r);
            sc1 += a1 * lanesAt(c + r + 2);
        }
        const Lanes sb = sb0 + sb1, sc = sc0 + sc1;
        double first = sb[0] + sb[1], second = sc[0] + sc[1];
        for (; r < count; ++r) {
            first += a[r] * b[r];
            second += a[r] * c[r];
        }
        return {first, second};
    }

    void flush() {
        if (rows_ == 0) return;
        for (std::size_t j = 0; j < columns_; ++j) {
            const double* a = &block_[j * rowsPerBlock];
            vector_[j] += dot(a, heights_.data(), rows_);
            if (!intoMatrix_) continue;
            std::size_t k = j;
            for (; k + 2 <= columns_; k += 2) {
                const auto [first, second] =
                    dots(a, &block_[k * rowsPerBlock], &block_[(k + 1) * rowsPerBlock], rows_);
                matrix_[j * columns_ + k] += first;
                matrix_[j * columns_ + k + 1] += second;
            }
            if (k < columns_) matrix_[j * columns_ + k] += dot(a, &block_[k * rowsPerBlock], rows_);
        }
        rows_ = 0;
    }

    std::size_t columns_;
    std::vector<double> matrix_;
    std::vector<double> vector_;
    std::vector<double> block_;  // column c of row r at c * rowsPerBlock + r
    std::vector<double> heights_;
    std::size_t rows_ = 0;
    bool intoMatrix_ = true;
};

// The solution of the normal equations and the inverse of their matrix, by Cholesky on the
// unit-diagonal scaling; none when a pivot is below smallestPivot.
struct Solution {
    std::vector<double> coefficients;
    std::vector<double> inverse;  // (X'X)^-1, full, row-major
};

std::optional<Solution> solveNormalEquations(std::vector<double> matrix,
                                             const std::vector<double>& vector) {
    const std::size_t n = vector.size();
    std::vector<double> scale(n);
    for (std::size_t j = 0; j < n; ++j) {
        // A column all but zero at these samples (the mean's column gives the scale).
        if (!(matrix[j * n + j] > smallestPivot * matrix[0])) return std::nullopt;
        scale[j] = 1.0 / std::sqrt(matrix[j * n + j]);
    }
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t k = 0; k < n; ++k) matrix[j * n + k] *= scale[j] * scale[k];
    }
    // Lower factor L in place: matrix = L L'.
    for (std::size_t j = 0; j < n; ++j) {
        double pivot = matrix[j * n + j];
        for (std::size_t k = 0; k < j; ++k) pivot -= matrix[j * n + k] * matrix[j * n + k];
        if (!(pivot > smallestPivot)) return std::nullopt;
        const double root = std::sqrt(pivot);
        matrix[j * n + j] = root;
        for (std::size_t i = j + 1; i < n; ++i) {
            double sum = matrix[i * n + j];
            for (std::size_t k = 0; k < j; ++k) sum -= matrix[i * n + k] * matrix[j * n + k];
            matrix[i * n + j] = sum / root;
        }
    }
    // W = L^-1, lower.
    std::vector<double> w(n * n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        w[j * n + j] = 1.0 / matrix[j * n + j];
        for (std::size_t i = j + 1; i < n; ++i) {
            double sum = 0.0;
            for (std::size_t k = j; k < i; ++k) sum += matrix[i * n + k] * w[k * n + j];
            w[i * n + j] = -sum / matrix[i * n + i];
        }
    }
    Solution solution{std::vector<double>(n, 0.0), std::vector<double>(n * n, 0.0)};
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t k = 0; k <= j; ++k) {
            double sum = 0.0;
            for (std::size_t m = j; m < n; ++m) sum += w[m * n + j] * w[m * n + k];
            solution.inverse[j * n + k] = solution.inverse[k * n + j] = sum * scale[j] * scale[k];
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) sum += solution.inverse[j * n + k] * vector[k];
        solution.coefficients[j] = sum;
    }
    return solution;
}

// The bands of the residual's spectrum: one per species, 16 frequencies each.
struct SpectrumBands {
    std::vector<int> species;            // in ascending order
    std::vector<double> radiansPerHour;  // frequenciesPerBand per species, in that order

    std::size_t bandOf(int s) const {
        return static_cast<std::size_t>(std::ranges::find(species, s) - species.begin());
    }
};

SpectrumBands spectrumBands(const std::vector<std::size_t>& fitted) {
    SpectrumBands bands;
    for (std::size_t place : fitted) bands.species.push_back(constituentTable[place].species());
    std::ranges::sort(bands.species);
    const auto [first, last] = std::ranges::unique(bands.species);
    bands.species.erase(first, last);
    for (int s : bands.species) {
        const double low = s == 0 ? 0.0 : 15.0 * s - halfBandDegreesPerHour;
        const double high =
            s == 0 ? longPeriodBandDegreesPerHour : 15.0 * s + halfBandDegreesPerHour;
        for (std::size_t k = 0; k < frequenciesPerBand; ++k) {
            const double fraction = (static_cast<double>(k) + 0.5) / frequenciesPerBand;
            bands.radiansPerHour.push_back((low + fraction * (high - low)) * degree);
        }
    }
    return bands;
}

std::unexpected<AnalysisError> refusal(ErrorNumber number, std::string message) {
    return std::unexpected(AnalysisError{number, std::move(message)});
}

std::expected<void, AnalysisError> checkSamples(std::span<const UtcHours> times,
                                                std::span<const double> heights) {
    if (times.size() != heights.size()) {
        return refusal(ErrorNumber::overflow, "as many times as heights are needed");
    }
    const UtcHours first = yearStartUtcHours(1900);
    const UtcHours last = yearStartUtcHours(2101);
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!std::isfinite(times[i].hoursSince1900()) || times[i] < first || times[i] >= last) {
            return refusal(ErrorNumber::overflow, "a time outside 1900 to 2100");
        }
        if (!std::isfinite(heights[i]))
            return refusal(ErrorNumber::overflow, "a height that is not finite");
        if (i > 0 && !(times[i] > times[i - 1])) {
            return refusal(ErrorNumber::overflow, "times not in ascending order");
        }
    }
    return {};
}

// The constituents to fit, the inferred ones left out.
std::expected<std::vector<std::size_t>, AnalysisError> fittedConstituents(
    double spanHours, const AnalysisOptions& options) {
    std::vector<std::size_t> fitted = options.constituents
                                          ? *options.constituents
                                          : resolvedConstituents(spanHours, options.rayleigh);
    std::ranges::sort(fitted);
    if (std::ranges::adjacent_find(fitted) != fitted.end() ||
        std::ranges::any_of(fitted, [](std::size_t p) { return p >= tideConstituentCount; })) {
        return refusal(ErrorNumber::constituentsUnresolved,
                       "a constituent asked for twice or unknown");
    }
    for (const ConstituentInference& inference : options.inferences) {
        std::erase(fitted, inference.constituent);
    }
    for (const ConstituentInference& inference : options.inferences) {
        const auto name = [](std::size_t p) {
            return p < tideConstituentCount ? std::string(constituentTable[p].name)
                                            : std::string("?");
        };
        if (!std::isfinite(inference.amplitudeRatio) || inference.amplitudeRatio < 0.0 ||
            !std::isfinite(inference.phaseDifferenceDegrees) ||
            inference.constituent >= tideConstituentCount) {
            return refusal(ErrorNumber::constituentsUnresolved,
                           "an inference needs a known constituent, a ratio >= 0 and a finite "
                           "phase difference");
        }
        if (std::ranges::find(fitted, inference.reference) == fitted.end()) {
            return refusal(ErrorNumber::recordTooShort,
                           name(inference.constituent) + " cannot be inferred from " +
                               name(inference.reference) + ": the record does not resolve " +
                               name(inference.reference));
        }
    }
    const auto has = [&fitted](std::string_view n) {
        return std::ranges::find(fitted, placeOf(n)) != fitted.end();
    };
    if (!options.constituents && options.inferences.empty() && !(has("M2") && has("S2"))) {
        return refusal(ErrorNumber::recordTooShort,
                       "the record is too short to resolve M2 from S2 (15 days at a Rayleigh "
                       "number of 1): give --infer");
    }
    if (fitted.empty()) {
        return refusal(ErrorNumber::recordTooShort, "the record resolves no constituent");
    }
    return fitted;
}

AnalysedConstituent constituentOf(std::size_t place, double a, double b, double varA, double varB,
                                  double covAB) {
    AnalysedConstituent c;
    c.place = place;
    c.amplitude = std::hypot(a, b);
    const double g = std::atan2(b, a);
    c.greenwichPhaseDegrees = reducedDegrees(g / degree);
    const double cg = std::cos(g), sg = std::sin(g);
    const double varH = std::max(0.0, cg * cg * varA + sg * sg * varB + 2.0 * cg * sg * covAB);
    const double varHG = std::max(0.0, sg * sg * varA + cg * cg * varB - 2.0 * cg * sg * covAB);
    c.amplitudeCi95 = confidence95 * std::sqrt(varH);
    c.phaseCi95Degrees =
        c.amplitude > 0.0 ? std::min(180.0, confidence95 * std::sqrt(varHG) / c.amplitude / degree)
                          : 180.0;
    if (!std::isfinite(c.phaseCi95Degrees)) c.phaseCi95Degrees = 180.0;
    c.snr = c.amplitudeCi95 > 0.0 ? std::pow(c.amplitude / c.amplitudeCi95, 2) : 0.0;
    if (!std::isfinite(c.snr) || (c.amplitudeCi95 == 0.0 && c.amplitude > 0.0)) c.snr = 1e300;
    return c;
}

// The classical inference (see the block comment): each reference fitted alone is
// corrected for the inferred constituent's leakage into it.
void correctForInferences(std::vector<AnalysedConstituent>& found,
                          const std::vector<ConstituentInference>& inferences, UtcHours first,
                          UtcHours last, double spanHours) {
    const InstantArguments centre = instantArgumentsAt(midpointOf(first, last));
    // 1 + the leakage of every constituent inferred from it, by reference.
    std::array<Phasor, tideConstituentCount> leakage{};
    leakage.fill(1.0);
    for (const ConstituentInference& inference : inferences) {
        const std::size_t k = inference.constituent, r = inference.reference;
        const double beat =
            std::numbers::pi * std::fabs(cyclesPerHour(k) - cyclesPerHour(r)) * spanHours;
        const double sinc = beat == 0.0 ? 1.0 : std::sin(beat) / beat;
        const double argumentsDegrees = centre.equilibriumDegrees[k] + centre.node[k].uDegrees -
                                        centre.equilibriumDegrees[r] - centre.node[r].uDegrees;
        leakage[r] +=
            std::polar(inference.amplitudeRatio * centre.node[k].f / centre.node[r].f * sinc,
                       (argumentsDegrees - inference.phaseDifferenceDegrees) * degree);
    }
    for (AnalysedConstituent& reference : found) {
        const double magnitude = std::abs(leakage[reference.place]);
        // A leakage that cancels the reference leaves it as fitted: no division by zero.
        if (!(magnitude > 1e-6) || !std::isfinite(magnitude)) continue;
        reference.amplitude /= magnitude;
        reference.amplitudeCi95 /= magnitude;
        reference.greenwichPhaseDegrees = reducedDegrees(
            reference.greenwichPhaseDegrees + std::arg(leakage[reference.place]) / degree);
    }
}

}  // namespace

std::vector<std::size_t> resolvedConstituents(double spanHours, double rayleigh) {
    const double least = rayleigh / spanHours;  // cycles per hour
    std::vector<double> kept = {0.0};           // the mean
    std::vector<std::size_t> places;
    for (std::string_view name : precedence) {
        const std::size_t place = placeOf(name);
        const double frequency = cyclesPerHour(place);
        if (std::ranges::all_of(kept,
                                [&](double k) { return std::fabs(frequency - k) >= least; })) {
            kept.push_back(frequency);
            places.push_back(place);
        }
    }
    std::ranges::sort(places);
    return places;
}

std::expected<HarmonicAnalysis, AnalysisError> analyseHeights(std::span<const UtcHours> times,
                                                              std::span<const double> heights,
                                                              const AnalysisOptions& options) {
    if (auto checked = checkSamples(times, heights); !checked)
        return std::unexpected(checked.error());
    if (!(options.rayleigh > 0.0) || !std::isfinite(options.rayleigh)) {
        return refusal(ErrorNumber::overflow, "the Rayleigh number must be above zero");
    }
    if (times.size() < 2) return refusal(ErrorNumber::recordTooShort, "fewer than two heights");
    double leastStep = times[1] - times[0];
    for (std::size_t i = 2; i < times.size(); ++i)
        leastStep = std::min(leastStep, times[i] - times[i - 1]);
    const double spanHours = times.back() - times.front() + leastStep;
    const UtcHours recordEnd = times.back() + leastStep;  // a year of hours ends on 1 January

    auto fitted = fittedConstituents(spanHours, options);
    if (!fitted) return std::unexpected(fitted.error());
    const bool joint = options.inferenceMethod == InferenceMethod::jointFit;
    const std::vector<ConstituentInference> riding =
        joint ? options.inferences : std::vector<ConstituentInference>{};
    DesignRows rows(*fitted, riding);
    const std::size_t columns = rows.columnCount();
    if (times.size() <= columns) {
        return refusal(ErrorNumber::recordTooShort, "fewer heights than the fit has unknowns");
    }

    // Heights from the first one, so that the sums of squares keep their digits.
    const double shift = heights[0];
    NormalEquations equations(columns);
    double sum = 0.0, sumOfSquares = 0.0;
    // Run by run of one year and one step; each pass ends further on.
    for (std::size_t i = 0; i < times.size();) {
        const UtcHours yearEnd = yearStartUtcHours(utcYearOf(times[i]) + 1);
        const double step = i + 1 < times.size() ? times[i + 1] - times[i] : 0.0;
        std::size_t end = i + 1;
        while (end < times.size() && times[end] < yearEnd &&
               std::fabs(times[end] - times[end - 1] - step) <= sameStepHours) {
            ++end;
        }
        const bool closed = !rows.hasRiders() && end - i >= shortestClosedRun;
        if (closed) {
            rows.loadYear(times[i], times.front(), recordEnd);
            equations.addRegularRun(rows, times[i] - rows.yearStart(), step, end - i);
        }
        for (; i < end; ++i) {
            const double y = heights[i] - shift;
            rows.rowAt(times[i], times.front(), recordEnd, equations.nextRow(y, !closed),
                       rowsPerBlock);
            sum += y;
            sumOfSquares += y * y;
        }
    }
    equations.finish();
    const double n = static_cast<double>(times.size());
    const double totalVariance = std::max(0.0, sumOfSquares - sum * sum / n);
    const double scaleOfHeights = std::fabs(shift) + std::sqrt(sumOfSquares / n);
    if (totalVariance <= n * std::pow(1e-9 * scaleOfHeights, 2)) {
        return refusal(ErrorNumber::noTideInRecord, "the heights do not change: no tide");
    }
    const auto solution = solveNormalEquations(equations.matrix(), equations.vector());
    if (!solution) {
        return refusal(ErrorNumber::constituentsUnresolved,
                       "these samples cannot tell the constituents apart (too few, or gaps "
                       "where they differ)");
    }
    const std::vector<double>& beta = solution->coefficients;

    // The residual, and its Fourier sums on the bands' frequencies.
    const SpectrumBands bands = spectrumBands(*fitted);
    RotatingPhasors grid(bands.radiansPerHour);
    grid.restart(times.front(), std::vector<double>(bands.radiansPerHour.size(), 0.0));
    std::vector<double> fourierRe(bands.radiansPerHour.size(), 0.0);
    std::vector<double> fourierIm(bands.radiansPerHour.size(), 0.0);
    DesignRows again(*fitted, riding);
    std::vector<double> row(columns);
    double residualSquares = 0.0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        again.rowAt(times[i], times.front(), recordEnd, row.data(), 1);
        double r = heights[i] - shift;
        for (std::size_t c = 0; c < columns; ++c) r -= row[c] * beta[c];
        residualSquares += r * r;
        grid.moveTo(times[i]);
        const std::vector<double>& re = grid.re();
        const std::vector<double>& im = grid.im();
        for (std::size_t m = 0; m < fourierRe.size(); ++m) {
            fourierRe[m] += r * re[m];
            fourierIm[m] -= r * im[m];
        }
    }
    std::vector<double> bandVariance(bands.species.size(), 0.0);
    for (std::size_t m = 0; m < fourierRe.size(); ++m) {
        bandVariance[m / frequenciesPerBand] +=
            (fourierRe[m] * fourierRe[m] + fourierIm[m] * fourierIm[m]) / n / frequenciesPerBand;
    }

    HarmonicAnalysis analysis;
    analysis.mean = shift + beta[0];
    analysis.sampleCount = times.size();
    analysis.spanHours = spanHours;
    analysis.residualStandardDeviation =
        std::sqrt(residualSquares / (n - static_cast<double>(columns)));
    analysis.explainedVariance = std::clamp(1.0 - residualSquares / totalVariance, 0.0, 1.0);
    std::vector<AnalysedConstituent> found;
    for (std::size_t m = 0; m < fitted->size(); ++m) {
        const std::size_t place = (*fitted)[m];
        const double s2 = bandVariance[bands.bandOf(constituentTable[place].species())];
        const std::size_t ia = 1 + 2 * m, ib = 2 + 2 * m;
        found.push_back(constituentOf(
            place, beta[ia], beta[ib], s2 * solution->inverse[ia * columns + ia],
            s2 * solution->inverse[ib * columns + ib], s2 * solution->inverse[ia * columns + ib]));
    }
    if (!joint)
        correctForInferences(found, options.inferences, times.front(), times.back(), spanHours);
    for (const ConstituentInference& inference : options.inferences) {
        const auto reference =
            std::ranges::find(found, inference.reference, &AnalysedConstituent::place);
        AnalysedConstituent c = *reference;
        c.place = inference.constituent;
        c.amplitude *= inference.amplitudeRatio;
        c.amplitudeCi95 *= inference.amplitudeRatio;
        c.greenwichPhaseDegrees =
            reducedDegrees(c.greenwichPhaseDegrees + inference.phaseDifferenceDegrees);
        c.inferred = true;
        found.push_back(c);
    }
    std::ranges::sort(found, {}, &AnalysedConstituent::place);

    double strongest = 0.0;
    for (const AnalysedConstituent& c : found) {
        if (!c.inferred && std::ranges::find(mainConstituents, constituentTable[c.place].name) !=
                               mainConstituents.end()) {
            strongest = std::max(strongest, c.snr);
        }
    }
    if (strongest < leastMainSnr) {
        return refusal(ErrorNumber::noTideInRecord,
                       "no main constituent (M2, S2, N2, K1, O1) stands out of the record's "
                       "noise: no tide to analyse");
    }
    analysis.constituents = std::move(found);
    return analysis;
}

}  // namespace estuvane

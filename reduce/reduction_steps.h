// Every step of the reductions in the order they run, each with the field it stores and
// the values it reads: what a failed step reaches is read from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "reduce/result_fields.h"

namespace estuvane {

// A set of result fields.
class ResultFieldSet {
  public:
    constexpr ResultFieldSet() = default;
    constexpr ResultFieldSet(std::initializer_list<ResultField> fields) {
        for (ResultField field : fields) add(field);
    }
    constexpr void add(ResultField field) { bits_ |= bit(field); }
    constexpr void remove(ResultField field) { bits_ &= ~bit(field); }
    constexpr bool contains(ResultField field) const { return (bits_ & bit(field)) != 0; }
    constexpr bool meets(ResultFieldSet other) const { return (bits_ & other.bits_) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const ResultFieldSet&) const = default;

  private:
    static constexpr std::uint64_t bit(ResultField field) {
        return std::uint64_t{1} << static_cast<unsigned>(field);
    }
    std::uint64_t bits_ = 0;
};
static_assert(resultFieldCount <= 64, "a ResultFieldSet holds every field");

// One per step, in run order; the name says the field stored and, where several steps
// store one field, which term of it.
enum class ReductionStep : std::uint8_t {
    // Ages.
    phaseAge,
    parallaxAge,
    diurnalAge,
    // Ratios and tide type.
    phaseM4,
    phaseM6,
    ratioM4,
    ratioM6,
    ratioS2,
    sumK1O1,
    typeRatio,
    ratioO1K1,
    ratioO1K1Inverted,
    ratioN2,
    // Greenwich intervals.
    highWaterPhaseM4,
    lowWaterPhaseM4,
    highWaterCorrectionM6,
    highWaterPhase,
    zoneMeridianHighInterval,
    lowWaterCorrectionM6,
    lowWaterPhase,
    zoneMeridianLowInterval,
    // Mean range: high and low water term by term.
    highWaterM2,
    highWaterS2Allowance,
    highWaterDiurnalAllowance,
    highWaterM4,
    highWaterM6,
    lowWaterM2,
    lowWaterS2Allowance,
    lowWaterDiurnalAllowance,
    lowWaterM4,
    lowWaterM6,
    meanRange,
    // Spring, neap, perigean and apogean ranges.
    springNeapTerm,
    springRange,
    neapRange,
    perigeeRange,
    apogeeRange,
    // Mean waters.
    diurnalPhaseAngleTo720,
    diurnalPhaseAngle,
    diurnalHalfAngle,
    mtlMinusMwlHalfSum,
    diurnalCorrection,
    meanHighWater,
    meanLowWater,
    mtlMinusMwl,
    // Diurnal inequalities.
    highWaterDiurnalAngle,
    mhhwMinusMhw,
    lowWaterDiurnalAngle,
    mlwMinusMllw,
    mwlMinusMllw,
    // Local intervals.
    stationLongitude,
    ltiModification,
    demodifiedHighInterval,
    demodifiedLowInterval,
    highWaterTolerance,
    highWaterTimeLunar,
    meanLocalInterval,
    fullChangeAngle,
    fullChangeShift,
    highWaterTimeShifted,
    highWaterTimeSolar,
    highWaterFullAndChange,
};

inline constexpr std::size_t reductionStepCount =
    static_cast<std::size_t>(ReductionStep::highWaterFullAndChange) + 1;

struct ReductionStepRow {
    ReductionStep step{};
    ResultField target{};
    ResultFieldSet inputs;       // the stored values it reads (the constants aside)
    bool readsTimeZone = false;  // and the station's time zone
};

// Row i is step i; the steps run in this order, each at most once per run.
extern const std::array<ReductionStepRow, reductionStepCount> reductionSteps;

const ReductionStepRow& reductionStepRow(ReductionStep step);

}  // namespace estuvane

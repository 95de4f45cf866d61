#include "report/station_reduction.h"

#include <cmath>
#include <limits>
#include <optional>

#include "reduce/stages.h"

namespace estuvane {
namespace {

// The failures of one run of the reductions, each with the result field it was to store.
struct FailureEvent {
    std::optional<std::size_t> field;
    ErrorNumber number = ErrorNumber::overflow;
};

class RecordingTrap final : public ErrorTrap {
  public:
    explicit RecordingTrap(const ReductionResults& results) : results_(results) {}
    void onRunError(ErrorNumber number) override { events.push_back({std::nullopt, number}); }
    void onStepFailed(const double& target, ErrorNumber number) override {
        events.push_back({resultFieldIndex(results_, target), number});
    }
    std::vector<FailureEvent> events;

  private:
    const ReductionResults& results_;
};

/*
 * A failed step keeps the value its target held, and the steps after it compute on
 * that value as if it were sound. To find what a failure reaches, the reductions run
 * again on the station as read with the failed value made NaN: every step that reads
 * it then fails too (a non-finite operand fails with 6) and is made NaN in turn, so
 * the NaN values at the end are exactly those derived from the failure. The run is
 * the same as the first one up to the failure, so the failures are counted to find it.
 */
class PoisoningTrap final : public ErrorTrap {
  public:
    PoisoningTrap(ReductionResults& results, std::size_t firstPoisoned)
        : results_(results), firstPoisoned_(firstPoisoned) {}
    void onRunError(ErrorNumber /*number*/) override { ++count_; }
    void onStepFailed(const double& target, ErrorNumber /*number*/) override {
        if (count_ >= firstPoisoned_) {
            if (const auto field = resultFieldIndex(results_, target)) {
                results_.*resultFields[*field].member = std::numeric_limits<double>::quiet_NaN();
            }
        }
        ++count_;
    }

  private:
    ReductionResults& results_;
    std::size_t firstPoisoned_;
    std::size_t count_ = 0;
};

}  // namespace

std::optional<ErrorNumber> StationReduction::resultError(double ReductionResults::*member) const {
    const std::size_t index = resultFieldIndex(member);
    return index < resultErrors.size() ? resultErrors[index] : std::nullopt;
}

void reduceStation(StationReduction& reduction) {
    const Station asRead = reduction.station;
    RecordingTrap recorder(reduction.station.results);
    runReductionStages(reduction.station, recorder);

    for (const FailureEvent& event : recorder.events) {
        if (!event.field) {
            reduction.failures.push_back({std::string(otherStep), event.number});
            continue;
        }
        reduction.failures.push_back({std::string(resultFields[*event.field].name), event.number});
        std::optional<ErrorNumber>& error = reduction.resultErrors[*event.field];
        if (!error) error = event.number;
    }

    // The values a shadow run left NaN take the number, unless they have one already.
    const auto takeUnknown = [&](const Station& shadow, ErrorNumber number) {
        for (std::size_t field = 0; field < resultFields.size(); ++field) {
            std::optional<ErrorNumber>& error = reduction.resultErrors[field];
            if (!error && std::isnan(shadow.results.*resultFields[field].member)) error = number;
        }
    };

    // One more run per failure (failures are rare, and each run is a few microseconds),
    // in the order they happened, so that a value reached by several gets the earliest.
    for (std::size_t index = 0; index < recorder.events.size(); ++index) {
        if (!recorder.events[index].field) continue;
        Station shadow = asRead;
        PoisoningTrap poisoning(shadow.results, index);
        runReductionStages(shadow, poisoning);
        takeUnknown(shadow, recorder.events[index].number);
    }

    // A time zone the reader could not read stands as 0: what is computed from it is
    // found in the same way, with the time zone NaN from the start.
    if (const auto timeZoneError = reduction.headerErrors.timeZone) {
        Station shadow = asRead;
        shadow.header.timeZone = std::numeric_limits<double>::quiet_NaN();
        PoisoningTrap poisoning(shadow.results, 0);
        runReductionStages(shadow, poisoning);
        takeUnknown(shadow, *timeZoneError);
    }
}

}  // namespace estuvane

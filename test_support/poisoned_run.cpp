/*
 * Runs the reductions on a copy of the station with a trap that overwrites failed targets with
 * NaN, then collects the fields that end as NaN. The trap writes into the copy's results while the
 * stages run, so later steps read the poisoned values.
 */
#include "test_support/poisoned_run.h"

#include <cmath>
#include <limits>

#include "reduce/stages.h"

namespace estuvane {
namespace {

class PoisoningTrap final : public ErrorTrap {
  public:
    PoisoningTrap(ReductionResults& results, std::size_t firstPoisoned)
        : results_(results), firstPoisoned_(firstPoisoned) {}
    // Run errors take an index too, though they have no target to poison: with firstPoisoned 2,
    // failures 0 and 1 keep their values whatever their sort.
    void onRunError(ErrorNumber /*number*/) override { ++count_; }
    void onStepFailed(ReductionStep step, ErrorNumber /*number*/) override {
        if (count_ >= firstPoisoned_) {
            resultValue(results_, reductionStepRow(step).target) =
                std::numeric_limits<double>::quiet_NaN();
        }
        ++count_;
    }

  private:
    ReductionResults& results_;
    std::size_t firstPoisoned_;
    std::size_t count_ = 0;
};

}  // namespace

ResultFieldSet fieldsLeftNaN(const Station& asRead, std::size_t firstPoisoned, bool timeZoneNaN) {
    Station shadow = asRead;
    if (timeZoneNaN)
        shadow.header.zone = ZoneOffset::fromWestHours(std::numeric_limits<double>::quiet_NaN());
    // The trap must refer to the results of the same station that is run below.
    PoisoningTrap poisoning(shadow.results, firstPoisoned);
    runReductionStages(shadow, poisoning);
    ResultFieldSet unknown;
    for (const ResultFieldRow& row : resultFields) {
        if (std::isnan(shadow.results.*row.member)) unknown.add(row.field);
    }
    return unknown;
}

}  // namespace estuvane

#include "reduce/step.h"

namespace estuvane {

bool storeStep(double& target, const Checked& result, ErrorTrap& trap) {
    if (!result.ok()) {
        trap.onStepFailed(target, result.error);
        return false;
    }
    target = result.value;
    return true;
}

bool storeStep(double& target, const std::expected<double, ErrorNumber>& result, ErrorTrap& trap) {
    if (!result) {
        trap.onStepFailed(target, result.error());
        return false;
    }
    return storeStep(target, Checked(*result), trap);
}

}  // namespace estuvane

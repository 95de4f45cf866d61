// A console that plays typed lines and keys from a script and keeps every screen it
// was asked to show: the test double of the real consoles.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace estuvane {

class ScriptedConsole final : public Console {
  public:
    // Each entry answers one readLine or one waitForKey, in order; after the last one,
    // input has ended.
    explicit ScriptedConsole(std::vector<std::string> script);

    std::expected<std::string, LineFailure> readLine(ScreenModel& screen) override;
    void waitForKey(ScreenModel& screen) override;
    void show(const ScreenModel& screen) override;

    // The screen's rows (trimmed) at every wait and show, in order.
    const std::vector<std::vector<std::string>>& shownScreens() const { return shown_; }

  private:
    void record(const ScreenModel& screen);

    std::deque<std::string> script_;
    std::vector<std::vector<std::string>> shown_;
};

}  // namespace estuvane

/*
 * Formats the current local date, with a fixed text when the conversion fails.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace estuvane {

std::string todayAsReportDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return "0000/00/00";
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 give 2024/03.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

}  // namespace estuvane

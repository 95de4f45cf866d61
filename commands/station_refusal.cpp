/*
 * Chooses the words for a refused station file. Both public functions ask refusalWords, so a
 * refusal needs words exactly when it has a text of its own in place of the general form.
 */
#include "commands/station_refusal.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace estuvane {
namespace {

// What says more than "cannot be read": a table for import, a directory.
std::optional<std::string> refusalWords(ErrorNumber number, std::string_view name) {
    const std::string code = " (error " + std::to_string(errorCode(number)) + ")";
    if (number == ErrorNumber::csvTableGiven || number == ErrorNumber::coopsJsonGiven) {
        return std::string(errorMeaning(number)) + code;
    }
    std::error_code ignored;
    // The file system is asked only for pathAccess. With an error_code, is_directory returns false
    // where it cannot look, so such a name gets the general words.
    if (number == ErrorNumber::pathAccess &&
        std::filesystem::is_directory(std::filesystem::path(name), ignored)) {
        return "a directory, not a station file" + code;
    }
    return std::nullopt;
}

}  // namespace

bool refusalNeedsWords(ErrorNumber number, std::string_view name) {
    return refusalWords(number, name).has_value();
}

std::string unreadableStationWords(ErrorNumber number, std::string_view name) {
    if (auto words = refusalWords(number, name)) return *words;
    return "cannot be read (" + errorDescription(number) + ")";
}

}  // namespace estuvane

/*
 * Puts error numbers into text: fileNotFound streams as "53" and is described as "error 53: the
 * station file does not exist".
 */
#include "base/error_number.h"

#include <ostream>

namespace estuvane {

std::string errorDescription(ErrorNumber number) {
    return "error " + std::to_string(errorCode(number)) + ": " + std::string(errorMeaning(number));
}

std::ostream& operator<<(std::ostream& out, ErrorNumber number) {
    return out << errorCode(number);
}

}  // namespace estuvane

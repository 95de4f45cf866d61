// The error numbers of the program: one row per number the program can give, with its
// one-line meaning. Every failure is a value of ErrorNumber; the manual page lists them.
#pragma once

#include <algorithm>
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace estuvane {

// A new failure gets an enumerator here and its row in errorNumberTable below, and an
// entry in the manual page's ERRORS list (a test checks that both lists agree).
enum class ErrorNumber : int {
    none = 0,  // no failure: the value of a result that has none; no row of the table below
    noBlank = 5,
    overflow = 6,
    divisionByZero = 11,
    lineTooLong = 15,
    deviceFault = 25,
    channelNotOpen = 52,
    fileNotFound = 53,
    deviceIoError = 57,  // a read of the station file failed part way
    readPastEnd = 62,
    badFileName = 64,
    deviceUnavailable = 68,
    permissionDenied = 70,
    pathAccess = 75,
    pathNotFound = 76,
    csvTableGiven = 81,           // a CSV table where a station file is expected
    coopsJsonGiven = 82,          // CO-OPS JSON where a station file is expected
    nothingToPredict = 90,        // neither M2 nor K1 has an amplitude
    noTideToTell = 91,            // every amplitude is zero: no high can be told from a low
    yearOutOfRange = 92,          // a prediction's span or epoch outside 1900..2100
    noTideCounted = 93,           // the tide counting rule left no high and low water
    recordTooShort = 95,          // a gauge record too short for the constituents asked
    noTideInRecord = 96,          // a gauge record without a tide above its noise
    constituentsUnresolved = 97,  // constituents these samples cannot tell apart
};

struct ErrorNumberRow {
    ErrorNumber number;
    std::string_view meaning;  // one line, lower case, no final full stop
};

// In ascending order of the numbers, one row each.
inline constexpr std::array errorNumberTable = {
    ErrorNumberRow{ErrorNumber::noBlank, "a line holds no blank where a word is cut from it"},
    ErrorNumberRow{ErrorNumber::overflow,
                   "a number beyond the range of 64-bit floating point, or a result without "
                   "a defined value"},
    ErrorNumberRow{ErrorNumber::divisionByZero, "a number other than zero divided by zero"},
    ErrorNumberRow{ErrorNumber::lineTooLong,
                   "a header item or line of the station file longer than 32,767 bytes"},
    ErrorNumberRow{ErrorNumber::deviceFault,
                   "the printer failed: a write to the spooler failed or lp refused the job"},
    ErrorNumberRow{ErrorNumber::channelNotOpen,
                   "a line written to a printer channel that could not be opened"},
    ErrorNumberRow{ErrorNumber::fileNotFound, "the station file does not exist"},
    ErrorNumberRow{ErrorNumber::deviceIoError,
                   "the station file could not be read to its end: the system failed a read"},
    ErrorNumberRow{ErrorNumber::readPastEnd,
                   "the station file ended before a header item or line was read"},
    ErrorNumberRow{ErrorNumber::badFileName, "not a valid file name"},
    ErrorNumberRow{ErrorNumber::deviceUnavailable,
                   "the printer is unavailable: lp could not be started"},
    ErrorNumberRow{ErrorNumber::permissionDenied, "permission to read the station file denied"},
    ErrorNumberRow{ErrorNumber::pathAccess,
                   "the station file may not be read: not a regular file, or no access"},
    ErrorNumberRow{ErrorNumber::pathNotFound, "a directory on the path of the file does not exist"},
    ErrorNumberRow{ErrorNumber::csvTableGiven, "this looks like a CSV table: use estuvane import"},
    ErrorNumberRow{ErrorNumber::coopsJsonGiven, "this looks like CO-OPS JSON: use estuvane import"},
    ErrorNumberRow{ErrorNumber::nothingToPredict,
                   "nothing to predict: the station has no M2 and no K1 amplitude"},
    ErrorNumberRow{ErrorNumber::noTideToTell,
                   "no tide to predict: every amplitude of the station is zero"},
    ErrorNumberRow{ErrorNumber::yearOutOfRange, "a prediction before 1900 or after 2100"},
    ErrorNumberRow{ErrorNumber::noTideCounted,
                   "no tide counted: every high and low water within 2 hours or 0.1 foot of the "
                   "next"},
    ErrorNumberRow{ErrorNumber::recordTooShort,
                   "the gauge record is too short to resolve the constituents asked for"},
    ErrorNumberRow{ErrorNumber::noTideInRecord, "the gauge record shows no tide above its noise"},
    ErrorNumberRow{ErrorNumber::constituentsUnresolved,
                   "the samples of the gauge record cannot tell the constituents apart"},
};

// Strictly ascending: one row per number, none twice.
static_assert(std::ranges::adjacent_find(errorNumberTable, std::ranges::greater_equal{},
                                         &ErrorNumberRow::number) == errorNumberTable.end(),
              "errorNumberTable: one row per number, in ascending order");

// The number as the user sees it, in "ERR0R #" and in the manual page.
constexpr int errorCode(ErrorNumber number) {
    return std::to_underlying(number);
}

// The row's meaning; empty for a value that has no row.
constexpr std::string_view errorMeaning(ErrorNumber number) {
    const auto* row = std::ranges::find(errorNumberTable, number, &ErrorNumberRow::number);
    return row == errorNumberTable.end() ? std::string_view{} : row->meaning;
}

// "error N: meaning", for a line on standard error.
std::string errorDescription(ErrorNumber number);

// Writes the number in decimal digits, as the user sees it.
std::ostream& operator<<(std::ostream& out, ErrorNumber number);

}  // namespace estuvane

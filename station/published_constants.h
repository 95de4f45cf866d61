// Harmonic constants as agencies publish them, read from a delimited table (CSV or TSV
// with a header row) or from the JSON of the NOAA CO-OPS data API.
#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/height_unit.h"
#include "station/phase_conventions.h"

namespace estuvane {

// One published constituent, its name mapped to the station file's (RHO -> RHO1, LAM2 ->
// LDA2, any case).
struct PublishedConstituent {
    int number = 0;           // 1..37
    double amplitude = 0.0;   // in the table's unit, finite, not negative
    double phaseDegrees = 0;  // finite, in the convention the input was read in
    std::size_t place = 0;    // the line of a table, the entry (from 1) of a JSON list
};

// A row left out, and why (an unknown name).
struct LeftOut {
    std::size_t place = 0;
    std::string reason;  // printable ASCII
};

struct PublishedConstants {
    std::vector<PublishedConstituent> constituents;  // in the input's order
    std::vector<LeftOut> leftOut;
    std::optional<HeightUnit> unit;  // when the input says it
    // The convention the phases were read in: the one asked for, else the one the only
    // phase heading names, else Greenwich.
    PhaseConvention phase = PhaseConvention::greenwich;
    std::optional<std::string> stationName;  // a JSON document's, as it stands there
};

// A fault of the input: where (0: the input as a whole) and what, in one printable line.
struct InputError {
    std::size_t place = 0;
    std::string message;
};

// The larger inputs are refused: a table of 37 constituents is a few kilobytes.
inline constexpr std::size_t longestPublishedInput = std::size_t{16} * 1024 * 1024;

// The station file's number of a published name, or none: the name in any case, blanks
// around it ignored, with the common other names (RHO for RHO1, LAM2 and LAMBDA2 for
// LDA2, NU2, MU2 ...).
std::optional<int> publishedConstituentNumber(std::string_view name);

// A table whose first row (after blank lines and lines beginning with #) names its
// columns, separated by tabs, commas or semicolons (the first of these the header holds);
// fields may be quoted as in RFC 4180. Headings are read as words, any case: the name
// column is headed name, constituent or const, the amplitude amplitude, amp or H (a unit
// after it, in brackets or after a comma, gives the unit: "Amp. (ft)", "Amplitude, m"),
// the phase phase, phase lag, epoch, G or kappa ("Phase (deg)", "Phase (°)"). A phase
// heading that names its reference (GMT, UTC, Greenwich: G; local, LST, zone: kappa' of
// the zone, as CO-OPS has it; "Greenwich phase", "phase_local") decides the convention
// when `phase` is not given and it is the only phase column; a given `phase` takes the
// column of that reference or of none. Other columns are ignored. Fails on a missing or
// doubled column, a phase column only of another reference than `phase`, a unit that is
// neither feet nor metres, a row without its fields, a number that does not read (or is
// negative for the amplitude), a constituent given twice.
std::expected<PublishedConstants, InputError> readConstantsTable(
    std::string_view text, std::optional<PhaseConvention> phase);

// The JSON of the CO-OPS harmonic constituents: an object with "units" ("feet" or
// "meters") and a list "HarmonicConstituents" of objects with "name", "amplitude" and
// the phase: "phase_GMT" for the Greenwich convention, "phase_local" for the zone's.
// The local convention has no field there and fails; none given is Greenwich. The
// station's name is taken when the document has one. Fails as readConstantsTable does,
// and on an entry whose "speed" is not its constituent's (within 0.0001 degree per hour).
std::expected<PublishedConstants, InputError> readCoopsJson(std::string_view text,
                                                            std::optional<PhaseConvention> phase);

// Parts of these readers that the published datums reader shares: a number as a
// published table writes it (optional sign, digits with a point, an exponent; blanks
// around it; finite, never -0), and JSON parsed, refused when it nests deeper than 32
// levels (counted outside strings, before parsing), fails to parse or holds a number
// beyond a double ("not WHAT" in the message).
std::optional<double> readPublishedValue(std::string_view text);
std::expected<nlohmann::json, InputError> parsePublishedJson(std::string_view text,
                                                             std::string_view what);

}  // namespace estuvane

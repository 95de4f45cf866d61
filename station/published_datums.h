// Tidal datums as an agency publishes them for a station, read from the JSON of the
// CO-OPS datums service or from a table of name,value rows.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/height_unit.h"
#include "station/published_constants.h"

namespace estuvane {

struct PublishedDatum {
    std::string name;    // upper case, as given: "MLLW", "MSL", "NAVD88", ...
    double value = 0.0;  // finite, on the file's zero, in its unit
};

struct PublishedDatums {
    std::vector<PublishedDatum> datums;  // in the input's order, no name twice
    std::optional<HeightUnit> unit;      // when the input says it
};

// Text whose first character other than a blank or line end is "{" is CO-OPS JSON: an
// object with "units" ("feet" or "meters") and a list "datums" of objects with "name"
// and "value" (or "n" and "v"; a value may be a number or a number in a string), and
// LAT and HAT as members of the object; entries without a value are passed over. Any
// other text is a table: a row a datum, name,value (comma, semicolon or tab), lines
// beginning with # and blank lines skipped, a first row "name,value" taken as a header,
// a row "unit,WORD" (or units) giving the unit. Fails on a name given twice, a value
// that does not read, a unit that is neither feet nor metres, on input longer than 16 MiB
// and when no datum is given.
std::expected<PublishedDatums, InputError> readPublishedDatums(std::string_view text);

// The value of the datum named (any case), or none.
std::optional<double> publishedDatumValue(const PublishedDatums& datums, std::string_view name);

}  // namespace estuvane

/*
 * Writes one station as a JSON object on a single line by walking the column table: each value
 * column is called on the reduction, and the error numbers of missing values are gathered aside
 * and added last under "errors".
 */
#include "report/station_json.h"

#include <nlohmann/json.hpp>

namespace estuvane {

void appendJsonLine(std::string& out, const StationReduction& reduction,
                    std::span<const StationColumn> columns) {
    // The ordered type keeps keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    nlohmann::ordered_json errors = nlohmann::ordered_json::object();
    for (const StationColumn& column : columns) {
        const std::string key(column.name);
        switch (column.kind) {
            case ColumnKind::value: {
                const ColumnValue value = column.value(reduction);
                if (value.kind == ColumnValue::Kind::number) {
                    line[key] = value.number;
                } else if (value.kind == ColumnValue::Kind::text) {
                    line[key] = value.text;
                } else {
                    line[key] = nullptr;
                    // A value missing without an error number is null and has no entry in
                    // "errors".
                    if (value.error) errors[key] = errorCode(*value.error);
                }
                break;
            }
            case ColumnKind::failedSteps: {
                nlohmann::ordered_json steps = nlohmann::ordered_json::array();
                for (const StepFailure& failure : reduction.failures) {
                    steps.push_back({{"step", failure.step}, {"error", errorCode(failure.number)}});
                }
                line[key] = std::move(steps);
                break;
            }
            case ColumnKind::warnings:
                line[key] = reduction.warnings;
                break;
        }
    }
    line["errors"] = std::move(errors);
    // An indent of -1 keeps all on one line; the default error handler would throw on invalid
    // UTF-8.
    out += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out += '\n';
}

}  // namespace estuvane

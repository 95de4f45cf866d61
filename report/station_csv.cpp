/*
 * Builds CSV text by appending to a string the caller owns. The header and the rows walk a span of
 * columns in order, so the caller must pass the same span to both for fields to stand under their
 * names. Text goes through appendCsvField for quoting, and the failed steps and the warnings are
 * first joined into one text each.
 */
#include "report/station_csv.h"

#include <array>
#include <charconv>

namespace estuvane {
namespace {

std::string failedStepsText(const StationReduction& reduction) {
    std::string text;
    for (const StepFailure& failure : reduction.failures) {
        // The separator goes before each item except the first, so there is none at the end. No
        // failures give an empty text and so an empty field.
        if (!text.empty()) text += ';';
        text += failure.step;
        text += ':';
        text += std::to_string(errorCode(failure.number));
    }
    return text;
}

std::string warningsText(const StationReduction& reduction) {
    std::string text;
    for (const std::string& warning : reduction.warnings) {
        // An LF in the joined text makes appendCsvField quote it, so several warnings stay within
        // one CSV record.
        if (!text.empty()) text += '\n';
        text += warning;
    }
    return text;
}

}  // namespace

void appendShortestDouble(std::string& out, double value) {
    // 24 characters hold the longest shortest form of a double ("-2.2250738585072014e-308").
    std::array<char, 32> digits{};
    // Without a format or precision, to_chars gives the shortest text that reads back exactly. It
    // ignores the locale, so the decimal point cannot turn into a comma. It writes no terminating
    // zero; the end pointer sets the length.
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc{}) out.append(digits.data(), end);
}

void appendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        // A quote is written twice, so THE "OLD" PIER becomes "THE ""OLD"" PIER".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendCsvHeader(std::string& out, std::span<const StationColumn> columns) {
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (index > 0) out += ',';
        appendCsvField(out, columns[index].name);
    }
    out += csvRowEnd;
}

void appendCsvRow(std::string& out, const StationReduction& reduction,
                  std::span<const StationColumn> columns) {
    for (std::size_t index = 0; index < columns.size(); ++index) {
        if (index > 0) out += ',';
        const StationColumn& column = columns[index];
        switch (column.kind) {
            case ColumnKind::value: {
                const ColumnValue value = column.value(reduction);
                // A missing value matches neither test and adds nothing; the commas around it keep
                // its place. Numbers need no quoting, as their text holds no comma, quote or line
                // end.
                if (value.kind == ColumnValue::Kind::number)
                    appendShortestDouble(out, value.number);
                if (value.kind == ColumnValue::Kind::text) appendCsvField(out, value.text);
                break;
            }
            case ColumnKind::failedSteps:
                appendCsvField(out, failedStepsText(reduction));
                break;
            case ColumnKind::warnings:
                appendCsvField(out, warningsText(reduction));
                break;
        }
    }
    out += csvRowEnd;
}

}  // namespace estuvane

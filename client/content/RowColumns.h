#pragma once
// One column list per row class drives every table that uses the "##" / ";" layout: cell j of a row
// fills the row class's j-th column. A row class lists its columns, in declaration order, as
//   static std::span<const Column<Row>> Columns();
// and the one row filler below converts the cells.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "client/content/TableText.h"

namespace VRAX::ReferenceTable {

template <class Row>
struct Column {
    // Text columns of the reference tables distinguish "no cell" (none) from an empty cell; the
    // per-match rows keep a plain text, empty when the row has no cell for it.
    using Member = std::variant<std::int32_t Row::*, std::uint8_t Row::*, bool Row::*,
                                std::optional<std::string> Row::*, std::string Row::*>;
    std::string_view Name;
    Member Field;
};

/// Why a cell did not convert: the row (0-based), the column and the cell's text.
struct CellFailure {
    ECellError Error = ECellError::None;
    std::size_t RowIndex = 0;
    std::string_view ColumnName;
    std::string CellText;
};

/// Fills `row` from `cells`: cell j into column j while both have one; surplus cells are ignored and
/// columns without a cell keep their defaults. Returns the first conversion failure, or none.
template <class Row>
[[nodiscard]] std::optional<CellFailure> FillRow(Row& row, std::span<const std::string_view> cells,
                                                 std::size_t rowIndex) {
    const std::span<const Column<Row>> columns = Row::Columns();
    const std::size_t n = columns.size() < cells.size() ? columns.size() : cells.size();
    for (std::size_t j = 0; j < n; ++j) {
        const std::string_view cell = cells[j];
        ECellError error = ECellError::None;
        std::visit(
            [&](auto member) {
                using Field = std::remove_reference_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<Field, std::int32_t>)
                    error = ParseInt32(cell, row.*member);
                else if constexpr (std::is_same_v<Field, std::uint8_t>)
                    error = ParseUInt8(cell, row.*member);
                else if constexpr (std::is_same_v<Field, bool>)
                    error = ParseBool(cell, row.*member);
                else
                    row.*member = std::string(cell);
            },
            columns[j].Field);
        if (error != ECellError::None)
            return CellFailure{error, rowIndex, columns[j].Name, std::string(cell)};
    }
    return std::nullopt;
}

/// Parses a whole rows text into row objects of one class; the first failing cell stops the parse.
template <class Row>
[[nodiscard]] std::optional<CellFailure> ParseRows(std::string_view text, std::vector<Row>& rows) {
    const std::vector<std::string_view> rowTexts = SplitText(text, "##");
    rows.reserve(rowTexts.size());
    for (std::size_t i = 0; i < rowTexts.size(); ++i) {
        const std::vector<std::string_view> cells = SplitText(rowTexts[i], ";");
        Row row{};
        if (auto failure = FillRow(row, cells, i)) return failure;
        rows.push_back(std::move(row));
    }
    return std::nullopt;
}

/// Writes rows back in the same layout (the inverse of ParseRows for rows whose texts hold neither ";"
/// nor "##"); a text column without a value is written as an empty cell.
template <class Row>
[[nodiscard]] std::string FormatRows(std::span<const Row> rows, std::string_view rowSeparator = "##") {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += rowSeparator;
        const std::span<const Column<Row>> columns = Row::Columns();
        for (std::size_t j = 0; j < columns.size(); ++j) {
            if (j > 0) out += ';';
            std::visit(
                [&](auto member) {
                    const auto& value = rows[i].*member;
                    using Field = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<Field, std::optional<std::string>>)
                        out += value.value_or(std::string());
                    else if constexpr (std::is_same_v<Field, std::string>)
                        out += value;
                    else if constexpr (std::is_same_v<Field, bool>)
                        out += value ? '1' : '0';
                    else
                        out += std::to_string(static_cast<int>(value));
                },
                columns[j].Field);
        }
    }
    return out;
}

/// "format error in row 3, column ID: \"x\"": the failure as it goes into a load's error text.
[[nodiscard]] std::string DescribeCellFailure(const CellFailure& failure);

}  // namespace VRAX::ReferenceTable

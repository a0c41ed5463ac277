#include "client/content/RowColumns.h"

namespace VRAX::ReferenceTable {

std::string DescribeCellFailure(const CellFailure& failure) {
    // A long cell is cut: the text only has to point at the place.
    constexpr std::size_t kShown = 40;
    std::string shown = failure.CellText.substr(0, kShown);
    if (failure.CellText.size() > kShown) shown += "...";
    return std::string(CellErrorName(failure.Error)) + " in row " + std::to_string(failure.RowIndex + 1) +
           ", column " + std::string(failure.ColumnName) + ": \"" + shown + "\"";
}

}  // namespace VRAX::ReferenceTable

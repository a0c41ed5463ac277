#pragma once
// Reads CSV text into rows of cells: cells split by a separator, quoted cells may hold separators,
// line breaks and doubled quotes. Lines end in LF or CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace localization {

class CsvReader {
public:
    static std::vector<std::vector<std::string>> ReadRows(std::string_view text, char separator = ',');
};

}  // namespace localization

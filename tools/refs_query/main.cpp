// Loads a table archive and prints every table's row count, or answers one lookup:
//   refs_query <archive>                      every table with its key and row counts
//   refs_query <archive> <table> <key>        the row (or the rows of a group) under the key
// The password comes from GAME_TABLE_PASSWORD when it is set, else the built-in default.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "client/content/CReferenceManager.h"

namespace {

using namespace VRAX::ReferenceTable;

void PrintHelp() {
    std::cout
        << "usage: refs_query <archive> [<table> <key>]\n"
           "Without a table, prints every table with its number of keys and rows in the manager's order.\n"
           "With a table and a key, prints the row of that key (a group table: every row of the group)\n"
           "as a line of cells separated by ';', or \"none\". The password comes from the environment\n"
           "variable GAME_TABLE_PASSWORD when it is set, else the built-in default.\n";
}

template <class Row>
std::size_t RowCount(const CReferenceManager& manager) {
    if constexpr (Row::IsGroup) {
        std::size_t rows = 0;
        for (const auto& entry : manager.GetRefs<Row>())
            rows += entry.second->size();
        return rows;
    } else {
        return manager.GetRefs<Row>().size();
    }
}

template <class Row>
bool ParseKey(const std::string& text, KeyOf<Row>& key) {
    if constexpr (std::is_same_v<KeyOf<Row>, std::string>) {
        key = text;
        return true;
    } else if constexpr (std::is_same_v<KeyOf<Row>, std::uint8_t>) {
        return ParseUInt8(text, key) == ECellError::None;
    } else {
        return ParseInt32(text, key) == ECellError::None;
    }
}

template <class Row>
int Lookup(const CReferenceManager& manager, const std::string& keyText) {
    KeyOf<Row> key{};
    if (!ParseKey<Row>(keyText, key)) {
        std::cerr << "refs_query: \"" << keyText << "\" is no key of " << Row::TableName << "\n";
        return 2;
    }
    const FoundOf<Row> found = manager.FindRef<Row>(key);
    if (!found) {
        std::cout << "none\n";
        return 1;
    }
    std::vector<Row> rows;
    if constexpr (Row::IsGroup) {
        for (const RowRef<Row>& row : *found)
            rows.push_back(*row);
    } else {
        rows.push_back(*found);
    }
    std::cout << FormatRows<Row>(rows, "\n") << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp();
        return 0;
    }
    if (argc != 2 && argc != 4) {
        PrintHelp();
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "refs_query: cannot read " << argv[1] << "\n";
        return 2;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    CReferenceManager manager;
    VRAX::Engine::Utility::CArchiveSettings settings;
    if (const char* password = std::getenv("GAME_TABLE_PASSWORD"); password != nullptr && *password != '\0')
        settings.Password = password;
    manager.SetArchiveSettings(settings);
    const CReferenceLoadResult result = manager.Load(bytes);
    if (!result) {
        std::cerr << "refs_query: the load failed at "
                  << (result.Table.empty() ? "the archive" : result.Table) << ": " << result.Message << "\n";
        return 1;
    }
    if (argc == 2) {
#define REFS_QUERY_COUNT(N)                                                                              \
    std::cout << #N << " keys " << manager.GetRefs<C##N>().size() << " rows " << RowCount<C##N>(manager) \
              << "\n";
        VRAX_REFERENCE_TABLES(REFS_QUERY_COUNT)
#undef REFS_QUERY_COUNT
        return 0;
    }
    const std::string table = argv[2];
#define REFS_QUERY_LOOKUP(N) \
    if (table == #N) return Lookup<C##N>(manager, argv[3]);
    VRAX_REFERENCE_TABLES(REFS_QUERY_LOOKUP)
#undef REFS_QUERY_LOOKUP
    std::cerr << "refs_query: no table " << table << "\n";
    return 2;
}

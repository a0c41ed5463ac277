// Loads a table archive and prints every table's row count, or answers one lookup:
//   refs_query <archive>                      every table with its key and row counts
//   refs_query <archive> <table> <key>        the row (or the rows of a group) under the key
// The password comes from GAME_TABLE_PASSWORD when it is set, else the built-in default.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/common/CommandLine.h"
#include "client/content/CReferenceManager.h"

namespace {

using namespace VRAX::ReferenceTable;

// Reads an archive into memory, loads it into a CReferenceManager and answers from there. The
// table is a run-time string while the row types are compile-time, so main expands
// VRAX_REFERENCE_TABLES to get from a name to the matching template. Row::IsGroup then decides how
// results are read: a group table holds a collection of rows under a key, so its row count is the
// sum of the group sizes, while in other tables keys and rows are equal in number.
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

// The table's key type picks the parser at compile time. A string key accepts any text as it
// stands; a numeric key must pass the cell parser, and on false the key must not be used.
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

// The exit code tells the outcomes apart: Usage for text that is no key of this table, Failure for
// a valid key without a row, Ok when rows were printed.
template <class Row>
int Lookup(const CReferenceManager& manager, const std::string& keyText) {
    KeyOf<Row> key{};
    if (!ParseKey<Row>(keyText, key)) {
        std::cerr << "refs_query: \"" << keyText << "\" is no key of " << Row::TableName << "\n";
        return app::ExitCode::Usage;
    }
    const FoundOf<Row> found = manager.FindRef<Row>(key);
    if (!found) {
        std::cout << "none\n";
        return app::ExitCode::Failure;
    }
    // Single rows and groups are both copied into a vector, so that one FormatRows call prints
    // either, with a line break between the rows of a group.
    std::vector<Row> rows;
    if constexpr (Row::IsGroup) {
        for (const RowRef<Row>& row : *found)
            rows.push_back(*row);
    } else {
        rows.push_back(*found);
    }
    std::cout << FormatRows<Row>(rows, "\n") << "\n";
    return app::ExitCode::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string archive;
    std::vector<std::string> lookup;
    app::CommandLine cli(
        "refs_query",
        "Without a table, prints every table with its number of keys and rows in the manager's "
        "order. With a table and a key, prints the row of that key (a group table: every row of "
        "the group) as a line of cells separated by ';', or \"none\" (exit 1). The password "
        "comes from the environment variable GAME_TABLE_PASSWORD when it is set, else the "
        "built-in default.");
    cli.add_option("archive", archive, "the table archive")->required();
    // The option takes two values, so lookup is either empty or holds table and key; main relies
    // on this when it reads lookup[1] after testing only for empty.
    cli.add_option("lookup", lookup, "TABLE KEY: the row to print")->expected(2);
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    // Binary mode keeps the archive's bytes from being altered by newline translation on platforms
    // that do it.
    std::ifstream in(archive, std::ios::binary);
    if (!in) {
        std::cerr << "refs_query: cannot read " << archive << "\n";
        return app::ExitCode::Usage;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    CReferenceManager manager;
    VRAX::Engine::Utility::CArchiveSettings settings;
    if (const char* password = std::getenv("GAME_TABLE_PASSWORD"); password != nullptr && *password != '\0')
        settings.Password = password;
    // The settings carry the password, so they have to be in place before Load opens the archive.
    manager.SetArchiveSettings(settings);
    const CReferenceLoadResult result = manager.Load(bytes);
    if (!result) {
        std::cerr << "refs_query: the load failed at "
                  << (result.Table.empty() ? "the archive" : result.Table) << ": " << result.Message << "\n";
        return app::ExitCode::Failure;
    }
    if (lookup.empty()) {
// For a table N, #N is the printed name and C##N the row type. Both numbers are printed because
// they differ for group tables: two groups of three rows give keys 2 and rows 6.
#define REFS_QUERY_COUNT(N)                                                                              \
    std::cout << #N << " keys " << manager.GetRefs<C##N>().size() << " rows " << RowCount<C##N>(manager) \
              << "\n";
        VRAX_REFERENCE_TABLES(REFS_QUERY_COUNT)
#undef REFS_QUERY_COUNT
        return app::ExitCode::Ok;
    }
    const std::string& table = lookup[0];
// Each table expands to its own comparison that returns on a match, so control gets past the list
// only when no table has the name. The comparison is exact, including case.
#define REFS_QUERY_LOOKUP(N) \
    if (table == #N) return Lookup<C##N>(manager, lookup[1]);
    VRAX_REFERENCE_TABLES(REFS_QUERY_LOOKUP)
#undef REFS_QUERY_LOOKUP
    std::cerr << "refs_query: no table " << table << "\n";
    return app::ExitCode::Usage;
}

// Feeds arbitrary table texts to the reference-table loader: the first byte picks the table, the rest
// is its text (as bytes of an archive entry, so the byte-order-mark decoding runs too). A load either
// registers the rows or reports a failure naming that table; it never crashes, and a failed load
// leaves the table as it was.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/content/CReferenceManager.h"

using namespace VRAX::ReferenceTable;

namespace {

const std::vector<std::string_view>& TableNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
#define FUZZ_TABLE_NAME(N) all.push_back(C##N::TableName);
        VRAX_REFERENCE_TABLES(FUZZ_TABLE_NAME)
#undef FUZZ_TABLE_NAME
        all.push_back("ReferenceManager");
        all.push_back("NoSuchTable");
        return all;
    }();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string name(TableNames()[data[0] % TableNames().size()]);
    const std::string text = DecodeTableText(std::span<const std::uint8_t>(data + 1, size - 1));

    CReferenceManager manager;
    VRAX::Engine::Utility::CFileCompressor::TableTexts tables;
    tables.Add(name, text);
    const CReferenceLoadResult result = manager.LoadTables(tables);
    if (!result && result.Table != name) std::abort();
    if (!result && result.TablesLoaded != 0) std::abort();
    if (!result && !manager.GetRefSkills().empty()) std::abort();
    return 0;
}

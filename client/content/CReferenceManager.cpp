/*
 * Loads a packed table archive into the typed dictionaries. Both Load overloads first extract the
 * archive into name and text pairs, using the stored archive settings, and then hand them to
 * LoadTables. That looks each name up in a map of function pointers and calls the matching
 * LoadTableText instantiation, which parses and registers the rows. The in-memory overload reports
 * a failure in its result, while the path overload turns it into an exception.
 */
#include "client/content/CReferenceManager.h"

#include <stdexcept>
#include <unordered_map>

#include "client/foundation/ClientSlots.h"

namespace VRAX::ReferenceTable {

namespace {

using VRAX::Engine::Utility::CFileCompressor;

using TableLoader = CReferenceLoadResult (*)(CReferenceManager&, std::string_view);

// The classes of the namespace by table name, as the loader finds them: every row class with its
// loader, and the manager itself, a class of the same namespace without a registration operation.
const std::unordered_map<std::string_view, TableLoader>& Loaders() {
    // The keys are views, so each TableName must refer to text that lives as long as this static
    // map.
    static const std::unordered_map<std::string_view, TableLoader> loaders = [] {
        std::unordered_map<std::string_view, TableLoader> m;
#define VRAX_REFERENCE_TABLE_LOADER(N)                                                 \
    m.emplace(C##N::TableName, [](CReferenceManager& manager, std::string_view text) { \
        return manager.LoadTableText<C##N>(text);                                      \
    });
        // Expands once per entry of the header's table list, so a table added there gets its
        // loader here too.
        VRAX_REFERENCE_TABLES(VRAX_REFERENCE_TABLE_LOADER)
#undef VRAX_REFERENCE_TABLE_LOADER
        m.emplace("ReferenceManager", nullptr);
        return m;
    }();
    return loaders;
}

}  // namespace

CReferenceManager& CReferenceManager::Instance() {
    return client::CurrentSlot<CReferenceManager>();
}

CReferenceLoadResult CReferenceManager::Load(std::span<const std::uint8_t> bytesFileData) {
    CReferenceLoadResult result;
    if (bytesFileData.empty()) {
        result.Failure = ELoadFailure::EmptyData;
        result.Message = "the table archive is empty";
        return result;
    }
    CFileCompressor::TableTexts tables;
    try {
        (void)CFileCompressor::ExtractToDataStrings(bytesFileData, tables, m_ArchiveSettings);
    } catch (const std::exception& e) {
        // Extraction comes before the first registration, so an archive error leaves the
        // dictionaries as they were.
        result.Failure = ELoadFailure::Archive;
        result.Message = e.what();
        return result;
    }
    return LoadTables(tables);
}

CReferenceLoadResult CReferenceManager::LoadTables(const CFileCompressor::TableTexts& tables) {
    CReferenceLoadResult result;
    for (const auto& [name, text] : tables) {
        const auto found = Loaders().find(name);
        if (found == Loaders().end()) continue;  // an entry that names no table
        // Only the ReferenceManager entry has a null loader; this test keeps the call below from
        // going through a null pointer.
        if (found->second == nullptr) {
            result.Failure = ELoadFailure::NoRegistration;
            result.Table = name;
            result.Message = "Not found refist method info:Register" + name;
            return result;
        }
        CReferenceLoadResult table = found->second(*this, text);
        if (!table) {
            // The loader's own result counts from zero, so the running count is copied in: a
            // failure after two loaded tables reports 2.
            table.TablesLoaded = result.TablesLoaded;
            return table;
        }
        ++result.TablesLoaded;
    }
    return result;
}

void CReferenceManager::Load(const std::filesystem::path& refsFilePath) {
    if (refsFilePath.extension().string() != ".refs")
        throw std::runtime_error("Invalid RefsFilePath:" + refsFilePath.string());
    CFileCompressor::TableTexts tables;
    if (!CFileCompressor::ExtractToDataStrings(refsFilePath, tables, m_ArchiveSettings))
        throw std::runtime_error("Failed to extract data strings. RefFilePath:" + refsFilePath.string());
    const CReferenceLoadResult result = LoadTables(tables);
    if (!result) throw std::runtime_error(result.Message);
}

}  // namespace VRAX::ReferenceTable

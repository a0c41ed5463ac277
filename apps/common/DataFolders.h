#pragma once
// Where the programs find the sample data: the folder named by PARTYGAME_DATA_DIR, else the
// installed folder beside the program (<prefix>/bin/<program> reads <prefix>/share/partygame),
// else the checkout and build tree the program was built in. An installed data folder holds:
//   data/     the sample content set the game servers read (tables, localisation, resources)
//   maps/     the simulation's maps and assets
//   content/  the built content the content host serves (table archive, bundles, lists)
//   app/      the app folder: the shipped table copy and the built-in resources

#include <filesystem>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* kDataDirVariable = "PARTYGAME_DATA_DIR";
/// The installed data folder, relative to the folder of the programs.
inline constexpr const char* kInstalledDataDir = "../share/partygame";

struct DataFolders {
    std::filesystem::path Data;
    std::filesystem::path Maps;
    std::filesystem::path Content;
    std::filesystem::path App;

    /// The folders of an installed data folder at `root`.
    [[nodiscard]] static DataFolders Under(const std::filesystem::path& root);
    /// The folders of the checkout and build tree this program was built in.
    [[nodiscard]] static DataFolders BuildTree();
};

/// The lookup with its inputs given: the variable's value (none when unset or empty) and the path
/// of the running program. The installed folder counts when it holds maps/.
[[nodiscard]] DataFolders FindDataFolders(const std::optional<std::string>& variable,
                                          const std::filesystem::path& program);

/// The lookup for this process: PARTYGAME_DATA_DIR and /proc/self/exe.
[[nodiscard]] DataFolders FindDataFolders();

}  // namespace app

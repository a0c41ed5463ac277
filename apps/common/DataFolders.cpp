/*
 * Works out the four data paths; it looks at the disk only to choose between sources. The lookup
 * for the process collects the variable and the program's path and leaves the choice to the other
 * overload, which falls back on paths compiled in, so it returns a result even when those folders
 * do not exist.
 */
#include "apps/common/DataFolders.h"

#include <cstdlib>
#include <system_error>

namespace app {

DataFolders DataFolders::Under(const std::filesystem::path& root) {
    return {root / "data", root / "maps", root / "content", root / "app"};
}

DataFolders DataFolders::BuildTree() {
    const std::filesystem::path source = GAME_SOURCE_ROOT;
    const std::filesystem::path build = GAME_BUILD_ROOT;
    return {source / "data" / "content", source / "data" / "maps", build / "content", build / "app"};
}

DataFolders FindDataFolders(const std::optional<std::string>& variable,
                            const std::filesystem::path& program) {
    if (variable && !variable->empty()) return DataFolders::Under(*variable);
    if (!program.empty()) {
        std::error_code error;
        // "/usr/bin/client" gives "/usr/share/partygame".
        const std::filesystem::path installed =
            (program.parent_path() / kInstalledDataDir).lexically_normal();
        // With the error code, an unreadable path counts as absent and does not throw.
        if (std::filesystem::is_directory(installed / "maps", error)) return DataFolders::Under(installed);
    }
    return DataFolders::BuildTree();
}

DataFolders FindDataFolders() {
    std::optional<std::string> variable;
    if (const char* value = std::getenv(kDataDirVariable)) variable = value;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return FindDataFolders(variable, error ? std::filesystem::path() : program);
}

}  // namespace app

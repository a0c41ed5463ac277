/*
 * Maps a logical path and an asset type to a file under the app's resources folder and loads it
 * whole, and provides the file helpers for capped reads, cache checks and durable writes. Both
 * Load overloads end in LoadFile, which reads through ReadWholeFile. WriteFileAtomically puts
 * complete content under the final name, and HasCachedFile discards empty files found there.
 */
#include "platform/content/BuiltinResources.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/content/ContentPath.h"

namespace engine {

namespace {

// The order decides which asset an untyped Load returns: when a text file and a texture share a
// logical path, the text wins.
constexpr std::array<AssetType, 9> kSearchOrder{
    AssetType::TextAsset,  AssetType::Texture2D, AssetType::Material,
    AssetType::GameObject, AssetType::AudioClip, AssetType::AnimationClip,
    AssetType::Settings,   AssetType::Font,      AssetType::Shader};

}  // namespace

AssetHandle BuiltinResources::Load(std::string_view path) const {
    for (AssetType type : kSearchOrder)
        if (AssetHandle asset = Load(path, type)) return asset;
    return nullptr;
}

AssetHandle BuiltinResources::Load(std::string_view path, AssetType type) const {
    // This must precede the join below, since appending an absolute path to a filesystem path
    // replaces the base.
    if (!ContentPath::IsSafeRelativePath(path)) return nullptr;
    const std::filesystem::path base = m_appFolder / "resources" / std::string(path);
    if (type == AssetType::TextAsset) {
        for (std::string_view extension : {".bytes", ".txt"})
            if (AssetHandle asset =
                    LoadFile(path, std::filesystem::path(base.string() + std::string(extension)), type))
                return asset;
        return nullptr;
    }
    const std::string_view extension = AssetTypeExtension(type);
    if (extension.empty()) return nullptr;
    // The extension is appended as text, not set with replace_extension, so a dot in the logical
    // path survives: "v1.2" plus ".txt" gives "v1.2.txt".
    return LoadFile(path, std::filesystem::path(base.string() + std::string(extension)), type);
}

AssetHandle BuiltinResources::LoadFile(std::string_view path, const std::filesystem::path& file,
                                       AssetType type) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    auto bytes = ReadWholeFile(file, kMaxResourceBytes);
    if (!bytes) return nullptr;
    return std::make_shared<ContentAsset>(std::string(ContentPath::LastSegment(path)), type,
                                          std::move(*bytes));
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file, std::uint64_t cap) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The cap is tested before the buffer is allocated. An empty file passes and gives an empty
    // vector, not nullopt.
    if (error || size > cap) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

bool HasCachedFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    // On failure file_size returns the largest value, which is above 0, so the error has to be
    // tested as well.
    if (std::filesystem::file_size(file, error) > 0 && !error) return true;
    std::filesystem::remove(file, error);
    return false;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Being in the same folder keeps the temporary file on the same file system, which rename
    // requires.
    const std::filesystem::path temporary = file.string() + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // write may take only part of the data: if 6 of 10 bytes go out, the next call asks for the
    // other 4. A result of 0 counts as failure, so the loop cannot spin.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // The data must be on the disk before the rename is: otherwise a power cut can leave the final
    // name holding an empty or partial file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write or sync.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    // Syncing the folder makes the rename itself durable. The file is already in place by then, so
    // a failure here does not change the result.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine

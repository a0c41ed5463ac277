#include "platform/content/BuiltinResources.h"

#include <array>
#include <fstream>
#include <system_error>

#include "platform/content/ContentPath.h"

namespace engine {

namespace {

constexpr std::array<AssetType, 9> kSearchOrder{AssetType::TextAsset,     AssetType::Texture2D, AssetType::Material,
                                                AssetType::GameObject,    AssetType::AudioClip, AssetType::AnimationClip,
                                                AssetType::Settings,      AssetType::Font,      AssetType::Shader};

}  // namespace

AssetHandle BuiltinResources::Load(std::string_view path) const {
    for (AssetType type : kSearchOrder)
        if (AssetHandle asset = Load(path, type)) return asset;
    return nullptr;
}

AssetHandle BuiltinResources::Load(std::string_view path, AssetType type) const {
    if (!ContentPath::IsSafeRelativePath(path)) return nullptr;
    const std::filesystem::path base = m_appFolder / "resources" / std::string(path);
    if (type == AssetType::TextAsset) {
        for (std::string_view extension : {".bytes", ".txt"})
            if (AssetHandle asset = LoadFile(path, std::filesystem::path(base.string() + std::string(extension)), type))
                return asset;
        return nullptr;
    }
    const std::string_view extension = AssetTypeExtension(type);
    if (extension.empty()) return nullptr;
    return LoadFile(path, std::filesystem::path(base.string() + std::string(extension)), type);
}

AssetHandle BuiltinResources::LoadFile(std::string_view path, const std::filesystem::path& file, AssetType type) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    auto bytes = ReadWholeFile(file, kMaxResourceBytes);
    if (!bytes) return nullptr;
    return std::make_shared<ContentAsset>(std::string(ContentPath::LastSegment(path)), type, std::move(*bytes));
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file, std::uint64_t cap) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > cap) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace engine

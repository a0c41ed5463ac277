#pragma once
// Protected storage for secrets (the account's access key): a small file readable and writable by
// the user alone, apart from the settings store. Values are never logged. Writes replace the file
// atomically, so a crash leaves either the old or the new content.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CredentialStore {
public:
    explicit CredentialStore(std::filesystem::path file);

    // The value under `key`, or none when it is missing or the file cannot be read.
    std::optional<std::string> Get(std::string_view key) const;
    bool Has(std::string_view key) const { return Get(key).has_value(); }
    // The names of every stored value (never the values), or none when the file cannot be read.
    std::optional<std::vector<std::string>> Keys() const;
    // Each returns false when the file could not be written; the stored content is then unchanged.
    bool Set(std::string_view key, std::string_view value);
    bool Delete(std::string_view key);
    bool DeleteAll();

    const std::filesystem::path& File() const { return m_file; }

    static CredentialStore* Current();
    static void SetCurrent(CredentialStore* store);

private:
    std::optional<std::map<std::string, std::string, std::less<>>> Load() const;
    bool Store(const std::map<std::string, std::string, std::less<>>& values);

    std::filesystem::path m_file;
};

}  // namespace engine

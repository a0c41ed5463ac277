#pragma once
// The persistent key-value store of the player's settings: typed values (32-bit integer, 32-bit
// float, string) under string keys, kept in an SQLite file. Every set is committed at once, so what
// is set survives the process. A failure of the store itself (a damaged or unreadable file, a full
// disk) is raised as SettingsStoreError; a key that holds a value of another type reads as missing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    // Opens (or creates) the store file. Never throws: a file that cannot be opened leaves the store
    // failing every operation with SettingsStoreError, and the file untouched.
    explicit SettingsStore(const std::filesystem::path& file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A damaged file (not a store, or one cut short) fails the open with OpenError() saying so.
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& OpenError() const { return m_openError; }

    std::optional<std::int32_t> GetInt(std::string_view key);
    std::optional<float> GetFloat(std::string_view key);
    std::optional<std::string> GetString(std::string_view key);
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every set is already committed; kept for callers that ask for a write-out.
    void Save();

    // Renames a store file that cannot be read, with its journal, to "<file>.unreadable-<n>" so that
    // it is kept for the player; the new name, or none when it could not be moved.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file);

    // The store of the running application, or null (every use then fails as a store error).
    static SettingsStore* Current();
    static void SetCurrent(SettingsStore* store);

private:
    enum class Kind : int { Int = 0, Float = 1, String = 2 };
    struct Row;
    std::optional<Row> Read(std::string_view key);
    void Write(std::string_view key, Kind kind, std::int64_t number, std::string_view text);
    sqlite3_stmt* Prepare(const char* sql);
    [[noreturn]] void Fail(const char* what);
    void Require();

    sqlite3* m_db = nullptr;
    std::string m_openError;
};

}  // namespace engine

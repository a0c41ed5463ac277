/*
 * Keeps typed settings as rows of one SQLite table, each with a key, a kind and either a number or
 * a text. The constructor opens and checks the file and records a failure instead of throwing;
 * later operations raise it through Require. The typed getters and setters all go through Read and
 * Write, which prepare a fresh statement per call. A process-wide pointer names the current store,
 * which the destructor clears.
 */
#include "platform/engine/SettingsStore.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <memory>

namespace engine {

namespace {

std::atomic<SettingsStore*> g_current{nullptr};

// Finalizes the statement on every way out, including when a bind or step throws.
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Binds with a 64-bit length, so a text longer than an int can hold is refused, never truncated or read
// past its end.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
    if (sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        throw SettingsStoreError("settings store: text too long to store");
}

}  // namespace

// For a string the number is 0; for the other kinds the text is stored as NULL and read back
// empty.
struct SettingsStore::Row {
    Kind kind;
    std::int64_t number;
    std::string text;
};

SettingsStore::SettingsStore(const std::filesystem::path& file) {
    std::error_code ec;
    // An error here is ignored because the open below then fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Waits up to 200 ms for a lock held by another connection before giving up with a busy
        // error.
        sqlite3_busy_timeout(db, 200);
        // The first statement reads the file header: a damaged file fails here and is left as it is.
        rc = sqlite3_exec(
            db,
            "PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
            " number INTEGER, text TEXT) WITHOUT ROWID;",
            nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // A file cut short still opens; only a check of its pages tells it from a sound one.
        std::string verdict;
        rc = sqlite3_exec(
            db, "PRAGMA quick_check(1);",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Any other value would make sqlite3_exec abort the check.
                return 0;
            },
            &verdict, nullptr);
        if (rc == SQLITE_OK && verdict != "ok") {
            m_openError = "damaged file: " + verdict;
            sqlite3_close(db);
            return;
        }
    }
    if (rc != SQLITE_OK) {
        // The message is copied before the close, because it belongs to the connection. Even a
        // failed open can leave a handle that has to be closed.
        m_openError = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

// Takes the first free number, so earlier kept files are not overwritten: if ".unreadable-1"
// exists, the file becomes ".unreadable-2". A failed rename ends the search at once, and so does
// running out of numbers after 999.
std::optional<std::filesystem::path> SettingsStore::MoveAside(const std::filesystem::path& file) {
    std::error_code error;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += ".unreadable-" + std::to_string(n);
        if (std::filesystem::exists(aside, error)) continue;
        std::filesystem::rename(file, aside, error);
        if (error) return std::nullopt;
        // The journal belongs to the moved file; left behind, it would be replayed into a new store.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::filesystem::path side = file;
            side += suffix;
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            if (std::filesystem::exists(side, error)) std::filesystem::rename(side, sideAside, error);
        }
        return aside;
    }
    return std::nullopt;
}

SettingsStore::~SettingsStore() {
    SettingsStore* self = this;
    // Clears the pointer only if it still names this store; another store made current meanwhile
    // stays.
    g_current.compare_exchange_strong(self, nullptr);
    if (m_db) sqlite3_close(m_db);
}

SettingsStore* SettingsStore::Current() {
    return g_current.load();
}
void SettingsStore::SetCurrent(SettingsStore* store) {
    g_current.store(store);
}

void SettingsStore::Require() {
    if (!m_db) throw SettingsStoreError("settings store unavailable: " + m_openError);
}

void SettingsStore::Fail(const char* what) {
    throw SettingsStoreError(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

// The caller owns the returned statement and must finalize it before the connection is closed.
sqlite3_stmt* SettingsStore::Prepare(const char* sql) {
    Require();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK) Fail("settings store");
    return s;
}

std::optional<SettingsStore::Row> SettingsStore::Read(std::string_view key) {
    Statement s(Prepare("SELECT kind, number, text FROM prefs WHERE key = ?1"));
    BindText(s.get(), 1, key);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail("settings store read");
    Row row{static_cast<Kind>(sqlite3_column_int(s.get(), 0)), sqlite3_column_int64(s.get(), 1), {}};
    // The column's memory lasts only as long as the statement's current row, so the text is
    // copied. Taking its length from SQLite keeps any embedded zero bytes.
    if (const unsigned char* t = sqlite3_column_text(s.get(), 2))
        row.text.assign(reinterpret_cast<const char*>(t),
                        static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 2)));
    return row;
}

// Replaces the whole row of an existing key, its kind included, so setting an integer over a
// string changes the type. No transaction is opened, so the step itself commits.
void SettingsStore::Write(std::string_view key, Kind kind, std::int64_t number, std::string_view text) {
    Statement s(Prepare("INSERT OR REPLACE INTO prefs (key, kind, number, text) VALUES (?1, ?2, ?3, ?4)"));
    BindText(s.get(), 1, key);
    sqlite3_bind_int(s.get(), 2, static_cast<int>(kind));
    sqlite3_bind_int64(s.get(), 3, number);
    if (kind == Kind::String)
        BindText(s.get(), 4, text);
    else
        sqlite3_bind_null(s.get(), 4);
    if (sqlite3_step(s.get()) != SQLITE_DONE) Fail("settings store write");
}

std::optional<std::int32_t> SettingsStore::GetInt(std::string_view key) {
    auto row = Read(key);
    if (!row || row->kind != Kind::Int) return std::nullopt;
    return static_cast<std::int32_t>(row->number);
}

std::optional<float> SettingsStore::GetFloat(std::string_view key) {
    auto row = Read(key);
    if (!row || row->kind != Kind::Float) return std::nullopt;
    // Floats are kept as their bit pattern: exact, and NaN survives (SQLite turns a NaN real into NULL).
    return std::bit_cast<float>(static_cast<std::uint32_t>(row->number));
}

std::optional<std::string> SettingsStore::GetString(std::string_view key) {
    auto row = Read(key);
    if (!row || row->kind != Kind::String) return std::nullopt;
    // The explicit move is needed: a member of a local is not moved implicitly on return.
    return std::move(row->text);
}

void SettingsStore::SetInt(std::string_view key, std::int32_t value) {
    Write(key, Kind::Int, value, {});
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    // The unsigned pattern widens without a sign: -1.0f is 0xBF800000, stored as 3212836864, and
    // GetFloat narrows it back to the same 32 bits.
    Write(key, Kind::Float, std::bit_cast<std::uint32_t>(value), {});
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Write(key, Kind::String, 0, value);
}

// True for a value of any kind, so a key may exist here and still read as missing through a getter
// of another type.
bool SettingsStore::HasKey(std::string_view key) {
    return Read(key).has_value();
}

// Deleting a key that does not exist succeeds without effect.
void SettingsStore::DeleteKey(std::string_view key) {
    Statement s(Prepare("DELETE FROM prefs WHERE key = ?1"));
    BindText(s.get(), 1, key);
    if (sqlite3_step(s.get()) != SQLITE_DONE) Fail("settings store delete");
}

void SettingsStore::DeleteAll() {
    Statement s(Prepare("DELETE FROM prefs"));
    if (sqlite3_step(s.get()) != SQLITE_DONE) Fail("settings store delete");
}

void SettingsStore::Save() {
    // Still raises an error when the store did not open.
    Require();
}

}  // namespace engine

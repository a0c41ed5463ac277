/*
 * Keeps accounts, gifts, seasons and scores as SQLite rows on one connection that all threads
 * share. Apart from the constructor and destructor, each public method first takes m_Lock, then
 * prepares its own CStatement, binds values, steps it and lets it finalise at scope exit.
 * LoadLocked and SaveLocked take no lock, because the mutex is not recursive and their callers
 * already hold it. Changes that span tables run in a CTransaction declared after the lock guard,
 * so a rollback finishes before the lock is released. SQLite failures surface as
 * std::runtime_error with SQLite's own message.
 */
#include "servers/game/CAccountStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/bytes/Hex.h"

namespace servers::game {

using namespace Osvek::NetworkCommon;

namespace {

constexpr const char* Schema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS accounts (
    pid INTEGER PRIMARY KEY,
    key_salt BLOB NOT NULL,
    key_hash BLOB NOT NULL,
    nickname TEXT NOT NULL DEFAULT '',
    gold INTEGER NOT NULL DEFAULT 0,
    diamond INTEGER NOT NULL DEFAULT 0,
    has_character INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS skills (
    pid INTEGER NOT NULL REFERENCES accounts(pid), skill_id INTEGER NOT NULL, level INTEGER NOT NULL,
    equipped INTEGER NOT NULL, ord INTEGER NOT NULL, PRIMARY KEY (pid, skill_id));
CREATE TABLE IF NOT EXISTS sets (
    pid INTEGER NOT NULL REFERENCES accounts(pid), set_id INTEGER NOT NULL, equipped INTEGER NOT NULL,
    ord INTEGER NOT NULL, PRIMARY KEY (pid, set_id));
CREATE TABLE IF NOT EXISTS parts (
    pid INTEGER NOT NULL REFERENCES accounts(pid), slot INTEGER NOT NULL, type INTEGER NOT NULL,
    parts_id INTEGER NOT NULL, ord INTEGER NOT NULL, PRIMARY KEY (pid, slot, type));
CREATE TABLE IF NOT EXISTS gifts (
    gift_id INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL REFERENCES accounts(pid),
    gift_type INTEGER NOT NULL, item_type INTEGER NOT NULL, item_id INTEGER NOT NULL,
    item_amount INTEGER NOT NULL, comment TEXT NOT NULL, expiration INTEGER);
CREATE TABLE IF NOT EXISTS ranking_seasons (
    ranking_type INTEGER PRIMARY KEY, season_num INTEGER NOT NULL, start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL, state INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scores (
    ranking_type INTEGER NOT NULL, season_num INTEGER NOT NULL, pid INTEGER NOT NULL REFERENCES accounts(pid),
    score INTEGER NOT NULL, PRIMARY KEY (ranking_type, season_num, pid));
CREATE INDEX IF NOT EXISTS accounts_by_nickname ON accounts(nickname);
)sql";

using Digest = std::array<unsigned char, 32>;

// Feeds the salt first and the key second, with nothing between them. Both CreateAccount and Login
// depend on this order: changing it would make every stored hash stop matching.
Digest HashKey(const std::string& salt, const std::string& key) {
    Digest digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The chain stops at the first failing call, so a null context is never passed on to the
    // digest functions.
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                    EVP_DigestUpdate(context, key.data(), key.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    // Freed before the check below throws, so a failure leaks nothing; OpenSSL accepts null here.
    EVP_MD_CTX_free(context);
    if (!ok || length != digest.size()) throw std::runtime_error("account store: SHA-256 failed");
    return digest;
}

// Anything but 1 from RAND_bytes means failure. Throwing then keeps the zero-filled buffer from
// being used as a key or salt.
std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("account store: no random bytes");
    return bytes;
}

// The size goes along with the pointer, so a zero byte among the random bytes does not cut the
// text short.
std::string Hex(const std::string& raw) {
    return bytes::ToHex({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()}, '\0',
                        bytes::HexCase::Lower);
}

}  // namespace

/// One prepared statement, finalised with the object; binds by position from 1.
class CAccountStore::CStatement {
public:
    // The length -1 makes SQLite read the text up to its terminator. When preparing fails the
    // destructor will not run, but SQLite has then left the statement null, so there is nothing to
    // finalise.
    CStatement(sqlite3* db, const char* sql) : m_Db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_Statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("account store: ") + sqlite3_errmsg(db));
    }
    // Every statement must be gone before the connection closes, because sqlite3_close refuses
    // while one is still open. Keeping them as locals ensures that.
    ~CStatement() { sqlite3_finalize(m_Statement); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    // Returns the statement so that binds can be chained. Binding is allowed before the first step
    // or after Reset; on a statement in mid-run SQLite reports misuse and Check throws.
    CStatement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_Statement, index, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's string may
    // change or die before Step. The explicit size also keeps embedded zero bytes.
    CStatement& Bind(int index, const std::string& value) {
        Check(sqlite3_bind_text(m_Statement, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    CStatement& BindBlob(int index, const void* data, std::size_t size) {
        Check(sqlite3_bind_blob(m_Statement, index, data, static_cast<int>(size), SQLITE_TRANSIENT));
        return *this;
    }
    CStatement& BindNull(int index) {
        Check(sqlite3_bind_null(m_Statement, index));
        return *this;
    }
    /// Steps once: true while a row is there.
    bool Step() {
        // SQLITE_DONE is the normal end. Any other code, such as a broken constraint or a database
        // still busy after the timeout, becomes an exception, so false always means that no row is
        // left.
        const int rc = sqlite3_step(m_Statement);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("account store: ") + sqlite3_errmsg(m_Db));
        return false;
    }
    // Drives the statement to its end and drops any rows. Binding alone changes nothing; a write
    // takes effect only when it is stepped.
    void Run() {
        while (Step()) {
        }
    }
    /// Makes the statement ready to run again with new values.
    CStatement& Reset() {
        // The return value merely repeats the error of the previous step, which Step has already
        // thrown. Clearing the bindings turns each parameter into NULL, so a forgotten Bind cannot
        // silently reuse the previous row's value.
        sqlite3_reset(m_Statement);
        sqlite3_clear_bindings(m_Statement);
        return *this;
    }
    // Columns count from 0, while Bind counts from 1. A NULL column reads as 0, so a caller that
    // must tell the two apart asks IsNull first.
    [[nodiscard]] std::int64_t Int(int column) const { return sqlite3_column_int64(m_Statement, column); }
    [[nodiscard]] bool IsNull(int column) const {
        return sqlite3_column_type(m_Statement, column) == SQLITE_NULL;
    }
    // Reads through the blob call for TEXT and BLOB columns alike, which is why the salt, the hash
    // and nicknames can all use it. The pointer is fetched before the size, the order SQLite
    // advises. SQLite gives a null pointer for NULL and for a zero-length blob; both become an
    // empty string.
    [[nodiscard]] std::string Text(int column) const {
        const auto* text = sqlite3_column_blob(m_Statement, column);
        const int size = sqlite3_column_bytes(m_Statement, column);
        return text == nullptr ? std::string()
                               : std::string(static_cast<const char*>(text), static_cast<std::size_t>(size));
    }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("account store: ") + sqlite3_errmsg(m_Db));
    }
    sqlite3* m_Db;
    sqlite3_stmt* m_Statement = nullptr;
};

namespace {

/// Commits at Commit, rolls back otherwise.
class CTransaction {
public:
    // IMMEDIATE takes the write lock at the start rather than at the first write. A value read
    // inside the transaction, such as the highest pid, therefore cannot be outdated by another
    // connection before it is used.
    explicit CTransaction(sqlite3* db) : m_Db(db) { Exec("BEGIN IMMEDIATE"); }
    // Covers early returns and exceptions alike. The result is ignored because a destructor must
    // not throw, least of all while another exception is unwinding.
    ~CTransaction() {
        if (!m_Done) sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    void Commit() {
        // m_Done is set only once COMMIT has succeeded. If COMMIT throws, the destructor still
        // attempts the rollback, so the shared connection is not left inside a transaction.
        Exec("COMMIT");
        m_Done = true;
    }

private:
    void Exec(const char* sql) {
        if (sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("account store: ") + sqlite3_errmsg(m_Db));
    }
    sqlite3* m_Db;
    bool m_Done = false;
};

}  // namespace

CAccountStore::CAccountStore(const std::filesystem::path& path, std::int64_t firstPID)
    : m_FirstPID(firstPID) {
    // A failed open usually still yields a handle, which carries the error message and has to be
    // closed. It is null only when SQLite could not allocate it, hence the fixed text for that
    // case.
    if (sqlite3_open_v2(path.c_str(), &m_Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string error = m_Db != nullptr ? sqlite3_errmsg(m_Db) : "out of memory";
        sqlite3_close(m_Db);
        throw std::runtime_error("account store " + path.string() + ": " + error);
    }
    // Lets a statement wait up to 5000 ms for a lock held by another connection before it fails as
    // busy.
    sqlite3_busy_timeout(m_Db, 5000);
    // A constructor that throws never gets its destructor run, so the handle is closed here before
    // the exception goes on.
    try {
        Execute(Schema);
    } catch (...) {
        sqlite3_close(m_Db);
        throw;
    }
}

CAccountStore::~CAccountStore() {
    sqlite3_close(m_Db);
}

// Runs SQL text that may hold several statements, which CStatement cannot do as it prepares just
// the first. The message belongs to SQLite, so it is copied and freed before the throw.
void CAccountStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("account store: " + text);
    }
}

// Inserts a bare row with pid, salt and hash, leaves the other columns at their schema defaults,
// then lets SaveLocked fill them and write the lists. Both steps share one transaction, so no
// half-made account is ever visible. Any PID set in `initial` is overwritten.
std::pair<CAccount, std::string> CAccountStore::CreateAccount(CAccount initial) {
    std::lock_guard lock(m_Lock);
    // The hash covers this hex text, not the 16 raw bytes, so Login needs the key character for
    // character as it is returned here.
    const std::string key = Hex(RandomBytes(16));
    const std::string salt = RandomBytes(16);
    const Digest hash = HashKey(salt, key);
    CTransaction transaction(m_Db);
    // MAX over an empty table is NULL, and so is NULL + 1, so COALESCE falls back to the first
    // PID. With a first PID of 100001, an empty table gives 100001 and a highest pid of 100007
    // gives 100008. A highest pid of 50 gives 51, which std::max lifts to 100001. An aggregate
    // query returns exactly one row, so the result of Step needs no check.
    CStatement next(m_Db, "SELECT COALESCE(MAX(pid) + 1, ?1) FROM accounts");
    next.Bind(1, m_FirstPID);
    next.Step();
    initial.PID = std::max(next.Int(0), m_FirstPID);
    CStatement insert(m_Db, "INSERT INTO accounts (pid, key_salt, key_hash) VALUES (?1, ?2, ?3)");
    insert.Bind(1, initial.PID)
        .BindBlob(2, salt.data(), salt.size())
        .BindBlob(3, hash.data(), hash.size())
        .Run();
    if (!SaveLocked(initial, std::nullopt))
        throw std::runtime_error("account store: the new account was not stored");
    transaction.Commit();
    return {std::move(initial), key};
}

// An unknown pid and a wrong key both give nullopt, so the caller cannot tell which of the two was
// wrong.
std::optional<CAccount> CAccountStore::Login(std::int64_t pid, const std::string& accessKey) {
    std::lock_guard lock(m_Lock);
    CStatement select(m_Db, "SELECT key_salt, key_hash FROM accounts WHERE pid = ?1");
    select.Bind(1, pid);
    if (!select.Step()) return std::nullopt;
    const std::string salt = select.Text(0);
    const std::string stored = select.Text(1);
    const Digest hash = HashKey(salt, accessKey);
    // The sizes are compared first because CRYPTO_memcmp reads hash.size() bytes from both sides
    // and would run past a shorter stored value.
    if (stored.size() != hash.size() || CRYPTO_memcmp(stored.data(), hash.data(), hash.size()) != 0)
        return std::nullopt;
    // Calls the Locked form because m_Lock is already held; Load would try to take it again and
    // deadlock.
    return LoadLocked(pid);
}

std::optional<CAccount> CAccountStore::Load(std::int64_t pid) {
    std::lock_guard lock(m_Lock);
    return LoadLocked(pid);
}

// Fills the account from its own row, then each list with a query of its own. The caller holds
// m_Lock. An account without skills, sets or parts simply gets empty lists.
std::optional<CAccount> CAccountStore::LoadLocked(std::int64_t pid) {
    CStatement select(
        m_Db, "SELECT nickname, gold, diamond, has_character, play_count FROM accounts WHERE pid = ?1");
    select.Bind(1, pid);
    if (!select.Step()) return std::nullopt;
    CAccount account;
    account.PID = pid;
    account.Nickname = select.Text(0);
    account.Gold = select.Int(1);
    account.Diamond = select.Int(2);
    account.IsCustomizeCharacterCreated = select.Int(3) != 0;
    account.PlayCount = static_cast<std::int32_t>(select.Int(4));
    // Sorting by ord gives back the list order that SaveLocked wrote.
    CStatement skills(m_Db, "SELECT skill_id, level, equipped FROM skills WHERE pid = ?1 ORDER BY ord");
    skills.Bind(1, pid);
    while (skills.Step())
        account.Skills.push_back({static_cast<std::int32_t>(skills.Int(0)),
                                  static_cast<std::uint8_t>(skills.Int(1)), skills.Int(2) != 0});
    CStatement sets(m_Db, "SELECT set_id, equipped FROM sets WHERE pid = ?1 ORDER BY ord");
    sets.Bind(1, pid);
    while (sets.Step())
        account.Sets.push_back({static_cast<std::int32_t>(sets.Int(0)), sets.Int(1) != 0});
    // Slot sorts before ord, so parts come back grouped by slot instead of in the order saved.
    // Parts saved with slots 2, 1, 2 and ord 7, 8, 9 return as ord 8, 7, 9.
    CStatement parts(m_Db, "SELECT type, slot, parts_id FROM parts WHERE pid = ?1 ORDER BY slot, ord");
    parts.Bind(1, pid);
    while (parts.Step())
        account.Parts.push_back({static_cast<ECustomizeType>(parts.Int(0)),
                                 static_cast<ECustomizeSlot>(parts.Int(1)),
                                 static_cast<std::int32_t>(parts.Int(2))});
    return account;
}

bool CAccountStore::Save(const CAccount& account, std::optional<std::int64_t> claimedGift) {
    std::lock_guard lock(m_Lock);
    CTransaction transaction(m_Db);
    // SaveLocked may already have updated the account row when it reports false. Returning without
    // Commit makes the transaction undo that as well.
    if (!SaveLocked(account, claimedGift)) return false;
    transaction.Commit();
    return true;
}

// Must run under m_Lock and inside an open transaction, because it can return false or throw after
// some of its writes. The three lists are replaced as a whole, so an entry missing from `account`
// disappears from the store.
bool CAccountStore::SaveLocked(const CAccount& account, std::optional<std::int64_t> claimedGift) {
    CStatement update(m_Db,
                      "UPDATE accounts SET nickname = ?2, gold = ?3, diamond = ?4, has_character = ?5, "
                      "play_count = ?6 WHERE pid = ?1");
    update.Bind(1, account.PID)
        .Bind(2, account.Nickname)
        .Bind(3, account.Gold)
        .Bind(4, account.Diamond)
        .Bind(5, account.IsCustomizeCharacterCreated ? 1 : 0)
        .Bind(6, account.PlayCount)
        .Run();
    // SQLite counts the rows matched by WHERE even when the new values equal the old ones, so 0
    // means that no such account exists, not that nothing changed.
    if (sqlite3_changes(m_Db) != 1) return false;
    if (claimedGift) {
        // Matching pid as well as gift_id stops an account from claiming another's gift. A second
        // claim of the same gift deletes no row and makes the whole save fail, so its reward is
        // not stored twice.
        CStatement remove(m_Db, "DELETE FROM gifts WHERE gift_id = ?1 AND pid = ?2");
        remove.Bind(1, *claimedGift).Bind(2, account.PID).Run();
        if (sqlite3_changes(m_Db) != 1) return false;
    }
    for (const char* sql : {"DELETE FROM skills WHERE pid = ?1", "DELETE FROM sets WHERE pid = ?1",
                            "DELETE FROM parts WHERE pid = ?1"}) {
        CStatement clear(m_Db, sql);
        clear.Bind(1, account.PID).Run();
    }
    // One counter runs through all three lists: two skills take 0 and 1, three sets take 2 to 4,
    // and the first part takes 5. Only the relative order within a list matters when it is read
    // back.
    std::int64_t order = 0;
    CStatement skill(m_Db,
                     "INSERT INTO skills (pid, skill_id, level, equipped, ord) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const CSkillInfo& info : account.Skills) {
        // Reset comes before each row, since a statement that has run cannot take new values; on
        // the first pass it does nothing. A SkillID listed twice breaks the primary key, so Run
        // throws and the caller's transaction rolls back.
        skill.Reset().Bind(1, account.PID).Bind(2, info.SkillID).Bind(3, info.Level);
        skill.Bind(4, info.Equipped ? 1 : 0).Bind(5, order++).Run();
    }
    CStatement set(m_Db, "INSERT INTO sets (pid, set_id, equipped, ord) VALUES (?1, ?2, ?3, ?4)");
    for (const CCustomizeSetInfo& info : account.Sets)
        set.Reset()
            .Bind(1, account.PID)
            .Bind(2, info.SetID)
            .Bind(3, info.Equipped ? 1 : 0)
            .Bind(4, order++)
            .Run();
    // The key is account, slot and type, so a slot may hold several parts as long as their types
    // differ.
    CStatement part(m_Db, "INSERT INTO parts (pid, slot, type, parts_id, ord) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const CCustomizePartsInfo& info : account.Parts) {
        part.Reset().Bind(1, account.PID).Bind(2, static_cast<std::int64_t>(info.Slot));
        part.Bind(3, static_cast<std::int64_t>(info.Type)).Bind(4, info.PartsID).Bind(5, order++).Run();
    }
    return true;
}

// `exceptPID` leaves out the asking account, so keeping one's own nickname does not count as
// taken. One match is enough, hence LIMIT 1.
bool CAccountStore::IsNicknameTaken(const std::string& nickname, std::int64_t exceptPID) {
    std::lock_guard lock(m_Lock);
    CStatement select(m_Db, "SELECT 1 FROM accounts WHERE nickname = ?1 AND pid <> ?2 LIMIT 1");
    select.Bind(1, nickname).Bind(2, exceptPID);
    return select.Step();
}

// A single INSERT is atomic by itself, so no CTransaction is opened. A GiftID passed in is
// ignored, and an unknown pid fails on the foreign key and throws.
CGiftInfo CAccountStore::AddGift(std::int64_t pid, CGiftInfo gift) {
    std::lock_guard lock(m_Lock);
    CStatement insert(
        m_Db,
        "INSERT INTO gifts (pid, gift_type, item_type, item_id, item_amount, comment, expiration) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, pid)
        .Bind(2, static_cast<std::int64_t>(gift.GiftType))
        .Bind(3, static_cast<std::int64_t>(gift.ItemType))
        .Bind(4, gift.ItemID)
        .Bind(5, gift.ItemAmount)
        .Bind(6, gift.Comment);
    // No expiration is stored as NULL rather than 0, so Gifts can tell it from a real tick value.
    if (gift.ExpirationTime)
        insert.Bind(7, gift.ExpirationTime->Ticks);
    else
        insert.BindNull(7);
    insert.Run();
    // This is the last insert on the connection, whichever thread made it; holding m_Lock
    // guarantees that it is the one above. AUTOINCREMENT never hands out an id again, so an old
    // claim cannot hit a newer gift.
    gift.GiftID = sqlite3_last_insert_rowid(m_Db);
    return gift;
}

// Lists gifts in the order they were added, since ids only grow. Expired gifts are included, as no
// time is checked here. An account without gifts and an unknown pid both give an empty vector.
std::vector<CGiftInfo> CAccountStore::Gifts(std::int64_t pid) {
    std::lock_guard lock(m_Lock);
    CStatement select(
        m_Db,
        "SELECT gift_id, gift_type, item_type, item_id, item_amount, comment, expiration FROM gifts "
        "WHERE pid = ?1 ORDER BY gift_id");
    select.Bind(1, pid);
    std::vector<CGiftInfo> gifts;
    while (select.Step()) {
        CGiftInfo gift;
        gift.GiftID = select.Int(0);
        gift.GiftType = static_cast<EGiftType>(select.Int(1));
        gift.ItemType = static_cast<EItemType>(select.Int(2));
        gift.ItemID = static_cast<std::int32_t>(select.Int(3));
        gift.ItemAmount = static_cast<std::int32_t>(select.Int(4));
        gift.Comment = select.Text(5);
        if (!select.IsNull(6)) gift.ExpirationTime = DateTime{select.Int(6)};
        gifts.push_back(std::move(gift));
    }
    return gifts;
}

// nullopt means that no season was ever set for this type.
std::optional<CRankingSeasonInfo> CAccountStore::RankingSeason(std::uint8_t rankingType) {
    std::lock_guard lock(m_Lock);
    CStatement select(
        m_Db, "SELECT season_num, start_time, end_time, state FROM ranking_seasons WHERE ranking_type = ?1");
    select.Bind(1, rankingType);
    if (!select.Step()) return std::nullopt;
    CRankingSeasonInfo season;
    season.RankingType = static_cast<ERankingType>(rankingType);
    season.SeasonNum = static_cast<std::int32_t>(select.Int(0));
    season.StartTime = DateTime{select.Int(1)};
    season.EndTime = DateTime{select.Int(2)};
    season.State = static_cast<ERankingSeasonState>(select.Int(3));
    return season;
}

// Each ranking type has one season row, so setting season 4 overwrites season 3. The scores of
// season 3 stay, because they are keyed by their own season number.
void CAccountStore::SetRankingSeason(const CRankingSeasonInfo& season) {
    std::lock_guard lock(m_Lock);
    CStatement upsert(m_Db,
                      "INSERT INTO ranking_seasons (ranking_type, season_num, start_time, end_time, state) "
                      "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (ranking_type) DO UPDATE SET "
                      "season_num = excluded.season_num, start_time = excluded.start_time, "
                      "end_time = excluded.end_time, state = excluded.state");
    upsert.Bind(1, static_cast<std::int64_t>(season.RankingType))
        .Bind(2, season.SeasonNum)
        .Bind(3, season.StartTime.Ticks)
        .Bind(4, season.EndTime.Ticks)
        .Bind(5, static_cast<std::int64_t>(season.State))
        .Run();
}

// Adds to the stored score rather than replacing it. The first call inserts `points` as they are;
// later ones add, so 120 and then 30 make 150. In the SQL, plain score is the stored value and
// excluded.score the new one. An unknown pid fails on the foreign key and throws.
void CAccountStore::AddScore(std::uint8_t rankingType, std::int32_t seasonNum, std::int64_t pid,
                             std::int32_t points) {
    std::lock_guard lock(m_Lock);
    CStatement upsert(
        m_Db,
        "INSERT INTO scores (ranking_type, season_num, pid, score) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (ranking_type, season_num, pid) DO UPDATE SET score = score + excluded.score");
    upsert.Bind(1, rankingType).Bind(2, seasonNum).Bind(3, pid).Bind(4, points).Run();
}

// The join takes each nickname as it is now, not as it was when the points were scored. Sorting
// ties by pid keeps the ranking stable between calls. A limit of 0 gives no entries, and SQLite
// treats a negative one as no limit.
std::vector<CScoreEntry> CAccountStore::TopScores(std::uint8_t rankingType, std::int32_t seasonNum,
                                                  std::int32_t limit) {
    std::lock_guard lock(m_Lock);
    CStatement select(
        m_Db,
        "SELECT s.pid, s.score, a.nickname FROM scores s JOIN accounts a ON a.pid = s.pid "
        "WHERE s.ranking_type = ?1 AND s.season_num = ?2 ORDER BY s.score DESC, s.pid LIMIT ?3");
    select.Bind(1, rankingType).Bind(2, seasonNum).Bind(3, limit);
    std::vector<CScoreEntry> entries;
    while (select.Step())
        entries.push_back({select.Int(0), static_cast<std::int32_t>(select.Int(1)), select.Text(2)});
    return entries;
}

}  // namespace servers::game

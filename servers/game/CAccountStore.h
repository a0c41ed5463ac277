#pragma once
// The game server's accounts in an SQLite file: identity and access key, money, nickname, skills,
// outfit sets and parts, the gift box and the ranking scores with their seasons. Several server
// instances share one store; every operation is one transaction under the store's lock, so a
// request either changes all it means to or nothing.
//
// Access keys are never stored: the store keeps a random salt and the SHA-256 of salt and key, and
// compares in constant time. Every statement is prepared with bound parameters.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/protocol/ProtocolRecords.h"

struct sqlite3;

namespace servers::game {

struct CAccount {
    std::int64_t PID = 0;
    std::string Nickname;
    std::int64_t Gold = 0;
    std::int64_t Diamond = 0;
    bool IsCustomizeCharacterCreated = false;
    std::int32_t PlayCount = 0;
    std::vector<Osvek::NetworkCommon::CSkillInfo> Skills;
    std::vector<Osvek::NetworkCommon::CCustomizeSetInfo> Sets;
    std::vector<Osvek::NetworkCommon::CCustomizePartsInfo> Parts;
};

/// A ranking entry: the account, its score and its nickname.
struct CScoreEntry {
    std::int64_t PID = 0;
    std::int32_t Score = 0;
    std::string Nickname;
};

class CAccountStore {
public:
    /// Opens (or creates) the store; ":memory:" keeps it in memory. Throws std::runtime_error.
    explicit CAccountStore(const std::filesystem::path& path, std::int64_t firstPID = 100001);
    ~CAccountStore();
    CAccountStore(const CAccountStore&) = delete;
    CAccountStore& operator=(const CAccountStore&) = delete;

    /// Stores a new account (its PID is chosen here) with a fresh random access key, and returns the
    /// stored account and the key; the key is not kept.
    [[nodiscard]] std::pair<CAccount, std::string> CreateAccount(CAccount initial);
    /// The account, when `pid` names one and `accessKey` is its key.
    [[nodiscard]] std::optional<CAccount> Login(std::int64_t pid, const std::string& accessKey);
    [[nodiscard]] std::optional<CAccount> Load(std::int64_t pid);
    /// Writes the account's money, nickname, flags, skills, sets and parts; with `claimedGift`, that
    /// gift leaves the gift box in the same transaction. False when the account or the gift is gone.
    [[nodiscard]] bool Save(const CAccount& account, std::optional<std::int64_t> claimedGift = std::nullopt);
    /// Another account already has this nickname (exact comparison).
    [[nodiscard]] bool IsNicknameTaken(const std::string& nickname, std::int64_t exceptPID);

    /// Puts a gift into the account's box; returns it with its new GiftID.
    Osvek::NetworkCommon::CGiftInfo AddGift(std::int64_t pid, Osvek::NetworkCommon::CGiftInfo gift);
    [[nodiscard]] std::vector<Osvek::NetworkCommon::CGiftInfo> Gifts(std::int64_t pid);

    [[nodiscard]] std::optional<Osvek::NetworkCommon::CRankingSeasonInfo> RankingSeason(
        std::uint8_t rankingType);
    void SetRankingSeason(const Osvek::NetworkCommon::CRankingSeasonInfo& season);
    void AddScore(std::uint8_t rankingType, std::int32_t seasonNum, std::int64_t pid, std::int32_t points);
    /// The best scores of a season, highest first (ties by PID), at most `limit`.
    [[nodiscard]] std::vector<CScoreEntry> TopScores(std::uint8_t rankingType, std::int32_t seasonNum,
                                                     std::int32_t limit);

private:
    class CStatement;
    void Execute(const char* sql);
    [[nodiscard]] std::optional<CAccount> LoadLocked(std::int64_t pid);
    [[nodiscard]] bool SaveLocked(const CAccount& account, std::optional<std::int64_t> claimedGift);

    std::mutex m_Lock;
    sqlite3* m_Db = nullptr;
    std::int64_t m_FirstPID;
};

}  // namespace servers::game

/*
 * Turns a player's lobby requests, and the result of a finished match, into account changes and
 * the messages that report them. A typical request loads the account, checks it against the
 * content tables, changes that working copy, saves it and returns its replies; a refusal is an ack
 * with an error code alone. On success the notices with the new state come before the ack, except
 * at login, where the ack leads. Pay takes prices and Give hands out gifts and rewards; both touch
 * only the working copy, so their caller must save. No lock is taken here, so load, change and
 * save count on the caller holding the world's lock.
 */
#include "servers/game/CLobby.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bytes/Utf8.h"

namespace servers::game {

using namespace Osvek::NetworkCommon;
using namespace Osvek::NetworkCommon::GS2CProtocolData;
using VRAX::Engine::NetworkCommon::DateTime;

namespace {

// Sets the error code and nothing else; a caller whose ack has more to carry fills in the rest
// afterwards, as ReceiveGift does with the gift ID.
template <class Ack>
std::shared_ptr<Ack> Answer(EErrorCode code) {
    auto ack = std::make_shared<Ack>();
    ack->ErrorCode = code;
    return ack;
}

/// A notice whose one field is the full list of these records.
template <class Notice, class Record>
std::shared_ptr<Notice> ListNotice(std::vector<std::optional<Record>> Notice::*field,
                                   const std::vector<Record>& records) {
    // The field pointer picks which list of the notice to fill, so one template serves skills,
    // parts and sets. No records give a notice with an empty list, not a null pointer.
    auto notice = std::make_shared<Notice>();
    for (const Record& record : records)
        ((*notice).*field).emplace_back(record);
    return notice;
}

/// The number of characters of a UTF-8 text; -1 when it is not well-formed UTF-8.
int CountCharacters(const std::string& text) {
    return bytes::Utf8::IsWellFormed(text) ? static_cast<int>(bytes::Utf8::CountCharacters(text)) : -1;
}

}  // namespace

CLobby::CLobby(CAccountStore& store, const CGameContent& content, CRankingSeasons& seasons,
               const VRAX::Engine::NetworkCommon::INetClock& clock, CLobbySettings settings)
    : m_Store(store),
      m_Content(content),
      m_Seasons(seasons),
      m_Clock(clock),
      m_Settings(std::move(settings)) {}

// For requests that presume an existing account: a missing one throws instead of giving an error
// ack. RecordMatchResult calls Load itself because it has an answer for that case.
CAccount CLobby::Account(std::int64_t pid) {
    std::optional<CAccount> account = m_Store.Load(pid);
    if (!account) throw std::runtime_error("account " + std::to_string(pid) + " is not in the store");
    return *account;
}

std::shared_ptr<NotifySkillInfo> CLobby::SkillNotice(const CAccount& account) {
    return ListNotice(&NotifySkillInfo::SkillInfos, account.Skills);
}

// Carries the resulting balances, not the change, so it must be built after Pay or Give has
// altered the account.
std::shared_ptr<NotifyMoneyInfo> CLobby::MoneyNotice(const CAccount& account) {
    auto notice = std::make_shared<NotifyMoneyInfo>();
    notice->Gold = account.Gold;
    notice->Diamond = account.Diamond;
    return notice;
}

std::shared_ptr<NotifyCustomizePartsInfo> CLobby::PartsNotice(const CAccount& account) {
    return ListNotice(&NotifyCustomizePartsInfo::CustomizePartsInfos, account.Parts);
}

std::shared_ptr<NotifyCustomizeSetInfo> CLobby::SetNotice(const CAccount& account) {
    return ListNotice(&NotifyCustomizeSetInfo::CustomizeSetInfos, account.Sets);
}

// PID 0 creates an account, a positive PID logs in with its key, and a negative PID leaves the
// account parameter as it was passed. The caller must therefore pass it in empty for a negative
// PID to be answered with INVALID. On success the parameter hands the loaded account back to the
// caller.
CReplies CLobby::Login(const C2GSProtocolData::LoginReq& request, std::optional<CAccount>& account) {
    std::string accessKey = request.AccessKey;
    if (request.PID == 0) {
        CAccount initial;
        initial.Gold = m_Settings.StartGold;
        initial.Diamond = m_Settings.StartDiamond;
        // Each skill without a cost is granted at level 1. The emptiness test runs before the
        // push, so only the first one is equipped: with free skills 10 and 20, skill 10 starts
        // equipped and 20 does not.
        for (const CSkillRow& skill : m_Content.Skills())
            if (skill.CostType == ECost::None)
                initial.Skills.push_back({skill.ID, 1, initial.Skills.empty()});
        auto [created, key] = m_Store.CreateAccount(std::move(initial));
        // The ack must return the key the store has just made, since the request of a new player
        // has no account to match; an existing player gets back the key they sent.
        accessKey = std::move(key);
        CGiftInfo welcome;
        welcome.GiftType = EGiftType::SystemReward;
        welcome.ItemType = EItemType::Gold;
        welcome.ItemAmount = m_Settings.WelcomeGiftGold;
        welcome.Comment = "Welcome";
        // The duration in days is turned into ticks and added to the present time. Without a
        // configured duration no expiry is set here, and ReceiveGift lets a gift without one be
        // claimed at any time.
        if (const auto days = m_Content.GiftDurationDays(static_cast<std::uint8_t>(EGiftType::SystemReward)))
            welcome.ExpirationTime = DateTime{m_Clock.UtcNow().Ticks + *days * CRankingSeasons::TicksPerDay};
        (void)m_Store.AddGift(created.PID, welcome);
        // Must follow the AddGift call, which still reads the PID from the created account. The
        // gift is added before the gift list is read below, so that the first login can already
        // show it.
        account = std::move(created);
    } else if (request.PID > 0) {
        account = m_Store.Login(request.PID, request.AccessKey);
    }
    auto ack = std::make_shared<LoginAck>();
    if (!account) {
        // A wrong key and an unknown PID get the same answer.
        ack->ErrorCode = EErrorCode::INVALID;
        return {ack};
    }
    ack->ErrorCode = EErrorCode::SUCCESS;
    ack->PID = account->PID;
    ack->AccessKey = accessKey;
    ack->IsCustomizeCharacterCreated = account->IsCustomizeCharacterCreated;

    auto profile = std::make_shared<NotifyProfileInfo>();
    profile->Nickname = account->Nickname;
    CReplies replies{ack, SkillNotice(*account)};
    // The title sequence waits for the parts of an account with a character, else for its profile.
    if (account->IsCustomizeCharacterCreated) replies.push_back(PartsNotice(*account));
    replies.push_back(profile);
    replies.push_back(MoneyNotice(*account));
    replies.push_back(SetNotice(*account));
    auto gifts = std::make_shared<NotifyGiftBoxInfo>();
    for (CGiftInfo& gift : m_Store.Gifts(account->PID))
        gifts->GiftInfos.emplace_back(std::move(gift));
    replies.push_back(gifts);
    // Both rankings run their own seasons, so the client gets one notice for each of them.
    for (const ERankingType type : {ERankingType::Daily, ERankingType::RankPoint}) {
        auto season = std::make_shared<NotifyRankingSeasonInfo>();
        season->RankingSeasonInfo = m_Seasons.Current(type, m_Clock.UtcNow());
        replies.push_back(season);
    }
    return replies;
}

// Takes a price from the working copy, or leaves it untouched and returns the reason. With 100
// gold, a price of 30 leaves 70 and a price of 101 gives NOT_ENOUGH_GOLD; a price equal to the
// balance is accepted and leaves 0.
EErrorCode CLobby::Pay(CAccount& account, ECost cost, std::int32_t value) {
    // Subtracting a negative price would add money, so it is refused before any currency is looked
    // at.
    if (value < 0) return EErrorCode::INVALID;
    switch (cost) {
        case ECost::None:
            return EErrorCode::SUCCESS;
        case ECost::Gold:
            if (account.Gold < value) return EErrorCode::NOT_ENOUGH_GOLD;
            account.Gold -= value;
            return EErrorCode::SUCCESS;
        case ECost::Diamond:
            if (account.Diamond < value) return EErrorCode::NOT_ENOUGH_DIAMOND;
            account.Diamond -= value;
            return EErrorCode::SUCCESS;
    }
    // Reached when the cost is none of the listed values, which a cast from content data could
    // produce.
    return EErrorCode::INVALID;
}

// Ownership and buyability are checked before Pay. The charge and the new skill then reach the
// store in a single Save, so any earlier return leaves the stored account unchanged.
CReplies CLobby::BuySkill(std::int64_t pid, std::int32_t skillID) {
    CAccount account = Account(pid);
    const CSkillRow* skill = m_Content.FindSkill(skillID);
    if (skill == nullptr) return {Answer<BuySkillAck>(EErrorCode::NOT_FOUND_SKILL)};
    if (std::any_of(account.Skills.begin(), account.Skills.end(),
                    [&](const CSkillInfo& owned) { return owned.SkillID == skillID; }))
        return {Answer<BuySkillAck>(EErrorCode::ALREADY_HAVE_SKILL)};
    if (!skill->IsBuyable) return {Answer<BuySkillAck>(EErrorCode::INVALID)};
    if (const EErrorCode paid = Pay(account, skill->CostType, skill->CostValue); paid != EErrorCode::SUCCESS)
        return {Answer<BuySkillAck>(paid)};
    account.Skills.push_back({skillID, 1, false});
    if (!m_Store.Save(account)) return {Answer<BuySkillAck>(EErrorCode::DATABASE_ERROR)};
    return {SkillNotice(account), MoneyNotice(account), Answer<BuySkillAck>(EErrorCode::SUCCESS)};
}

// The price is that of the level being reached: raising a skill from 3 to 4 reads the row for
// level 4 in the skill's level group.
CReplies CLobby::LevelUpSkill(std::int64_t pid, std::int32_t skillID) {
    CAccount account = Account(pid);
    const CSkillRow* skill = m_Content.FindSkill(skillID);
    const auto owned = std::find_if(account.Skills.begin(), account.Skills.end(),
                                    [&](const CSkillInfo& info) { return info.SkillID == skillID; });
    if (skill == nullptr || owned == account.Skills.end())
        return {Answer<LevelUpSkillAck>(EErrorCode::NOT_FOUND_SKILL)};
    if (owned->Level >= skill->MaxLevel) return {Answer<LevelUpSkillAck>(EErrorCode::MAX_LEVEL_SKILL)};
    const std::uint8_t next = owned->Level + 1;
    const CSkillLevelRow* level = m_Content.FindSkillLevel(skill->SkillLevelGroup, next);
    // A level group may end below the skill's MaxLevel; the last level that has a row then acts as
    // the maximum.
    if (level == nullptr) return {Answer<LevelUpSkillAck>(EErrorCode::MAX_LEVEL_SKILL)};
    if (const EErrorCode paid = Pay(account, level->CostType, level->CostValue); paid != EErrorCode::SUCCESS)
        return {Answer<LevelUpSkillAck>(paid)};
    // The iterator is still valid here because Pay changes balances only and never the skill list.
    owned->Level = next;
    if (!m_Store.Save(account)) return {Answer<LevelUpSkillAck>(EErrorCode::DATABASE_ERROR)};
    return {SkillNotice(account), MoneyNotice(account), Answer<LevelUpSkillAck>(EErrorCode::SUCCESS)};
}

CReplies CLobby::EquipSkill(std::int64_t pid, std::int32_t skillID) {
    CAccount account = Account(pid);
    const auto owned = std::find_if(account.Skills.begin(), account.Skills.end(),
                                    [&](const CSkillInfo& info) { return info.SkillID == skillID; });
    if (owned == account.Skills.end()) return {Answer<EquipSkillAck>(EErrorCode::NOT_FOUND_SKILL)};
    if (owned->Equipped) return {Answer<EquipSkillAck>(EErrorCode::ALREADY_EQUIPPED_SKILL)};
    // One pass sets the flag on the chosen skill and clears it on the others, which keeps at most
    // one skill equipped.
    for (CSkillInfo& info : account.Skills)
        info.Equipped = info.SkillID == skillID;
    if (!m_Store.Save(account)) return {Answer<EquipSkillAck>(EErrorCode::DATABASE_ERROR)};
    return {SkillNotice(account), Answer<EquipSkillAck>(EErrorCode::SUCCESS)};
}

// Works once per account. The whole list is checked before the account is touched, so one bad part
// refuses the entire request.
CReplies CLobby::CreateCustomizeCharacter(std::int64_t pid, const std::vector<std::int32_t>& partsIDs) {
    CAccount account = Account(pid);
    if (account.IsCustomizeCharacterCreated || partsIDs.empty())
        return {Answer<CreateCustomizeCharacterAck>(EErrorCode::INVALID)};
    std::vector<CCustomizePartsInfo> parts;
    for (const std::int32_t id : partsIDs) {
        const auto type = m_Content.PartType(id);
        // Each type may appear once in a character. An unknown ID has no type and never counts as
        // repeated; the check after this one refuses it.
        const bool repeated = std::any_of(parts.begin(), parts.end(), [&](const CCustomizePartsInfo& part) {
            return type && part.Type == static_cast<ECustomizeType>(*type);
        });
        if (!type || repeated) return {Answer<CreateCustomizeCharacterAck>(EErrorCode::INVALID)};
        parts.push_back({static_cast<ECustomizeType>(*type), ECustomizeSlot::Character, id});
    }
    // Only the character slot is replaced. Parts worn from a customize set stay in the list,
    // behind the newly inserted character parts.
    std::erase_if(account.Parts,
                  [](const CCustomizePartsInfo& part) { return part.Slot == ECustomizeSlot::Character; });
    account.Parts.insert(account.Parts.begin(), parts.begin(), parts.end());
    account.IsCustomizeCharacterCreated = true;
    if (!m_Store.Save(account)) return {Answer<CreateCustomizeCharacterAck>(EErrorCode::DATABASE_ERROR)};
    return {PartsNotice(account), Answer<CreateCustomizeCharacterAck>(EErrorCode::SUCCESS)};
}

CReplies CLobby::BuyCustomizeSet(std::int64_t pid, std::int32_t setID) {
    CAccount account = Account(pid);
    const CCustomizeSetRow* set = m_Content.FindCustomizeSet(setID);
    if (set == nullptr) return {Answer<BuyCustomizeSetAck>(EErrorCode::NOT_FOUND_CUSTOMIZE_SET)};
    if (std::any_of(account.Sets.begin(), account.Sets.end(),
                    [&](const CCustomizeSetInfo& owned) { return owned.SetID == setID; }))
        return {Answer<BuyCustomizeSetAck>(EErrorCode::ALREADY_HAVE_CUSTOMIZE_SET)};
    if (const EErrorCode paid = Pay(account, set->CostType, set->CostValue); paid != EErrorCode::SUCCESS)
        return {Answer<BuyCustomizeSetAck>(paid)};
    // A bought set starts unequipped, so the parts do not change and no parts notice is needed;
    // EquipCustomizeSet puts it on.
    account.Sets.push_back({setID, false});
    if (!m_Store.Save(account)) return {Answer<BuyCustomizeSetAck>(EErrorCode::DATABASE_ERROR)};
    return {SetNotice(account), MoneyNotice(account), Answer<BuyCustomizeSetAck>(EErrorCode::SUCCESS)};
}

CReplies CLobby::EquipCustomizeSet(std::int64_t pid, bool isEquip, std::int32_t setID) {
    CAccount account = Account(pid);
    const CCustomizeSetRow* row = m_Content.FindCustomizeSet(setID);
    const auto owned = std::find_if(account.Sets.begin(), account.Sets.end(),
                                    [&](const CCustomizeSetInfo& info) { return info.SetID == setID; });
    if (row == nullptr || owned == account.Sets.end())
        return {Answer<EquipCustomizeSetAck>(EErrorCode::NOT_FOUND_CUSTOMIZE_SET)};
    // Covers both directions: equipping a set that is on and taking off a set that is off are
    // refused alike.
    if (owned->Equipped == isEquip)
        return {Answer<EquipCustomizeSetAck>(EErrorCode::ALREADY_EQUIP_OR_UNEQUIP_CUSTOMIZE_SET)};
    // Equipping one set takes off the others. With isEquip false the flag becomes false for every
    // set, which matches the set slot being emptied below.
    for (CCustomizeSetInfo& info : account.Sets)
        info.Equipped = isEquip && info.SetID == setID;

    // The set slot holds the parts of the equipped set; a type that leaves it goes out with part 0,
    // which is how the client clears a type.
    std::vector<CCustomizePartsInfo> cleared;
    // Every type now in the set slot is first noted as cleared, before the parts are erased; types
    // the new set also covers are struck off again below. If the old set has types 1 and 2 and the
    // new one 2 and 3, the account ends with parts for 2 and 3, and only type 1 goes out with part
    // 0.
    for (const CCustomizePartsInfo& part : account.Parts)
        if (part.Slot == ECustomizeSlot::Set) cleared.push_back({part.Type, ECustomizeSlot::Set, 0});
    std::erase_if(account.Parts,
                  [](const CCustomizePartsInfo& part) { return part.Slot == ECustomizeSlot::Set; });
    if (isEquip) {
        for (const std::int32_t id : m_Content.PartsOfGroup(row->CustomizePartsGroupID)) {
            const auto type = m_Content.PartType(id);
            if (!type) continue;
            const auto kind = static_cast<ECustomizeType>(*type);
            std::erase_if(cleared, [kind](const CCustomizePartsInfo& part) { return part.Type == kind; });
            // Keeps one part per type in the set slot: if the group lists two parts of the same
            // type, the later one replaces the earlier.
            std::erase_if(account.Parts, [kind](const CCustomizePartsInfo& part) {
                return part.Slot == ECustomizeSlot::Set && part.Type == kind;
            });
            account.Parts.push_back({kind, ECustomizeSlot::Set, id});
        }
    }
    if (!m_Store.Save(account)) return {Answer<EquipCustomizeSetAck>(EErrorCode::DATABASE_ERROR)};
    auto parts = PartsNotice(account);
    // The cleared entries are added to the notice after the save and never to the account, so part
    // 0 is not stored.
    for (const CCustomizePartsInfo& part : cleared)
        parts->CustomizePartsInfos.emplace_back(part);
    return {SetNotice(account), parts, Answer<EquipCustomizeSetAck>(EErrorCode::SUCCESS)};
}

CReplies CLobby::ChangeNickname(std::int64_t pid, const std::string& nickname) {
    CAccount account = Account(pid);
    const int length = CountCharacters(nickname);
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would read as -61 and count as a
    // control character, refusing accented and non-Latin names.
    const bool control = std::any_of(nickname.begin(), nickname.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    // Both limits are inclusive and count characters, not bytes. Malformed UTF-8 has length -1 and
    // so falls below the default minimum of 2.
    if (length < m_Content.ConfigInt("NicknameMinCount", 2) ||
        length > m_Content.ConfigInt("NicknameMaxCount", 12) || control)
        return {Answer<ChangeNicknameAck>(EErrorCode::INVALID)};
    if (m_Store.IsNicknameTaken(nickname, pid))
        return {Answer<ChangeNicknameAck>(EErrorCode::ALREADY_EXISTS_NICKNAME)};
    account.Nickname = nickname;
    if (!m_Store.Save(account)) return {Answer<ChangeNicknameAck>(EErrorCode::DATABASE_ERROR)};
    auto profile = std::make_shared<NotifyProfileInfo>();
    profile->Nickname = nickname;
    return {profile, Answer<ChangeNicknameAck>(EErrorCode::SUCCESS)};
}

// Applies one item to the working copy and appends a notice of the new state; the caller must
// save, and must drop the notices if that fails. Money uses only the amount, skills and sets only
// the ID. A skill or set that is unknown or already owned changes nothing and adds no notice.
void CLobby::Give(CAccount& account, EItemType type, std::int32_t id, std::int32_t amount,
                  CReplies& notices) const {
    switch (type) {
        case EItemType::Gold:
            account.Gold += amount;
            notices.push_back(MoneyNotice(account));
            break;
        case EItemType::Diamond:
            account.Diamond += amount;
            notices.push_back(MoneyNotice(account));
            break;
        case EItemType::Skill:
            if (m_Content.FindSkill(id) != nullptr &&
                std::none_of(account.Skills.begin(), account.Skills.end(),
                             [id](const CSkillInfo& skill) { return skill.SkillID == id; })) {
                account.Skills.push_back({id, 1, false});
                notices.push_back(SkillNotice(account));
            }
            break;
        case EItemType::CustomizeSet:
            if (m_Content.FindCustomizeSet(id) != nullptr &&
                std::none_of(account.Sets.begin(), account.Sets.end(),
                             [id](const CCustomizeSetInfo& set) { return set.SetID == id; })) {
                account.Sets.push_back({id, false});
                notices.push_back(SetNotice(account));
            }
            break;
        case EItemType::None:
            break;
    }
}

CReplies CLobby::ReceiveGift(std::int64_t pid, std::int64_t giftID) {
    // Every reply of this request, refusals included, names the gift it is about.
    auto answer = [giftID](EErrorCode code) {
        auto ack = Answer<ReceiveGiftAck>(code);
        ack->GiftID = giftID;
        return ack;
    };
    CAccount account = Account(pid);
    const std::vector<CGiftInfo> gifts = m_Store.Gifts(pid);
    const auto gift = std::find_if(gifts.begin(), gifts.end(),
                                   [&](const CGiftInfo& info) { return info.GiftID == giftID; });
    if (gift == gifts.end()) return {answer(EErrorCode::INVALID)};
    // The expiry moment itself is already too late: a gift expiring at tick 1000 can be claimed at
    // 999 but not at 1000. A gift without an expiry skips the test.
    if (gift->ExpirationTime && *gift->ExpirationTime <= m_Clock.UtcNow())
        return {answer(EErrorCode::EXPIRED_GIFT)};
    CReplies replies;
    Give(account, gift->ItemType, gift->ItemID, gift->ItemAmount, replies);
    // Save is told which gift the account change belongs to. If it fails, the notices gathered by
    // Give are discarded, so the client is not shown a balance that was not saved.
    if (!m_Store.Save(account, giftID)) return {answer(EErrorCode::INVALID)};
    replies.push_back(answer(EErrorCode::SUCCESS));
    return replies;
}

CReplies CLobby::SearchRanking(ERankingType type) {
    auto ack = std::make_shared<SearchRankingAck>();
    ack->RankingType = type;
    if (type != ERankingType::Daily && type != ERankingType::RankPoint) {
        ack->ErrorCode = EErrorCode::INVALID;
        return {ack};
    }
    const CRankingSeasonInfo season = m_Seasons.Current(type, m_Clock.UtcNow());
    // The two rankings have separate sizes, 100 and 50 by default. The query below asks for at
    // least one row, even when the configured size is zero or negative.
    const std::int32_t limit = type == ERankingType::Daily ? m_Content.ConfigInt("DailyRankingSize", 100)
                                                           : m_Content.ConfigInt("RankingPageSize", 50);
    const std::vector<CScoreEntry> entries =
        m_Store.TopScores(static_cast<std::uint8_t>(type), season.SeasonNum, std::max(limit, 1));
    // Rank is the position in the order the store returned, counted from 1. Two entries with equal
    // scores still get different ranks, such as 1 and 2.
    std::int32_t rank = 0;
    for (const CScoreEntry& entry : entries)
        ack->RankingSeasonRecordInfos.emplace_back(
            CRankingSeasonRecordInfo{entry.PID, entry.Score, ++rank, entry.Nickname, m_Settings.CountryCode});
    ack->ErrorCode = entries.empty() ? EErrorCode::RANKING_NO_SEARCH_RESULTS : EErrorCode::SUCCESS;
    return {ack};
}

CReplies CLobby::RecordMatchResult(std::int64_t pid, std::int32_t rewardID, std::uint8_t rank) {
    auto end = std::make_shared<NotifyEndGame>();
    end->Rank = rank;
    // An empty item is set up front, so the notice has a reward field even when the account is
    // missing or no reward row fits the rank.
    end->RewardInfo = CItemInfo{};
    CReplies replies;
    std::optional<CAccount> account = m_Store.Load(pid);
    if (!account) return {end};
    for (const CRewardRow& reward : m_Content.Rewards(rewardID)) {
        // Rank ranges include both ends, and the first fitting row wins because of the break. With
        // rows for ranks 1 to 1 and 2 to 3, rank 2 skips the first and takes the second.
        if (rank < reward.StartRank || rank > reward.EndRank) continue;
        end->RewardInfo =
            CItemInfo{static_cast<EItemType>(reward.ItemType), reward.ItemID, reward.ItemAmount};
        end->RankPoint = reward.PointAmount;
        Give(*account, static_cast<EItemType>(reward.ItemType), reward.ItemID, reward.ItemAmount, replies);
        break;
    }
    // The match counts as played whether or not a reward row was found, so the account is saved in
    // both cases.
    ++account->PlayCount;
    // Scores are added only after this save, so a failure here leaves the rankings untouched and
    // drops the notices from Give.
    if (!m_Store.Save(*account)) return {end};
    if (end->RankPoint > 0) {
        // The same points go to both rankings, each under the number of its own current season.
        for (const ERankingType type : {ERankingType::Daily, ERankingType::RankPoint}) {
            const CRankingSeasonInfo season = m_Seasons.Current(type, m_Clock.UtcNow());
            m_Store.AddScore(static_cast<std::uint8_t>(type), season.SeasonNum, pid, end->RankPoint);
        }
    }
    replies.push_back(end);
    return replies;
}

}  // namespace servers::game

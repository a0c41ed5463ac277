/*
 * Gives presentation code one set of accessors for match participants whose network records differ
 * in type. The base class answers each call with an empty default, and the derived classes hold an
 * optional copy of their record and override what that record can supply. Callers obtain an
 * instance from the GetNewPlayerInfo overload for their record type and then work through the base
 * pointer. IsValid tells whether a record is present; without one, the inline overrides fall back
 * to fixed values instead of failing.
 */
#pragma once
// One participant of the match as the presentation sees it: a user, a bot or a monster of the ready
// notice, with uniform access to the record and its in-game items turned into reference rows.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/content/CReferenceManager.h"
#include "client/content/CommonDefine.h"
#include "net/protocol/ProtocolEnums.h"
#include "net/protocol/ProtocolRecords.h"

namespace client {

using IngameItemRow = VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefIngameItem>;

class ClientPlayerInfo {
public:
    // Also the length of arrIngameItemID, so a valid slot index runs from 0 to 5.
    // GetIngameItemTypeIndex maps type 1 to slot 0 and type 6 to slot 5; type 0 gives -1, so check
    // the range before indexing.
    static constexpr int kItemSlotCount = 6;

    // Virtual because the factories hand out derived objects through a unique_ptr to this base.
    virtual ~ClientPlayerInfo() = default;

    [[nodiscard]] virtual std::int64_t PID() const { return m_pid; }
    [[nodiscard]] virtual std::uint8_t StartRoomID() const { return m_startRoomId; }
    [[nodiscard]] virtual std::string NickName() const { return m_nickName; }
    // Returns a reference, so the optional must be a stored member and the caller must not keep
    // the reference beyond this object.
    [[nodiscard]] virtual const std::optional<Osvek::NetworkCommon::CInGameSkillInfo>& SkillInfo() const {
        return m_skillInfo;
    }
    [[nodiscard]] virtual std::int32_t SkillLevel() const { return m_skillLevel; }
    [[nodiscard]] virtual Osvek::NetworkCommon::EPlayerType PlayerType() const { return m_playerType; }
    // Does nothing here, so a kind without equipment slots can be given an item without a type
    // check by the caller.
    virtual void SetIngameItem(std::int32_t /*id*/) {}
    [[nodiscard]] virtual const Osvek::NetworkCommon::CInGameItemInfo* GetEquipIngameItemInfo(
        CommonDefine::IngameItemType /*type*/) const {
        return nullptr;
    }
    [[nodiscard]] virtual const std::vector<std::optional<Osvek::NetworkCommon::CInGameItemInfo>>*
    GetPlayerItemInfo() const {
        return nullptr;
    }
    // The null converts to an empty row reference; test the result before reading the row.
    [[nodiscard]] virtual IngameItemRow GetIngameItemRef(std::int32_t /*itemType*/) const { return nullptr; }
    [[nodiscard]] virtual IngameItemRow GetInGameItemByID(std::int32_t /*ItemID*/) const { return nullptr; }
    [[nodiscard]] virtual bool IsValid() const { return false; }

    // The caller owns the result. The record's static type picks the overload, and with it the
    // derived class.
    static std::unique_ptr<ClientPlayerInfo> GetNewPlayerInfo(const Osvek::NetworkCommon::CPlayerInfo& info);
    static std::unique_ptr<ClientPlayerInfo> GetNewPlayerInfo(
        const Osvek::NetworkCommon::CAIPlayerInfo& info);
    static std::unique_ptr<ClientPlayerInfo> GetNewPlayerInfo(
        const Osvek::NetworkCommon::CAIMonsterInfo& info);
    // The slot of an in-game item type.
    [[nodiscard]] static constexpr int GetIngameItemTypeIndex(int type) noexcept { return type - 1; }

private:
    // Never assigned: the base answers with these defaults.
    std::int64_t m_pid = 0;
    // Differs from the derived classes, which answer room 1 while they hold no record.
    std::uint8_t m_startRoomId = 0;
    std::string m_nickName;
    std::optional<Osvek::NetworkCommon::CInGameSkillInfo> m_skillInfo;
    std::int32_t m_skillLevel = 0;
    Osvek::NetworkCommon::EPlayerType m_playerType = Osvek::NetworkCommon::EPlayerType::None;
};

// The user and AI kinds share their behaviour over the record type.
template <class Record>
class ClientPlayerInfoOf : public ClientPlayerInfo {
public:
    // While this is empty, PID is 0, the room is 1, the player type is None and the item list is
    // null.
    std::optional<Record> Info;
    // Holds references to table rows, not numeric ids; the entries start out empty.
    std::array<IngameItemRow, kItemSlotCount> arrIngameItemID{};
    std::vector<std::int32_t> arrCustomizePartsID;

    void SetInfo(const Record& record);

    [[nodiscard]] std::int64_t PID() const override { return Info ? Info->PID : 0; }
    [[nodiscard]] std::uint8_t StartRoomID() const override { return Info ? Info->RoomIndex : 1; }
    [[nodiscard]] std::string NickName() const override;
    [[nodiscard]] const std::optional<Osvek::NetworkCommon::CInGameSkillInfo>& SkillInfo() const override;
    [[nodiscard]] std::int32_t SkillLevel() const override;
    [[nodiscard]] Osvek::NetworkCommon::EPlayerType PlayerType() const override {
        return Info ? Info->Type : Osvek::NetworkCommon::EPlayerType::None;
    }
    void SetIngameItem(std::int32_t id) override;
    [[nodiscard]] const Osvek::NetworkCommon::CInGameItemInfo* GetEquipIngameItemInfo(
        CommonDefine::IngameItemType type) const override;
    [[nodiscard]] const std::vector<std::optional<Osvek::NetworkCommon::CInGameItemInfo>>* GetPlayerItemInfo()
        const override {
        // Points into Info, so the pointer must not be kept once Info is reset or this object is
        // destroyed. Entries of the list are optional themselves and need their own test.
        return Info ? &Info->InGameItemInfos : nullptr;
    }
    [[nodiscard]] IngameItemRow GetIngameItemRef(std::int32_t itemType) const override;
    [[nodiscard]] IngameItemRow GetInGameItemByID(std::int32_t ItemID) const override;
    [[nodiscard]] bool IsValid() const override { return Info.has_value(); }
};

using ClientUserPlayerInfo = ClientPlayerInfoOf<Osvek::NetworkCommon::CPlayerInfo>;
using ClientAIPlayerInfo = ClientPlayerInfoOf<Osvek::NetworkCommon::CAIPlayerInfo>;

// Overrides neither the skill accessors nor the equipment ones, so a monster reports no skill,
// level 0 and no equipped item, and SetIngameItem has no effect on it.
class ClientMonsterPlayerInfo final : public ClientPlayerInfo {
public:
    std::optional<Osvek::NetworkCommon::CAIMonsterInfo> Info;

    // Stores a copy, so later changes to the caller's record do not show here.
    void SetInfo(const Osvek::NetworkCommon::CAIMonsterInfo& record) { Info = record; }

    [[nodiscard]] std::int64_t PID() const override { return Info ? Info->PID : 0; }
    [[nodiscard]] std::uint8_t StartRoomID() const override { return Info ? Info->RoomIndex : 1; }
    [[nodiscard]] std::string NickName() const override;
    [[nodiscard]] Osvek::NetworkCommon::EPlayerType PlayerType() const override {
        return Info ? Info->Type : Osvek::NetworkCommon::EPlayerType::None;
    }
    [[nodiscard]] const std::vector<std::optional<Osvek::NetworkCommon::CInGameItemInfo>>* GetPlayerItemInfo()
        const override {
        // For a monster the item list is its drop list, not items it wears. The pointer has the
        // same lifetime limits as Info.
        return Info ? &Info->DropItemInfos : nullptr;
    }
    [[nodiscard]] bool IsValid() const override { return Info.has_value(); }
};

}  // namespace client

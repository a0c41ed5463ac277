/*
 * Prepares values that client code shares and converts raw numbers and texts into forms it can
 * use. Initialize resolves engine layer names into layer numbers and bit masks and reads the
 * stored nickname setting, while LoadData takes the nickname limits from the common config. The
 * remaining functions translate action numbers, grades, leave reasons, device locales and table
 * cells, with a fallback for input they do not know. Compile-time checks hold the slot and action
 * numbers of the separate layers together.
 */
#include "client/content/CommonDefine.h"

#include "client/content/DataManager.h"
#include "client/content/TableText.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/ClientSeams.h"
#include "platform/engine/Layers.h"
#include "simulation/Enums.h"

namespace client {

namespace {

// The simulation, the game protocol and the client layers each keep their own enumeration of an
// item's equipment slot and of a player action (their names differ, and a lower layer cannot see
// a higher one); values cross between them by number, so the numbers must agree.
template <class A, class B>
constexpr bool SameNumber(A a, B b) {
    // Unrelated enumerations cannot be compared directly, so both sides are widened to one integer
    // type first.
    return static_cast<long long>(a) == static_cast<long long>(b);
}

using ItemSlot = CommonDefine::IngameItemType;
using SimItem = sim::QInGameItemType;
using WireItem = Osvek::NetworkCommon::EInGameItemType;
// Renumbering a slot in just one of the three enumerations stops the build here. The pairs go by
// number, not by name: RHand, for instance, has to equal the protocol's Sword.
static_assert(SameNumber(ItemSlot::None, SimItem::None) && SameNumber(ItemSlot::None, WireItem::None));
static_assert(SameNumber(ItemSlot::RHand, SimItem::RHand) && SameNumber(ItemSlot::RHand, WireItem::Sword));
static_assert(SameNumber(ItemSlot::LHand, SimItem::LHand) && SameNumber(ItemSlot::LHand, WireItem::Shield));
static_assert(SameNumber(ItemSlot::Head, SimItem::Head) && SameNumber(ItemSlot::Head, WireItem::Helmet));
static_assert(SameNumber(ItemSlot::Back, SimItem::Back) && SameNumber(ItemSlot::Back, WireItem::Cloak));
static_assert(SameNumber(ItemSlot::Feet, SimItem::Feet) && SameNumber(ItemSlot::Feet, WireItem::Shoes));
// Checking Max as well catches ranges that end at different numbers although the slots above still
// agree.
static_assert(SameNumber(ItemSlot::Max, SimItem::Max) && SameNumber(ItemSlot::Max, WireItem::Max));

using SimAction = sim::QActionType;
using WireAction = Osvek::NetworkCommon::EActionType;
using PopupAction = client::EActionType;
// Three action enumerations are compared here, and the simulation's GetItem corresponds to
// GainItem in the other two.
static_assert(SameNumber(SimAction::None, WireAction::None) &&
              SameNumber(SimAction::None, PopupAction::None));
static_assert(SameNumber(SimAction::Died, WireAction::Died) &&
              SameNumber(SimAction::Died, PopupAction::Died));
static_assert(SameNumber(SimAction::GetItem, WireAction::GainItem) &&
              SameNumber(SimAction::GetItem, PopupAction::GainItem));
static_assert(SameNumber(SimAction::MoveRoom, WireAction::MoveRoom) &&
              SameNumber(SimAction::MoveRoom, PopupAction::MoveRoom));
static_assert(SameNumber(SimAction::EndGame, WireAction::EndGame) &&
              SameNumber(SimAction::EndGame, PopupAction::EndGame));

// The setter and the reader share this one function object through the reference. It is built on
// the first call, and an empty one means that no source has been set.
std::function<std::pair<std::string, std::string>()>& LocaleSource() {
    static std::function<std::pair<std::string, std::string>()> source;
    return source;
}

}  // namespace

void CommonDefine::Initialize() {
    OutRangeLayer = engine::Layers::NameToLayer(Layer_OutRange);
    ObstacleLayer = engine::Layers::NameToLayer(Layer_Obstacle);
    // Starts from all bits and clears the player and ball ones, so a layer added later counts as
    // ground without a change here. If those two were layers 8 and 9, every bit but 8 and 9 would
    // be set.
    GroundLayerMask =
        ~engine::Layers::GetMask({Layer_Player, Layer_Ball}) | engine::Layers::GetMask({Layer_Default});
    FloorLayerMask = engine::Layers::GetMask({Layer_Floor});
    const int wall = engine::Layers::NameToLayer(Layer_Wall);
    // A negative layer number must not reach the shift, where it would be undefined behaviour, so
    // it yields an empty mask. Layer 9 would give 512; the unsigned 1 also allows for layer 31.
    WallLayerMask = wall >= 0 ? static_cast<std::int32_t>(1u << wall) : 0;
    // Counts as active until a choice has been stored.
    PlayerNickActive = Utility::TryGetInt(playerprefs_PlayerNickActive, 1);
}

void CommonDefine::LoadData() {
    const std::int32_t maxCount = DataManager::Instance().GetCommonConfig<std::int32_t>("NicknameMaxCount");
    // Zero or a negative value keeps the limit already held. The two limits are tested separately,
    // so one can change without the other.
    if (maxCount > 0) NicknameMaxCount = maxCount;
    const std::int32_t minCount = DataManager::Instance().GetCommonConfig<std::int32_t>("NicknameMinCount");
    if (minCount > 0) NicknameMinCount = minCount;
}

void CommonDefine::SetPlayerNickActive(bool active) {
    PlayerNickActive = active ? 1 : 0;
    // Written under the key that Initialize reads, so the choice is found again there.
    Utility::TrySetInt(playerprefs_PlayerNickActive, PlayerNickActive);
}

// Setting an empty function brings back the English default of ConvertToLanguageCode.
void CommonDefine::SetDeviceLocaleSource(std::function<std::pair<std::string, std::string>()> source) {
    LocaleSource() = std::move(source);
}

// The answer depends on the locale source alone, not on the argument. The region matters just for
// Brazilian Portuguese: pt with BR gives pt-BR, while pt with PT gives pt.
std::string CommonDefine::ConvertToLanguageCode(std::int32_t /*i32SystemLanguage*/) {
    const auto [language, region] =
        LocaleSource() ? LocaleSource()() : std::pair<std::string, std::string>("en", "");
    if (language == "pt" && region == "BR") return "pt-BR";
    return language;
}

// Numbers outside 1 to 3 become None, so an unknown value never reaches callers as an enumerator
// without a name.
Osvek::NetworkCommon::EActionType CommonDefine::GetActionType(std::int32_t actionType) noexcept {
    using Osvek::NetworkCommon::EActionType;
    switch (actionType) {
        case 1:
            return EActionType::Died;
        case 2:
            return EActionType::GainItem;
        case 3:
            return EActionType::MoveRoom;
        default:
            return EActionType::None;
    }
}

// The argument's type picks the overload: a byte comes here and stays a number, with 2 giving 2
// and 4 giving 0, while a 32-bit integer gets the enumerator above.
std::int32_t CommonDefine::GetActionType(std::uint8_t actionType) noexcept {
    return actionType >= 1 && actionType <= 3 ? actionType : 0;
}

engine::Color CommonDefine::GetGradeColor(std::uint8_t grade) noexcept {
    // The bound is the colour table's own size, so a grade past its end gives white instead of
    // reading outside it.
    return grade < GradeColor.size() ? GradeColor[grade] : engine::Color::White();
}

std::string CommonDefine::GetRoomErrorMsg(std::uint8_t reason) {
    using Osvek::NetworkCommon::ELeaveRoomReason;
    using Info = VRAX::Engine::NetworkCommon::EnumInfo<ELeaveRoomReason>;
    // Stays empty for a reason without a text of its own; the message then consists of the line
    // break and the technical line alone.
    std::string_view term;
    switch (static_cast<ELeaveRoomReason>(reason)) {
        case ELeaveRoomReason::SessionLogout:
            term = "RoomError_SessionLogout";
            break;
        case ELeaveRoomReason::AbnormalClose:
            term = "RoomError_AbnormalClose";
            break;
        case ELeaveRoomReason::TimeOut:
            term = "RoomError_TimeOut";
            break;
        case ELeaveRoomReason::ServerReject:
            term = "RoomError_ServerReject";
            break;
        case ELeaveRoomReason::ClientCloseFromQuantumError:
            term = "RoomError_QuantumError";
            break;
        case ELeaveRoomReason::ReadyTimeExpired:
            term = "RoomError_ReadyTimeExpired";
            break;
        default:
            break;
    }
    // The number stands in when no member has this value, so an unknown reason 200 would end in
    // ELeaveRoomReason.200.
    std::string name = std::to_string(reason);
    for (const auto& member : Info::Members)
        if (static_cast<std::uint8_t>(member.Value) == reason) name = std::string(member.Name);
    std::string text = term.empty() ? std::string() : LocalizeUtility::Localize(term);
    return text + "\nError>> ELeaveRoomReason." + name;
}

// True as soon as one comma-separated piece parses to 1. Pieces are compared as whole numbers, so
// "0,1" passes and "11" does not; empty or unreadable pieces are skipped, and an empty text gives
// false.
bool CommonDefine::IsValidOsType(std::string_view osType) {
    for (const std::string_view piece : VRAX::ReferenceTable::SplitText(osType, ",")) {
        std::int32_t value = 0;
        if (!piece.empty() &&
            VRAX::ReferenceTable::ParseInt32(piece, value) == VRAX::ReferenceTable::ECellError::None &&
            value == 1)
            return true;
    }
    return false;
}

bool CommonDefine::IsNullString(const std::optional<std::string>& data) noexcept {
    // Absence has to be tested first, since the later tests dereference the optional. A lone dash
    // counts as no value, but a single space does not.
    return !data || data->empty() || *data == "-";
}

}  // namespace client

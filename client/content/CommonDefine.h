#pragma once
// Constants the client's parts share: tags, layers and their masks, resource folders, settings keys,
// player and nickname limits, grade colours, the small enums of the flow, views and screens, and some
// conversions. (The simulation
// has its own class of this name with the match rules.)

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/Color.h"

namespace client {

class CommonDefine {
public:
    CommonDefine() = delete;

    static constexpr int applicationFrameLate = 60;
    static constexpr int HeadlessFrameLate = 30;
    static constexpr float ToolTipTime = 1.0f;

    static constexpr std::string_view Tag_Untagged = "Untagged";
    static constexpr std::string_view Tag_OutRange = "OutRange";
    static constexpr std::string_view Tag_StartPoint = "StartPoint";
    static constexpr std::string_view Tag_ResetStartPoint = "ResetStartPoint";
    static constexpr std::string_view Tag_EndPoint = "EndPoint";
    static constexpr std::string_view Layer_Camera = "Camera";
    static constexpr std::string_view Layer_OutRange = "OutRange";
    static constexpr std::string_view Layer_Obstacle = "Obstacle";
    static constexpr std::string_view Layer_Player = "Player";
    static constexpr std::string_view Layer_Default = "Default";
    static constexpr std::string_view Layer_Ball = "Ball";
    static constexpr std::string_view Layer_PlayeWithPostRender = "TargetPlayer";
    static constexpr std::string_view Layer_Wall = "Wall";
    static constexpr std::string_view Layer_Floor = "Floor";

    static constexpr std::string_view playerprefs_PlayerNickActive = "playerprefs_PlayerNickActive";
    static constexpr std::string_view playerprefs_SelectedHistory = "playerprefs_SelectedHistory";
    static constexpr std::string_view playerprefs_TutorialStep = "playerprefs_TutorialStep";
    static constexpr std::string_view playerprefs_DailyRankJoin = "playerprefs_DailyRankJoin";
    static constexpr std::string_view playerprefs_ShortTermRankJoin = "playerprefs_ShortTermRankJoin";
    static constexpr std::string_view playerprefs_NotiOpenTime = "playerprefs_NotiOpenTime";

    static constexpr std::string_view DefaultIcon = "DefaultObject/UI/DefaultIcon";
    static constexpr std::string_view DefaultProfilePath = "DefaultObject/UI/DefaultProfile";
    static constexpr std::string_view DefaultFlagPath = "DefaultObject/UI/DefaultFlag";
    static constexpr std::string_view HeadIcon = "Icon";
    static constexpr std::string_view SmallIcon = "Small";
    static constexpr std::string_view RewardPath = "UI/RewardIcon";
    static constexpr std::string_view ItemIconPath = "UI/ItemIcon";
    static constexpr std::string_view UITexturePath = "UI/Textures";
    static constexpr std::string_view UIProfilePath = "UI/Profile";
    static constexpr std::string_view StageIconPath = "UI/Textures/Stage";
    static constexpr std::string_view SkillIconPath = "UI/SkillIcon";
    static constexpr std::string_view MinimapIconPath = "UI/MinimapIcon";
    static constexpr std::string_view CustomizeIconPath = "UI/Customize";
    static constexpr std::string_view CharacterPath = "Character";
    static constexpr std::string_view MonsterPath = "Monster";
    static constexpr std::string_view MapDecalPath = "Decal";
    static constexpr std::string_view CostumeEffectPath = "Effect";
    static constexpr std::string_view SkillEffectPath = "SkillEffect";
    static constexpr std::string_view CostumeDefaultPath = "Costume";
    static constexpr std::string_view CostumeMaterialPath = "Costume/Material";
    static constexpr std::string_view IngameItemPath = "Costume/Items";
    static constexpr std::string_view DropIngameItemSwordPath = "Costume/DropItem/DropItem_Sword";
    static constexpr std::string_view DropIngameItemShieldPath = "Costume/DropItem/DropItem_Shield";

    static inline std::int32_t OutRangeLayer = 0;
    static inline std::int32_t ObstacleLayer = 0;
    static inline std::int32_t GroundLayerMask = -1;
    static inline std::int32_t FloorLayerMask = -1;
    static inline std::int32_t WallLayerMask = 0;
    static inline std::int32_t GameStartCountSec = 1;
    static inline std::uint8_t GamePlayerMax = 16;
    static inline float AttackCoolTime = 1.0f;
    static inline std::int32_t PlayerNickActive = 1;
    static inline std::int32_t NicknameMaxCount = 10;
    static inline std::int32_t NicknameMinCount = 2;
    static inline float UIErrorPopupZValue = -500.0f;
    static inline const std::array<engine::Color, 5> GradeColor = {
        engine::Color(151 / 255.0f, 158 / 255.0f, 255 / 255.0f, 1),
        engine::Color(206 / 255.0f, 209 / 255.0f, 254 / 255.0f, 1),
        engine::Color(71 / 255.0f, 200 / 255.0f, 254 / 255.0f, 1),
        engine::Color(229 / 255.0f, 105 / 255.0f, 255 / 255.0f, 1),
        engine::Color(255 / 255.0f, 217 / 255.0f, 85 / 255.0f, 1)};

    enum class RoomRenderTypes : std::int32_t { None = 0, NineRoom = 1, OneRoom = 2 };
    enum class WallRenderTypes : std::int32_t { None = 0, Visible = 1, Alpha = 2 };
    enum class SoundTypes : std::int32_t {
        None = -1,
        Die = 0,
        DieInGameFailed = 1,
        FirstComeSuccess = 2,
        TeleportIn = 3,
        TeleportOut = 4,
        MonsterDie = 5,
        PlayerInteraction = 6,
        PlayerItemBoxOpen = 7,
        RagingDeflectSwing = 8,
        DecellballSwing = 9,
        RestricedAreaDamage = 10,
        Max = 11
    };
    enum class UISoundType : std::int32_t {
        None = -1,
        EffectMoveCurrency = 0,
        GetReward = 1,
        UI_OK = 2,
        InGameWarning = 3,
        Ingame_Winner = 4,
        Ingame_Failed = 5,
        Ingame_RoundOver = 6,
        Outgame_SkillLevelup = 7,
        Outgame_Result_1st = 8,
        Outgame_Result_2nd = 9,
        Outgame_Result_Other = 10,
        Ingame_Start = 11,
        Max = 12
    };
    enum class RoomStates : std::int32_t { None = 0, CreateOrJoin = 1, Failed = 2 };
    enum class EffectDirectionType : std::int32_t { None = 0, Gold = 1, Diamond = 2, Trophy = 3, Crown = 4 };
    enum class CharacterJumpState : std::int32_t { None = 0, Up = 1, Fall = 2 };
    enum class OverrideMotionType : std::int32_t {
        None = 0,
        Run = 1,
        Splint = 2,
        Jump = 3,
        JumpAir = 4,
        Landing = 5,
        Idle = 6,
        Reaction = 7,
        Swim = 8,
        WinPose = 9
    };
    enum class ClientAnimation : std::int32_t {
        None = -1,
        Run = 0,
        Jump = 1,
        DoubleJump = 2,
        JumpFall = 3,
        Dance = 4,
        SuperJump = 5,
        Interaction = 6
    };
    enum class IngameItemType : std::int32_t {
        None = 0,
        RHand = 1,
        LHand = 2,
        Head = 3,
        Back = 4,
        Feet = 5,
        Max = 6
    };
    enum class CustomizeTabType : std::int32_t { None = 0, BaseBody = 1, Hair = 2, Face = 3, Beard = 4 };
    enum class CustomizeColorType : std::int32_t {
        None = 0,
        Orange = 1,
        Black = 2,
        Blonde = 3,
        Brown = 4,
        Grey = 5
    };
    enum class NRUPlayStep : std::int32_t { None = 0, CharacterCreate = 1, PlayButtonClick = 2 };

    /// The layer numbers and masks, and the stored nickname display (default 1).
    static void Initialize();
    /// The nickname limits of the common config, each only when it is above 0.
    static void LoadData();
    [[nodiscard]] static bool IsPlayerNickActive() noexcept { return PlayerNickActive != 0; }
    static void SetPlayerNickActive(bool active);

    [[nodiscard]] static constexpr std::int32_t StoreType() noexcept { return 1; }
    [[nodiscard]] static constexpr std::string_view StoreTypeString() noexcept { return "AOS"; }

    /// Where the device's language and region come from (the locale plug-in); without a source the
    /// device reads as English without a region.
    static void SetDeviceLocaleSource(std::function<std::pair<std::string, std::string>()> source);
    /// The language code sent at login: the device language, "pt-BR" for Portuguese in Brazil.
    [[nodiscard]] static std::string ConvertToLanguageCode(std::int32_t i32SystemLanguage);

    /// The simulation's player action to the protocol's: 1, 2 and 3 pass, every other value is None.
    [[nodiscard]] static Osvek::NetworkCommon::EActionType GetActionType(std::int32_t actionType) noexcept;
    [[nodiscard]] static std::int32_t GetActionType(std::uint8_t actionType) noexcept;
    /// The grade's colour; white at or past the end of the table.
    [[nodiscard]] static engine::Color GetGradeColor(std::uint8_t grade) noexcept;
    /// The text shown when the server removes the player from a room: the reason's term (when it has
    /// one), then "\nError>> ELeaveRoomReason." and the reason's name (its number outside the enumeration).
    [[nodiscard]] static std::string GetRoomErrorMsg(std::uint8_t reason);
    [[nodiscard]] static bool IsValidOsType(std::string_view osType);
    [[nodiscard]] static bool IsNullString(const std::optional<std::string>& data) noexcept;
};

}  // namespace client

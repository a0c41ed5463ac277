/*
 * Builds the lobby's screens as object trees in code and registers one builder function per screen
 * name. A builder is given a root object, adds the panel's component to it, creates the child
 * sprites, labels and buttons, and stores each in a field of that component, so the panel reaches
 * its parts through fields instead of searching by path. The helpers at the top give the builders
 * a common popup frame, coloured buttons and marks. Fixed captions are localised while a builder
 * runs; the texts and on/off states that change are left for the panel components to set.
 */
#include "client/screens/LobbyScreens.h"

#include <string>

#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/screens/PanelHome.h"
#include "client/screens/PanelPopupFriendlyMatch.h"
#include "client/screens/PanelPopupInGameReady.h"
#include "platform/engine/Resources.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITexture.h"

namespace client {
namespace {

namespace build = ui::build;
namespace colors = lobby_colors;
using engine::Color;
using engine::GameObject;

// Positions in this file are offsets from the centre of this area, so x runs from -640 to 640 and
// y from -360 to 360. The home's top bar, 80 high at y 320, therefore spans 280 to 360 and touches
// the upper edge.
constexpr int kScreenW = 1280, kScreenH = 720;

// The key is the folder and the name joined with nothing between them, so a lookup has to form
// exactly the same string.
void Register(const char* name, engine::Template::Builder builder) {
    engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name, std::move(builder));
}

// A full-screen backing that swallows touches and a frame; the kit panel at depth 2.
void PopupFrame(GameObject& root, int frameW, int frameH) {
    // The backing takes widget depth 0 and the frame depth 1, so a popup's own widgets must start
    // at depth 2 or they would be drawn behind the frame or level with it.
    build::Panel(root, 2);
    ui::UISprite* backing = build::Sprite(root, "Backing", {}, kScreenW, kScreenH, 0, "Dim");
    backing->color = colors::kBacking;
    build::Collider(*backing->GetGameObject(), kScreenW, kScreenH);
    build::Sprite(root, "Frame", {}, frameW, frameH, 1, "PopupFrame")->color = colors::kFrame;
}

// Works only on a button made by build::Button, which carries a "Label" child holding a UILabel.
// Nothing is checked on the way, so any other object would end in a null dereference.
ui::UILabel* ButtonLabel(GameObject* button) {
    return button->GetTransform()->Find("Label")->GetGameObject()->GetComponent<ui::UILabel>();
}

// A coloured button with a localised caption (empty term: no caption).
GameObject* Button(GameObject& parent, const char* name, engine::Vector3 at, int w, int h, int depth,
                   Color color, const char* term = "") {
    GameObject* button = build::Button(parent, name, at, w, h, depth, name);
    button->GetComponent<ui::UISprite>()->color = color;
    // The test looks at the first character, so the default "" leaves the label as it was built.
    // Close buttons and the buttons that show icons or marks rely on this.
    if (*term) ButtonLabel(button)->text(LocalizeUtility::Localize(term));
    return button;
}

// Returns the object rather than the sprite because the panel fields it fills hold objects, which
// can be switched on and off whole.
GameObject* Mark(GameObject& parent, const char* name, engine::Vector3 at, int w, int h, int depth,
                 Color color) {
    ui::UISprite* sprite = build::Sprite(parent, name, at, w, h, depth, name);
    sprite->color = color;
    return sprite->GetGameObject();
}

// A label for text that players or servers chose: shown as written, colour codes included.
ui::UILabel* PlainLabel(GameObject& parent, const char* name, engine::Vector3 at, int w, int h, int depth) {
    ui::UILabel* label = build::Label(parent, name, at, w, h, depth);
    label->supportEncoding = false;
    return label;
}

// ---- Ready popups.

void BuildReadyNormal(GameObject& root) {
    PopupFrame(root, 720, 420);
    auto* popup = root.AddComponent<PanelPopupInGameReady_Normal>();
    popup->m_labelNickName = PlainLabel(root, "NickName", {0, 160, 0}, 600, 50, 3);
    popup->m_labelPlayerCount = build::Label(root, "PlayerCount", {0, 80, 0}, 300, 60, 3);
    popup->m_labelLoading = build::Label(root, "Loading", {0, 10, 0}, 600, 50, 3);
    popup->m_labelLoadingTip = build::Label(root, "LoadingTip", {0, -60, 0}, 640, 60, 3);
    popup->m_btnCacel = Button(root, "BtnCancel", {0, -150, 0}, 240, 70, 4, colors::kCancel, "Common_Cancel");
    popup->m_btnStart = Button(root, "BtnStart", {200, -150, 0}, 240, 70, 4, colors::kStart);
    // Built inactive, so the popup comes up with only the cancel button until something activates
    // this one.
    popup->m_btnStart->SetActive(false);
}

// Differs from the normal ready popup in having a room code, a waiting sign and a row of four
// buttons, with the start button left active at build time.
void BuildReadyFriendly(GameObject& root) {
    PopupFrame(root, 900, 520);
    auto* popup = root.AddComponent<PanelPopupInGameReady_FriendlyMatch>();
    popup->labelFriendlyMatchCode = PlainLabel(root, "RoomCode", {0, 200, 0}, 500, 60, 3);
    popup->labelPlayerCount = build::Label(root, "PlayerCount", {0, 120, 0}, 300, 60, 3);
    popup->labelLoading = build::Label(root, "Loading", {0, 50, 0}, 600, 50, 3);
    popup->labelLoadingTip = build::Label(root, "LoadingTip", {0, -20, 0}, 800, 60, 3);
    popup->waitObj = Mark(root, "WaitSign", {0, -90, 0}, 400, 40, 3, colors::kFrame);
    // The four buttons form one row inside the 900 wide frame: they span -400 to -200, -180 to 20,
    // 40 to 240 and 260 to 420. The last one is 160 wide instead of 200, which keeps the gaps at
    // 20 and the row within the frame's edge at 450.
    popup->btnCancel =
        Button(root, "BtnCancel", {-300, -190, 0}, 200, 70, 4, colors::kCancel, "Common_Cancel");
    popup->btnPlayerList = Button(root, "BtnPlayerList", {-80, -190, 0}, 200, 70, 4, colors::kPlayerList,
                                  "FriendlyMatchRoom_PlayerList");
    popup->btnInvite =
        Button(root, "BtnInvite", {140, -190, 0}, 200, 70, 4, colors::kInvite, "FriendlyMatchRoom_Invite");
    popup->btnStart =
        Button(root, "BtnStart", {340, -190, 0}, 160, 70, 4, colors::kStart, "FriendlyMatchRoom_Start");
}

// ---- Friendly popups.

void BuildJoin(GameObject& root) {
    PopupFrame(root, 640, 360);
    auto* popup = root.AddComponent<PanelPopupFriendlyMatchJoin>();
    build::Label(root, "Title", {0, 130, 0}, 560, 50, 3,
                 LocalizeUtility::Localize("FriendlyMatchJoinPopUp_Title"));
    // The input box is one object that carries the sprite, the collider and the UIInput together,
    // so a touch anywhere on the drawn box reaches the input. Sprite and collider must keep the
    // same 420 by 70 size.
    ui::UISprite* field = build::Sprite(root, "InputRoomCode", {0, 30, 0}, 420, 70, 2, "Input");
    field->color = colors::kInput;
    build::Collider(*field->GetGameObject(), 420, 70);
    auto* input = field->GetGameObject()->AddComponent<ui::UIInput>();
    // The typed text goes through a plain label, so a bracketed code that a player types stays
    // visible as typed.
    input->label = PlainLabel(*field->GetGameObject(), "Label", {}, 400, 60, 3);
    input->label->color = Color{0.1f, 0.1f, 0.1f, 1};
    // The limit comes from the shared room code constant, so the box accepts no more characters
    // than a code can have, and a change to the constant carries over here.
    input->characterLimit = static_cast<int>(friendly::kRoomCodeMaxLength);
    popup->inputRoomCode = input;
    popup->noti_inputCode = build::Label(root, "Hint", {0, -30, 0}, 560, 40, 3,
                                         LocalizeUtility::Localize("FriendlyMatchJoinPopUp_Hint"))
                                ->GetGameObject();
    // Shares its position and size with the hint above, so only one of the two can be readable at
    // a time. The error starts hidden and the hint shown; code that switches one on has to switch
    // the other off.
    popup->noti_nonValidCode = build::Label(root, "InlineError", {0, -30, 0}, 560, 40, 3);
    popup->noti_nonValidCode->color = Color{1, 0.35f, 0.35f, 1};
    popup->noti_nonValidCode->GetGameObject()->SetActive(false);
    popup->btnJoin =
        Button(root, "BtnJoin", {0, -120, 0}, 240, 70, 4, colors::kStart, "FriendlyMatchJoinPopUp_Join");
    popup->btnClose = Button(root, "BtnClose", {290, 150, 0}, 60, 60, 4, colors::kClose);
}

// One popup for differing errors: title and description get no text here and must be filled in
// when it is opened, while the confirm caption is fixed.
void BuildError(GameObject& root) {
    PopupFrame(root, 600, 340);
    auto* popup = root.AddComponent<PanelPopupFriendlyMatchError>();
    popup->labelTitle = build::Label(root, "Title", {0, 110, 0}, 520, 50, 3);
    popup->labelDesc = build::Label(root, "Desc", {0, 20, 0}, 540, 120, 3);
    popup->confirmBtn = Button(root, "BtnConfirm", {0, -110, 0}, 220, 70, 4, colors::kStart, "Common_Ok");
    popup->exitBtn = Button(root, "BtnExit", {270, 140, 0}, 60, 60, 4, colors::kClose);
}

// Slot size, shared by the touch area, both backgrounds and the two strips across the slot, so
// they stay aligned when it changes.
constexpr int kSlotW = 400, kSlotH = 80;

// Used twice: registered as a template of its own, and called by BuildPlayerList to build the slot
// inside the player list. A change here shows up in both.
void BuildSlot(GameObject& root) {
    ui::UISprite* hit = build::Sprite(root, "Hit", {}, kSlotW, kSlotH, 3);
    // Alpha 0 makes this sprite invisible; the slot's collider sits on the root, not on this
    // child.
    hit->color = Color{0, 0, 0, 0};
    build::Collider(root, kSlotW, kSlotH);
    auto* slot = root.AddComponent<UIFriendlyMatchPlayerInfoSlot>();
    // Several parts are alternatives stacked on the same spot and depth: ProfileBase and None, My
    // and Other, and the two microphone icons. All are built active, so what a player sees depends
    // on the slot component switching them.
    slot->objProfileBase = Mark(root, "ProfileBase", {}, kSlotW, kSlotH, 4, colors::kSlotFilled);
    slot->objNone = Mark(root, "None", {}, kSlotW, kSlotH, 4, colors::kSlotEmpty);
    slot->objMy = Mark(root, "My", {-170, 0, 0}, 40, 60, 5, colors::kStart);
    slot->objOther = Mark(root, "Other", {-170, 0, 0}, 40, 60, 5, colors::kPlayerList);
    slot->labelName = PlainLabel(root, "Name", {-20, 0, 0}, 220, 50, 6);
    slot->labelName->color = Color{0.05f, 0.05f, 0.1f, 1};
    slot->objIconMaster = Mark(root, "IconMaster", {110, 0, 0}, 40, 40, 5, colors::kMaster);
    // The button itself serves as btnMicBase, and both icons are its children, so hiding the
    // button hides them as well. Their depth 7 puts them above the button's box at 5.
    GameObject* mute = Button(root, "BtnMic", {165, 0, 0}, 56, 56, 5, colors::kMute);
    slot->btnMicBase = mute;
    slot->objIconMicOn = Mark(*mute, "MicOn", {}, 24, 24, 7, Color{1, 1, 1, 1});
    slot->objIconMicOff = Mark(*mute, "MicOff", {}, 24, 24, 7, Color{0.2f, 0.2f, 0.2f, 1});
    // Both strips are 8 high, as wide as the slot and centred on it. Depth 8 is the highest in the
    // slot, so they strike through the name and icons when shown.
    slot->objDie = Mark(root, "Die", {0, 0, 0}, kSlotW, 8, 8, colors::kClose);
    slot->objOut = Mark(root, "Out", {0, 0, 0}, kSlotW, 8, 8, colors::kCancel);
}

void BuildPlayerList(GameObject& root) {
    PopupFrame(root, 900, 560);
    auto* popup = root.AddComponent<PanelPopupFriendlyMatchPlayerList>();
    popup->labelPlayerCount = build::Label(root, "PlayerCount", {0, 240, 0}, 300, 50, 3);
    popup->btnClosePlayerList = Button(root, "BtnClose", {420, 250, 0}, 60, 60, 4, colors::kClose);
    popup->playerListBase = build::Child(root, "PlayerListBase");
    popup->playerListGrid = build::Child(*popup->playerListBase, "Grid", {0, 20, 0});
    // The slot to be copied lives under the grid itself, so it is one of the grid's children and
    // counts in the layout while it is active.
    GameObject* templateSlot = build::Child(*popup->playerListGrid, "SlotTemplate");
    BuildSlot(*templateSlot);
    // BuildSlot adds this component, so it has to run first; before that the lookup would find
    // nothing.
    popup->slotTemplate = templateSlot->GetComponent<UIFriendlyMatchPlayerInfoSlot>();
    // The voice chat, microphone and sound buttons have no caption. Each carries an On and an Off
    // mark at the same spot, and the panel shows the state by activating one of the pair.
    popup->btnVoiceChatEnable = Button(root, "BtnVoiceChat", {-300, -230, 0}, 200, 60, 4, colors::kMenu);
    popup->objVoiceChatOn = Mark(*popup->btnVoiceChatEnable, "On", {60, 0, 0}, 30, 30, 6, colors::kStart);
    popup->objVoiceChatOff = Mark(*popup->btnVoiceChatEnable, "Off", {60, 0, 0}, 30, 30, 6, colors::kCancel);
    popup->btnMic = Button(root, "BtnMyMic", {0, -230, 0}, 120, 60, 4, colors::kMute);
    popup->objMicOn = Mark(*popup->btnMic, "On", {}, 30, 30, 6, Color{1, 1, 1, 1});
    popup->objMicOff = Mark(*popup->btnMic, "Off", {}, 30, 30, 6, Color{0.2f, 0.2f, 0.2f, 1});
    popup->btnSound = Button(root, "BtnSound", {160, -230, 0}, 120, 60, 4, colors::kMute);
    popup->objSoundOn = Mark(*popup->btnSound, "On", {}, 30, 30, 6, Color{1, 1, 1, 1});
    popup->objSoundOff = Mark(*popup->btnSound, "Off", {}, 30, 30, 6, Color{0.2f, 0.2f, 0.2f, 1});
    popup->objConnecting = Mark(root, "Connecting", {330, -230, 0}, 40, 40, 4, colors::kInvite);
}

void BuildSetting(GameObject& root) {
    PopupFrame(root, 600, 360);
    auto* popup = root.AddComponent<PanelPopupFriendlyMatchSetting>();
    popup->labelNickname = PlainLabel(root, "Nickname", {0, 120, 0}, 500, 50, 3);
    // The bar spans -220 to 140 and the volume label starts at 150, so the two do not overlap. The
    // sprite, the collider and the slider's length all use 360; changing only one would make the
    // drawn bar, the touch area and the slider's range disagree.
    ui::UISprite* track = build::Sprite(root, "SliderVolume", {-40, 30, 0}, 360, 30, 3, "Slider");
    track->color = colors::kSlotEmpty;
    build::Collider(*track->GetGameObject(), 360, 30);
    auto* slider = track->GetGameObject()->AddComponent<ui::UISlider>();
    slider->length = 360;
    popup->sldVolume = slider;
    popup->labelVolume = build::Label(root, "Volume", {200, 30, 0}, 100, 40, 3);
    popup->btnKickOut =
        Button(root, "BtnKickOut", {0, -100, 0}, 240, 70, 4, colors::kClose, "FriendlyMatchSetting_Kick");
    popup->btnClose = Button(root, "BtnClose", {270, 150, 0}, 60, 60, 4, colors::kClose);
}

// ---- The home.

void BuildHome(GameObject& root) {
    // The home has no PopupFrame, so there is no full-screen collider behind its buttons and
    // touches between them reach whatever lies below.
    build::Panel(root, 2);
    auto* home = root.AddComponent<PanelHome>();
    ui::UISprite* top = build::Sprite(root, "TopBar", {0, 320, 0}, kScreenW, 80, 0);
    top->color = colors::kFrame;
    home->m_labelPID = PlainLabel(root, "PID", {-520, 330, 0}, 200, 40, 2);
    home->m_labelNickName = PlainLabel(root, "NickName", {-300, 330, 0}, 260, 40, 2);
    home->m_labelGold = build::Label(root, "Gold", {250, 330, 0}, 180, 40, 2);
    home->m_labelDiamond = build::Label(root, "Diamond", {450, 330, 0}, 180, 40, 2);
    home->m_labelVersion = build::Label(root, "Version", {-560, -340, 0}, 150, 30, 2);

    // Nothing is drawn here: the object is only a 360 by 480 touch area in the middle of the
    // screen, acting as the character's button.
    GameObject* character = build::Child(root, "Character", {0, 0, 0});
    build::Collider(*character, 360, 480);
    home->m_btnCharacter = character;

    home->m_btnMatching =
        Button(root, "BtnMatching", {470, -270, 0}, 280, 110, 3, colors::kMatch, "Lobby_Match");
    home->m_objTutorialIndicatorPlayerBtn =
        Mark(root, "TutorialIndicator", {590, -200, 0}, 36, 36, 5, colors::kInvite);
    home->m_btnFriendlyMatch = Button(root, "BtnFriendlyMatch", {180, -270, 0}, 220, 110, 3,
                                      colors::kFriendly, "Lobby_FriendlyMatch");
    GameObject* content = build::Child(root, "FriendlyMatchContent");
    // Panel depth 3 lifts this whole group above the home's own panel at depth 2. Because panels
    // are ordered first, the dim at widget depth 0 still covers home widgets at depth 3 or 5.
    build::Panel(*content, 3);
    ui::UISprite* backBg = build::Sprite(*content, "BackBg", {}, kScreenW, kScreenH, 0);
    backBg->color = Color{0, 0, 0, 0.4f};
    // The dim catches touches over the whole screen and is itself stored as a button, so a touch
    // beside the two choices arrives as a click on the background.
    build::Collider(*backBg->GetGameObject(), kScreenW, kScreenH);
    home->m_btnFriendlyMatchContentBackBg = backBg->GetGameObject();
    home->m_btnFriendlyMatchContent_Create = Button(*content, "BtnCreate", {180, -120, 0}, 220, 80, 2,
                                                    colors::kStart, "Lobby_FriendlyMatchCreate");
    home->m_btnFriendlyMatchContent_Join = Button(*content, "BtnJoin", {180, -30, 0}, 220, 80, 2,
                                                  colors::kPlayerList, "Lobby_FriendlyMatchJoin");
    // The choices start hidden; the home switches this one object to open or close the dim and
    // both buttons together.
    content->SetActive(false);
    home->m_objFriendlyMatchContent = content;

    // Each row pairs an object name with a pointer to the PanelHome field that receives the
    // button, so the loop below can fill the fields. A new menu button needs a field and a row
    // here.
    const struct {
        const char* name;
        engine::Ref<GameObject> PanelHome::*field;
        engine::Vector3 at;
    } menus[] = {
        {"BtnSetting", &PanelHome::m_btnSetting, {590, 250, 0}},
        {"BtnMail", &PanelHome::m_btnMail, {510, 250, 0}},
        {"BtnNoti", &PanelHome::m_btnNoti, {430, 250, 0}},
        {"BtnRanking", &PanelHome::m_btnRanking, {-590, 150, 0}},
        {"BtnCustomize", &PanelHome::m_btnCustomize, {-590, 60, 0}},
        {"BtnSkill", &PanelHome::m_btnSkill, {-590, -30, 0}},
        {"BtnProfile", &PanelHome::m_btnProfile, {-590, 240, 0}},
        {"BtnDiscord", &PanelHome::m_btnDiscord, {-590, -120, 0}},
        {"BtnSurvey", &PanelHome::m_btnSurvey, {-590, -210, 0}},
    };
    for (const auto& menu : menus)
        home->*menu.field = Button(root, menu.name, menu.at, 70, 70, 3, colors::kMenu);
    GameObject* skillIcon = Button(root, "BtnSkillIcon", {-500, -30, 0}, 70, 70, 3, colors::kMenu);
    home->m_btnSkillIcon = skillIcon;
    // The icon is 60 wide in a 70 wide button, leaving a border of 5, and its depth 4 puts it
    // above the button's box at 3. The picture itself is not set here.
    home->m_textureSkillIcon = build::Child(*skillIcon, "SkillIcon")->AddComponent<ui::UITexture>();
    home->m_textureSkillIcon->width = 60;
    home->m_textureSkillIcon->height = 60;
    home->m_textureSkillIcon->depth = 4;

    const struct {
        const char* name;
        engine::Ref<GameObject> PanelHome::*field;
    } developer[] = {{"BtnCheatKey", &PanelHome::m_btnCheatKey},
                     {"BtnChangeRegion", &PanelHome::m_btnChangeRegion},
                     {"BtnTestMatching", &PanelHome::m_btnTestMatching},
                     {"BtnTestMatching1", &PanelHome::m_btnTestMatching1},
                     {"BtnTestMatching2", &PanelHome::m_btnTestMatching2},
                     {"BtnTestVoiceChat", &PanelHome::m_btnTestVoiceChat}};
    // The column steps down by 60 for buttons 50 high, leaving gaps of 10: the centres are 150,
    // 90, 30, -30, -90 and -150. That fits between the setting button, which ends at 215, and the
    // match button, which starts at -215.
    float y = 150;
    for (const auto& button : developer) {
        home->*button.field = Button(root, button.name, {590, y, 0}, 70, 50, 3, colors::kCancel);
        y -= 60;
    }
}

// Builds one row of the notice list. The info label is a child of "Info", so switching that object
// folds the text in or out below the row.
void BuildNoticeSlot(GameObject& root) {
    auto* slot = root.AddComponent<PanelNotice_Slot>();
    slot->textureBanner = build::Child(root, "Banner")->AddComponent<ui::UITexture>();
    slot->labelTitle = build::Label(root, "Title", {-100, 0, 0}, 400, 40, 3);
    slot->labelTime = build::Label(root, "Time", {200, 0, 0}, 200, 40, 3);
    slot->buttonOpen = Button(root, "BtnOpen", {320, 0, 0}, 60, 60, 3, colors::kMenu);
    slot->objectOn = Mark(*slot->buttonOpen, "On", {}, 20, 20, 5, colors::kStart);
    slot->objectOff = Mark(*slot->buttonOpen, "Off", {}, 20, 20, 5, colors::kCancel);
    slot->objectInfo = build::Child(root, "Info", {0, -60, 0});
    slot->labelInfo = build::Label(*slot->objectInfo, "Label", {}, 700, 80, 3);
}

void BuildNotice(GameObject& root) {
    PopupFrame(root, 900, 600);
    auto* notice = root.AddComponent<PanelNotice>();
    notice->buttonClose = Button(root, "BtnClose", {420, 270, 0}, 60, 60, 4, colors::kClose);
    GameObject* table = build::Child(root, "Table", {0, 200, 0});
    notice->table = table->AddComponent<CustomUITable>();
    // The row to be copied is a child of the table itself, and slotOriginal points at it.
    GameObject* row = build::Child(*table, "Slot");
    BuildNoticeSlot(*row);
    notice->slotOriginal = row->GetComponent<PanelNotice_Slot>();
    // The list starts empty: the original row is not counted among the rows the panel makes.
    notice->m_listSlot.clear();
}

// Shows a single notice in full, so it has the slot's banner, title, time and info text but no
// open button and no On or Off mark.
void BuildPopupNotice(GameObject& root) {
    PopupFrame(root, 800, 520);
    auto* notice = root.AddComponent<PanelPopupNotice>();
    notice->textureBanner = build::Child(root, "Banner", {0, 120, 0})->AddComponent<ui::UITexture>();
    notice->labelTitle = build::Label(root, "Title", {0, 220, 0}, 600, 40, 3);
    notice->labelTime = build::Label(root, "Time", {250, 220, 0}, 200, 40, 3);
    notice->labelInfo = build::Label(root, "Info", {0, -80, 0}, 700, 200, 3);
    notice->buttonClose = Button(root, "BtnClose", {370, 230, 0}, 60, 60, 4, colors::kClose);
}

}  // namespace

// Each name comes from the kName of the interface or class that callers use to ask for the screen,
// so registration and lookup cannot drift apart. The player slot is registered too, although the
// player list builds its own copy.
void RegisterLobbyScreens() {
    Register(IPanelHome::kName, BuildHome);
    Register(PanelNotice::kName, BuildNotice);
    Register(PanelPopupNotice::kName, BuildPopupNotice);
    Register(IPanelPopupInGameReady_Normal::kName, BuildReadyNormal);
    Register(IPanelPopupInGameReady_FriendlyMatch::kName, BuildReadyFriendly);
    Register(PanelPopupFriendlyMatchJoin::kName, BuildJoin);
    Register(PanelPopupFriendlyMatchError::kName, BuildError);
    Register(IPanelPopupFriendlyMatchPlayerList::kName, BuildPlayerList);
    Register(UIFriendlyMatchPlayerInfoSlot::kName, BuildSlot);
    Register(PanelPopupFriendlyMatchSetting::kName, BuildSetting);
}

}  // namespace client

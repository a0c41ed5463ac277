/*
 * Runs one feed entry from display to reset. ShowResult places the entry, sets its deadline and
 * fills the plate, SetDestPos slides it from where it stands, and LateUpdate calls InitData once
 * the deadline has passed. Awake has to run first, since it finds the widgets by the names
 * BuildTemplate gives them and records the resting position InitData returns to.
 */
#include "client/screens/UIViewResultSlot.h"

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;

}  // namespace

// Copies only the two colours. The copy finds its own widgets in Awake, and its deadline and move
// index start as those of an empty entry.
std::unique_ptr<engine::Component> UIViewResultSlot::Clone() const {
    auto copy = std::make_unique<UIViewResultSlot>();
    copy->m_MyNameColor = m_MyNameColor;
    copy->m_NameColor = m_NameColor;
    return copy;
}

void UIViewResultSlot::Awake() {
    engine::GameObject& root = *GetGameObject();
    m_objCommon = menu::FindObject(root, "Common");
    m_labelCommonName = menu::Find<ui::UILabel>(root, "Common/Name");
    m_sprCommonNameBack = menu::Find<ui::UISprite>(root, "Common/NameBack");
    m_objSuccess = menu::FindObject(root, "Common/Success");
    m_objFailed = menu::FindObject(root, "Common/Failed");
    m_objScoreUp = menu::FindObject(root, "Common/ScoreUp");
    m_obj1st = menu::FindObject(root, "Common/1st");
    m_obj2nd = menu::FindObject(root, "Common/2nd");
    m_obj3rd = menu::FindObject(root, "Common/3rd");
    m_objBGTeam1 = menu::FindObject(root, "Common/Team1");
    m_objBGTeam2 = menu::FindObject(root, "Common/Team2");
    m_OriLocalPos = GetTransform()->LocalPosition();
}

void UIViewResultSlot::ShowResult(std::int64_t pid, const std::string& nickName, EActionType type, int value,
                                  int teamIndex, float viewTime, engine::Vector3 pos) {
    // Any index from 0 up marks the entry as taken, so IsEmpty turns false here.
    m_MoveIndex = 0;
    GetTransform()->SetLocalPosition(pos);
    // With viewTime 3 at real time 100, the entry is reset in the first LateUpdate at or after
    // 103.
    m_TimeCheck = TimeHelper::realtimeSinceStartup() + viewTime;
    SetCommonSlot(pid, nickName, type, value, teamIndex);
}

void UIViewResultSlot::SetCommonSlot(std::int64_t pid, const std::string& nickName, EActionType type,
                                     int /*value*/, int teamIndex) {
    GOU::SafeSetActive(m_objCommon.Get(), true);
    if (ui::UILabel* label = m_labelCommonName.Get()) {
        const bool isMine = pid == IHudMatchSource::Get().OwnPID();
        // The own player's name is black on a plate of m_MyNameColor; other names use m_NameColor
        // on white.
        label->color = isMine ? engine::Color(0, 0, 0, 1) : m_NameColor;
        GOU::SafeColor(m_sprCommonNameBack.Get(), isMine ? m_MyNameColor : engine::Color(1, 1, 1, 1));
        label->text(nickName);
    }
    // The marks sit at the same place on the plate, so the others go off before the failed mark
    // comes on.
    if (type == EActionType::Died) {
        for (auto* mark : {&m_objSuccess, &m_obj1st, &m_obj2nd, &m_obj3rd, &m_objScoreUp})
            GOU::SafeSetActive(mark->Get(), false);
        GOU::SafeSetActive(m_objFailed.Get(), true);
    }
    // An index other than 1 or 2 shows neither team background.
    GOU::SafeSetActive(m_objBGTeam1.Get(), teamIndex == 1);
    GOU::SafeSetActive(m_objBGTeam2.Get(), teamIndex == 2);
}

void UIViewResultSlot::SetDestPos(engine::Vector3 pos) {
    // Starting from the current position lets an entry that is still sliding head for a new place
    // without a jump. Both ends are stored before the routine starts because it reads them from
    // the members.
    m_StartPos = GetTransform()->LocalPosition();
    m_DestPos = pos;
    UtilCoroutine::PlayCoroutine(m_MoveCoroutine, MoveRoutine(), this);
}

engine::Routine UIViewResultSlot::MoveRoutine() {
    float p = 0;
    GetTransform()->SetLocalPosition(m_StartPos);
    while (true) {
        co_await engine::NextFrame();
        // Real frame time while the game is slowed or paused, so the feed keeps moving.
        p += kSlideRate * TimeHelper::CheckDeltaTime();
        // At frames of 0.0625 s, p goes 0.3125, 0.625, 0.9375 and then 1.25, which ends the loop.
        // The step past 1 is never drawn; the line after the loop sets the exact destination.
        if (p > 1) break;
        GetTransform()->SetLocalPosition(m_StartPos + (m_DestPos - m_StartPos) * p);
    }
    GetTransform()->SetLocalPosition(m_DestPos);
    m_MoveCoroutine = {};
}

void UIViewResultSlot::InitData() {
    m_TimeCheck = 0;
    m_MoveIndex = -1;
    // The slide has to stop before the position is reset, or its next step would move the entry
    // away again.
    UtilCoroutine::ClearCoroutine(m_MoveCoroutine, this);
    GetTransform()->SetLocalPosition(m_OriLocalPos);
    GOU::SafeSetActive(m_objCommon.Get(), false);
    // ShowResult turns on only the Common child, so whoever reuses the entry also has to activate
    // the object.
    SetActive(false);
}

void UIViewResultSlot::LateUpdate() {
    // A deadline of 0 means none is running, which keeps an empty entry from being reset every
    // frame.
    if (m_TimeCheck > 0 && TimeHelper::realtimeSinceStartup() >= m_TimeCheck) InitData();
}

void UIViewResultSlot::BuildTemplate(engine::GameObject& root) {
    engine::GameObject* common = ui::build::Child(root, "Common");
    for (const auto& [name, color] : {std::pair{"Team1", engine::Color(0.2f, 0.4f, 0.9f, 1)},
                                      std::pair{"Team2", engine::Color(0.9f, 0.3f, 0.2f, 1)}})
        menu::Box(*common, name, {0, 0, 0}, 260, 44, 1, color)->GetGameObject()->SetActive(false);
    menu::Box(*common, "NameBack", {0, 0, 0}, 240, 36, 2, engine::Color(1, 1, 1, 1));
    menu::PlainLabel(*common, "Name", {10, 0, 0}, 200, 30, 3);
    for (const auto& [name, color] : {std::pair{"Failed", engine::Color(0.55f, 0.1f, 0.1f, 1)},
                                      std::pair{"Success", engine::Color(0.2f, 0.75f, 0.3f, 1)},
                                      std::pair{"ScoreUp", engine::Color(0.95f, 0.85f, 0.2f, 1)},
                                      std::pair{"1st", engine::Color(1.0f, 0.8f, 0.1f, 1)},
                                      std::pair{"2nd", engine::Color(0.75f, 0.75f, 0.8f, 1)},
                                      std::pair{"3rd", engine::Color(0.8f, 0.5f, 0.25f, 1)}})
        menu::Box(*common, name, {-105, 0, 0}, 26, 26, 4, color)->GetGameObject()->SetActive(false);
    common->SetActive(false);
    // Added last, so the children that Awake looks up already exist.
    root.AddComponent<UIViewResultSlot>();
}

}  // namespace client

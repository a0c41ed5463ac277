/*
 * Runs four notice popups: a message that closes itself, a maintenance notice, an update notice
 * and an image notice. In each, Awake binds the buttons to a handler, and the handler tells them
 * apart by comparing the clicked object with the stored ones. SetCommonText, Init, SetURL and OnIn
 * supply the text or addresses that the popups act on. An empty address leaves its button without
 * effect.
 */
#include "client/foundation/ui/NoticePopups.h"

#include <charconv>

#include "client/foundation/ExtensionFunction.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/ClientSeams.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"

namespace client {

// ---- PanelPopupCommonFadeOut.

void PanelPopupCommonFadeOut::Awake() {
    GameObjectUtility::SafeSetClickEvent(m_BtnClose.Get(), [this](engine::GameObject*) { OutNow(false); });
}

void PanelPopupCommonFadeOut::OnBackButton() {
    OutNow(false);
}

void PanelPopupCommonFadeOut::SetCommonText(const std::string& textinfo, eMsgType type, float ActiveTime) {
    if (m_objBack.size() >= 2) {
        // Element 0 is the plain back and element 1 the one for success; a type other than these
        // two hides both. With fewer than two elements the backs are left as they are.
        GameObjectUtility::SafeSetActive(m_objBack[0].Get(), type == eMsgType::None);
        GameObjectUtility::SafeSetActive(m_objBack[1].Get(), type == eMsgType::Success);
    }
    GameObjectUtility::SafeText(m_LabelTextInfo.Get(), textinfo);
    UtilCoroutine::PlayCoroutine(m_fadeRoutine, FadeRoutine(ActiveTime), this);
}

void PanelPopupCommonFadeOut::PlayClip(const std::shared_ptr<const engine::AnimationClip>& clip) {
    engine::Animation* anim = m_aniPopupOpen.Get();
    // A clip that the animation does not hold is skipped, so the popup still closes on time
    // without it.
    if (!anim || !clip || !ExtensionFunction::HasClip(anim, clip->name)) return;
    anim->Stop();
    anim->Play(clip->name);
}

// activeTime is the whole showing, clips included: 3 seconds with clips of 0.5 each way wait 0.5,
// then 2, then 0.5 before the popup closes.
engine::Routine PanelPopupCommonFadeOut::FadeRoutine(float activeTime) {
    if (m_aniPopupOpen && m_aniClipPopupIn) {
        activeTime -= m_aniClipPopupIn->length;
        PlayClip(m_aniClipPopupIn);
        co_await engine::WaitForSeconds(m_aniClipPopupIn->length);
    }
    if (m_aniClipPopupOut) activeTime -= m_aniClipPopupOut->length;
    co_await engine::WaitForSeconds(activeTime);
    if (m_aniPopupOpen && m_aniClipPopupOut) {
        PlayClip(m_aniClipPopupOut);
        co_await engine::WaitForSeconds(m_aniClipPopupOut->length);
    }
    // The handle is cleared before closing, as this routine is about to end and should not be
    // taken for a running one.
    m_fadeRoutine = 0;
    OutNow(false);
}

// ---- PanelPopupCommonCheck.

void PanelPopupCommonCheck::Awake() {
    const GameObjectUtility::VoidDelegate onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GameObjectUtility::SafeSetClickEvent(buttonOpenURL.Get(), onClick);
    GameObjectUtility::SafeSetClickEvent(buttonCancel.Get(), onClick);
}

void PanelPopupCommonCheck::Init(int remainTime, std::string url) {
    m_url = std::move(url);
    // With no time remaining the cancel button quits the application; otherwise it goes to the
    // game flow's disconnect handling.
    m_isQuit = remainTime <= 0;
}

void PanelPopupCommonCheck::OnClickFunction(engine::GameObject* go) {
    if (!go) return;
    if (go == buttonOpenURL.Get()) {
        if (!m_url.empty()) engine::Application::OpenURL(m_url);
    } else if (go == buttonCancel.Get()) {
        if (m_isQuit)
            Utility::OnAppQuit();
        else
            ClientSeams::GameFlow().OnDisconnectOk();
    }
}

// ---- PanelPopupUpdate.

void PanelPopupUpdate::Awake() {
    const GameObjectUtility::VoidDelegate onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GameObjectUtility::SafeSetClickEvent(m_btnExit.Get(), onClick);
    GameObjectUtility::SafeSetClickEvent(m_btnMoveMarket.Get(), onClick);
}

void PanelPopupUpdate::SetURL(std::string_view url) {
    // Only a web address is handed to the system's opener: a text that merely contains "http"
    // could name any scheme (a file, an intent).
    const auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i]) return false;
        }
        return true;
    };
    // Any other text clears the address, including one set by an earlier call.
    m_MarketURL = startsWith("http://") || startsWith("https://") ? std::string(url) : std::string();
}

void PanelPopupUpdate::OnClickFunction(engine::GameObject* go) {
    if (!go) return;
    if (go == m_btnExit.Get()) {
        Utility::OnAppQuit();
    } else if (go == m_btnMoveMarket.Get()) {
        if (!m_MarketURL.empty()) engine::Application::OpenURL(m_MarketURL);
    }
}

// ---- PanelPopupNoti.

void PanelPopupNoti::Awake() {
    const GameObjectUtility::VoidDelegate onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GameObjectUtility::SafeSetClickEvent(m_btnClose.Get(), onClick);
    GameObjectUtility::SafeSetClickEvent(m_btnDetail.Get(), onClick);
}

// Tells whether the recorded opening plus the cool time has been reached by the server's clock. A
// record that is missing or unreadable counts as over, so a damaged one cannot hold the notice
// back for good.
bool PanelPopupNoti::IsCoolTimeOver() {
    const std::string text = Utility::TryGetString(kOpenTimeKey, "");
    if (text.empty()) return true;
    std::int64_t ticks = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, ticks);
    // The number must fill the whole text: 123x parses as 123 but stops early and is refused.
    if (ec != std::errc() || ptr != end) return true;
    // A recorded time outside the calendar, or one that the cool time carries past it, counts as
    // unreadable rather than failing the showing.
    const std::int64_t coolTicks =
        static_cast<std::int64_t>(ClientSeams::GetCommonConfigInt("NotiCoolTime")) *
        engine::TimeSpan::TicksPerSecond;
    // Checked first, because with ticks inside the calendar the subtraction below cannot overflow.
    if (ticks < engine::DateTime::MinTicks || ticks > engine::DateTime::MaxTicks) return true;
    // Compares with the room left before MaxTicks instead of adding first; the sum on the right is
    // formed only once it is known not to pass that end. It guards against a negative cool time.
    if (coolTicks > engine::DateTime::MaxTicks - ticks || ticks + coolTicks < engine::DateTime::MinTicks)
        return true;
    // Reaching the exact end of the cool time already counts as over.
    return !(ticks + coolTicks > ClientSeams::ServerTime().ServerTime().Ticks());
}

void PanelPopupNoti::OnIn(bool isFirstCall) {
    const std::string url = ClientSeams::GetCommonConfigString("NotiURL");
    // The configuration uses the text 0 for no address, which hides the detail button.
    m_url = url == "0" ? std::string() : url;
    GameObjectUtility::SafeSetActive(m_btnDetail.Get(), !m_url.empty());
    // The time is written only once the old cool time is over, so opening the popup again within
    // it does not extend it. The server's clock is used here as in the check, so both sides of the
    // comparison agree.
    if (IsCoolTimeOver())
        Utility::TrySetString(kOpenTimeKey, std::to_string(ClientSeams::ServerTime().ServerTime().Ticks()));
    UIPopupPanel::OnIn(isFirstCall);
}

void PanelPopupNoti::OnClickFunction(engine::GameObject* go) {
    if (!go) return;
    if (go == m_btnClose.Get()) {
        OutNow(false);
    } else if (go == m_btnDetail.Get()) {
        if (!m_url.empty()) engine::Application::OpenURL(m_url);
    }
}

void PanelPopupNoti::OnBackButton() {
    OutNow(false);
}

}  // namespace client

/*
 * Prepares the global hooks that the start-up screens use and takes them back afterwards. The
 * constructor points the legal-text, service and log hooks at its own members, so what the screens
 * report lands there, and the destructor detaches the hooks again. Tests press buttons with Click,
 * test visibility with Shown and read the recordings.
 */
#pragma once
// The screen framework's test scene with the start-up screens registered, their terms in English and
// Korean, a recording legal-text layer and a recording of the music volume the screens set.

#include <string>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/screens/StartupScreens.h"
#include "platform/sdk/LegalTextDownloads.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client::test {

class RecordingMusicVolume final : public IMatchAudio {
public:
    std::vector<float> bgmVolumes;
    void SetBGMVolume(const AudioClipPtr&, float volume) override { bgmVolumes.push_back(volume); }
};

class StartupScreensFixture : public PopupFixture {
public:
    StartupScreensFixture() {
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en],Korean [ko]\n"
            "TitleLoadingText,Loading,로딩 중\n"
            "Profile_NicknamePopUp_Desc,Use {0} to {1} letters,{0}~{1}자\n"
            "Profile_NicknamePopUp_Err_Long,From {0} to {1} letters,{0}~{1}자입니다\n"
            "Profile_NicknamePopUp_Err_NoCharacter,No blanks at the ends,공백 불가\n"
            "Profile_NicknamePopUp_Err_Invalid,Not allowed,사용 불가\n"
            "Profile_NicknamePopUp_Err_Same,Same as now,현재와 같음\n"
            "Profile_NicknamePopUp_Err_BadWord,{0} is not allowed,{0} 사용 불가\n"
            "Profile_NicknamePopUp_Success,Changed,변경됨\n");
        RegisterStartupScreens();
        sdk::LegalTexts::Set(&legal);
        // Registered under the interface type, so that a request for IMatchAudio finds the
        // recorder.
        services.Register(static_cast<IMatchAudio*>(&neighbours));
        FlowServices::MakeCurrent(&services);
        StartupScreens::SetLog([this](const std::string& line) { screenLog.push_back(line); });
    }
    // The body runs before the members are destroyed, so these three hooks are cleared while
    // legal, services and screenLog still exist.
    ~StartupScreensFixture() {
        StartupScreens::SetLog(nullptr);
        FlowServices::MakeCurrent(nullptr);
        sdk::LegalTexts::Set(nullptr);
    }

    // A click on a button as the touch router delivers it.
    static void Click(const engine::Ref<engine::GameObject>& button) { Click(button.Get()); }
    static void Click(engine::GameObject* button) {
        // A null button ends Click alone; the calling test goes on after the recorded failure.
        ASSERT_NE(button, nullptr);
        ui::UICamera::Notify(button, "OnClick");
    }
    // An object that is itself active under a hidden parent counts as not shown, as does an empty
    // reference.
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->ActiveInHierarchy(); }

    sdk::RecordingLegalTextDownloads legal;
    RecordingMusicVolume neighbours;
    FlowServices services;
    std::vector<std::string> screenLog;
};

}  // namespace client::test

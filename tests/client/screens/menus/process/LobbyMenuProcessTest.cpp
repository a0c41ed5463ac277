// The client process taps the lobby popups against the devserver's peers: the gift is accepted,
// the equipped skill levelled up, both rankings read and the vibration setting changed and read
// again at the next start, and an outfit set bought and worn; the game server's account store shows
// the outcome afterwards.
#include <gtest/gtest.h>

#include "platform/engine/SettingsStore.h"
#include "servers/game/CAccountStore.h"
#include "tests/apps/client/ClientProcesses.h"

namespace client::test {
namespace {

using namespace client_process;

constexpr const char* kEnterLobby = "wait-phase Create; request create-character 1001 1002; wait-phase Main";

TEST(LobbyMenuProcess, MailSkillRankingAndSettingsAreUsedAndTheStoreShowsTheOutcome) {
    TempFolder folder("client-menus");
    Devserver devserver(folder.Path(), {"--start-gold", "10000"});
    ASSERT_TRUE(devserver.Ready);
    const std::string script =
        std::string(kEnterLobby) +
        "; open PanelMail; tap BtnAccept; wait-overlay on; wait-overlay off"
        "; expect-log recv ReceiveGiftAck; tap BtnBack"
        "; open PanelPopupSkill; tap BtnUpgrade; wait-overlay on; wait-overlay off"
        "; expect-log recv LevelUpSkillAck; tap BtnClose"
        "; open PanelPopupRanking; expect-log recv SearchRankingAck; tap BtnTabAll; tap BtnExit"
        "; open PanelPopupSetting; tap BtnVibrationOff; tap BtnClose; expect-no-notice; quit";
    Lines lines;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(folder.Path() / "data"), {"--script", script}), lines), 0)
        << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"open PanelMail", "recv ReceiveGiftAck", "gifts 0"})) << Joined(lines);
    EXPECT_TRUE(Has(lines, "skills 1:2* ")) << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"open PanelPopupRanking", "recv SearchRankingAck", "recv SearchRankingAck"}))
        << Joined(lines);

    {
        engine::SettingsStore settings(folder.Path() / "data" / "settings.db");
        EXPECT_EQ(settings.GetInt("PlayerPrefs_Vibration_OnOff"), 0) << "the switch is stored";
    }

    // The next start reads the switch back and turns it on again.
    Lines again;
    ASSERT_EQ(
        RunClient(With(devserver.ClientArgs(folder.Path() / "data"),
                       {"--script", "wait-phase Main; open PanelPopupSetting; tap BtnVibrationOn; quit"}),
                  again),
        0)
        << Joined(again);
    {
        engine::SettingsStore settings(folder.Path() / "data" / "settings.db");
        EXPECT_EQ(settings.GetInt("PlayerPrefs_Vibration_OnOff"), 1);
    }

    // The game server's store: the gift claimed, the skill at level 2.
    std::int64_t pid = 0;
    for (const auto& line : lines)
        if (const auto at = line.find("phase Main pid "); at != std::string::npos)
            pid = std::stoll(line.substr(at + 15));
    ASSERT_GT(pid, 0) << Joined(lines);
    servers::game::CAccountStore store(folder.Path() / "accounts.db");
    const auto account = store.Load(pid);
    ASSERT_TRUE(account);
    EXPECT_TRUE(store.Gifts(pid).empty());
    ASSERT_FALSE(account->Skills.empty());
    EXPECT_EQ(account->Skills[0].SkillID, 1);
    EXPECT_EQ(account->Skills[0].Level, 2);
}

// The outfit popup: the second set is brought to the centre, bought with gold and put on; the game
// server's store holds it worn and the gold paid.
TEST(LobbyMenuProcess, AnOutfitSetIsBoughtWithGoldAndWornAndTheStoreHoldsIt) {
    TempFolder folder("client-outfits");
    Devserver devserver(folder.Path(), {"--start-gold", "10000"});
    ASSERT_TRUE(devserver.Ready);
    const std::string script =
        std::string(kEnterLobby) +
        "; open PanelPopupCustomize; expect-label InUse \"In use\"; tap Set2"
        "; expect-label Cost 1,500; tap BtnBuy; wait-overlay on; wait-overlay off"
        "; expect-log recv BuyCustomizeSetAck; tap BtnEquip; wait-overlay on; wait-overlay off"
        "; expect-log recv EquipCustomizeSetAck; expect-label InUse \"In use\"; tap BtnExit"
        "; expect-no-notice; quit";
    Lines lines;
    ASSERT_EQ(RunClient(With(devserver.ClientArgs(folder.Path() / "data"), {"--script", script}), lines), 0)
        << Joined(lines);
    EXPECT_TRUE(InOrder(lines, {"open PanelPopupCustomize", "tap BtnBuy", "recv NotifyCustomizeSetInfo",
                                "recv NotifyMoneyInfo", "account gold 8500", "recv BuyCustomizeSetAck",
                                "tap BtnEquip", "recv NotifyCustomizeSetInfo", "recv EquipCustomizeSetAck"}))
        << Joined(lines);

    const std::string pid = PidIn(lines, "Main");
    ASSERT_FALSE(pid.empty()) << Joined(lines);
    servers::game::CAccountStore store(folder.Path() / "accounts.db");
    const auto account = store.Load(std::stoll(pid));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->Gold, 10000 - 1500);
    ASSERT_EQ(account->Sets.size(), 1u);
    EXPECT_EQ(account->Sets[0].SetID, 2);
    EXPECT_TRUE(account->Sets[0].Equipped);
}

}  // namespace
}  // namespace client::test

/*
 * Checks the push manager against a recording notification backend: the channel it registers, when
 * it clears notifications, what a scheduled one carries and how pending ones are ordered. The
 * fixture installs the recorder before a test creates the manager and removes it afterwards. The
 * tests then read back the recorder's calls, channels and sent notifications. The ordering test
 * works on plain values and needs no manager.
 */
#include "client/services/PushManager.h"

#include <gtest/gtest.h>

#include "platform/engine/HeadlessDriver.h"
#include "platform/sdk/LocalNotifications.h"

namespace client {
namespace {

class PushManagerTest : public ::testing::Test {
protected:
    void SetUp() override { sdk::Notifications::Set(&notifications); }
    // The backend is held by pointer and the recorder is a member of this fixture, so the pointer
    // is cleared before the recorder is destroyed.
    void TearDown() override { sdk::Notifications::Set(nullptr); }

    engine::HeadlessDriver driver;
    sdk::RecordingLocalNotifications notifications;
};

TEST_F(PushManagerTest, StartRegistersTheChannelThenClears) {
    auto* push = engine::GameObject::Create("Push")->AddComponent<PushManager>();
    driver.Step();
    EXPECT_EQ(notifications.calls,
              (std::vector<std::string>{"RegisterNotificationChannel", "CancelAllNotifications"}));
    ASSERT_EQ(notifications.channels.size(), 1u);
    const sdk::NotificationChannel& channel = notifications.channels[0];
    EXPECT_EQ(channel.Id, "com.corvalen.tarvik");
    EXPECT_EQ(channel.Name, "Tarvik Channel");
    EXPECT_EQ(channel.Description, "Generic notifications");
    EXPECT_EQ(static_cast<int>(channel.importance), 2);
    EXPECT_TRUE(channel.Group.empty());
    EXPECT_FALSE(channel.CanBypassDnd || channel.CanShowBadge || channel.EnableLights ||
                 channel.EnableVibration);
    EXPECT_EQ(push->m_maxCount, 50);
    EXPECT_EQ(PushManager::Instance(), push);
}

TEST_F(PushManagerTest, PauseAndResumeCancelEverythingAndScheduleNothing) {
    auto* push = engine::GameObject::Create("Push")->AddComponent<PushManager>();
    driver.Step();
    // Drops the calls logged by the start, so the log holds just what pause and resume add.
    notifications.calls.clear();
    push->OnApplicationPause(true);
    EXPECT_EQ(notifications.calls, (std::vector<std::string>{"CancelAllNotifications"}));
    push->OnApplicationPause(false);
    EXPECT_EQ(notifications.calls,
              (std::vector<std::string>{"CancelAllNotifications", "CancelAllNotifications"}));
    EXPECT_TRUE(notifications.sent.empty());
    push->MakePush();
    push->Return();
    // Clearing calls does not touch this count: one from the start, two from pause and resume, and
    // two more from MakePush and Return together.
    EXPECT_EQ(notifications.cancelAllCount, 5);
}

TEST_F(PushManagerTest, OneNotificationCarriesItsTextsIconsAndFireTime) {
    auto* push = engine::GameObject::Create("Push")->AddComponent<PushManager>();
    // PlayPush reads the clock itself, so its fire time cannot be compared with one exact value.
    // Clock readings before and after the call bracket it: the time must lie between before + 90 s
    // and after + 90 s.
    const engine::DateTime before = engine::DateTime::Now();
    push->PlayPush(90, "Come back", "Your chest is ready");
    const engine::DateTime after = engine::DateTime::Now();
    ASSERT_EQ(notifications.sent.size(), 1u);
    const auto& sent = notifications.sent[0];
    EXPECT_EQ(sent.channelId, "com.corvalen.tarvik");
    EXPECT_EQ(sent.notification.Title, "Come back");
    EXPECT_EQ(sent.notification.Text, "Your chest is ready");
    EXPECT_EQ(sent.notification.SmallIcon, "icon_0");
    EXPECT_EQ(sent.notification.LargeIcon, "icon_1");
    EXPECT_GE(sent.notification.FireTime.Ticks(), before.AddSeconds(90).Ticks());
    EXPECT_LE(sent.notification.FireTime.Ticks(), after.AddSeconds(90).Ticks());
}

TEST_F(PushManagerTest, PendingNotificationsOrderSoonestFirst) {
    // soon and same both have time 10 but different texts, and must still compare equal.
    const PushManager::PushInfo soon(10, "a", "b"), later(20, "c", "d"), same(10, "e", "f");
    EXPECT_LT(PushManager::ComparePushTime(soon, later), 0);
    EXPECT_GT(PushManager::ComparePushTime(later, soon), 0);
    EXPECT_EQ(PushManager::ComparePushTime(soon, same), 0);
}

}  // namespace
}  // namespace client

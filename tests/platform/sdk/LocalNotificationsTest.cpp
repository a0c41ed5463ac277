/*
 * Installs a recording layer as the global one, sends calls through the global accessor and then
 * reads what the recorder kept.
 */
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>

namespace sdk {
namespace {

TEST(LocalNotifications, TheInstalledLayerRecordsEveryCallInOrder) {
    RecordingLocalNotifications notifications;
    Notifications::Set(&notifications);
    NotificationChannel channel;
    channel.Id = "id";
    Notifications::Get().RegisterNotificationChannel(channel);
    LocalNotification one;
    one.Title = "t";
    Notifications::Get().SendNotification(one, "id");
    Notifications::Get().CancelAllNotifications();
    // The recorder is a local object, so it is taken out while it still exists; the cancel that
    // follows must not reach it.
    Notifications::Set(nullptr);
    Notifications::Get().CancelAllNotifications();  // the default layer, not the test's
    EXPECT_EQ(notifications.calls, (std::vector<std::string>{"RegisterNotificationChannel",
                                                             "SendNotification", "CancelAllNotifications"}));
    ASSERT_EQ(notifications.sent.size(), 1u);
    EXPECT_EQ(notifications.sent[0].notification.Title, "t");
    EXPECT_EQ(notifications.sent[0].channelId, "id");
    // The count stays at 1 although two cancels were made.
    EXPECT_EQ(notifications.cancelAllCount, 1);
}

}  // namespace
}  // namespace sdk

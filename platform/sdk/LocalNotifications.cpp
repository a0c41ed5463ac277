/*
 * Notes each notification call by name in one ordered list and keeps its arguments in others, so
 * order and content can both be read back. Notifications hands out this recorder until another
 * layer is installed.
 */
#include "platform/sdk/LocalNotifications.h"

namespace sdk {
namespace {

ILocalNotifications* g_notifications = nullptr;

}  // namespace

void RecordingLocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    calls.emplace_back("RegisterNotificationChannel");
    channels.push_back(channel);
}

void RecordingLocalNotifications::CancelAllNotifications() {
    calls.emplace_back("CancelAllNotifications");
    // The entries in `sent` stay, so that list is the history of sends and not what is still
    // scheduled.
    ++cancelAllCount;
}

void RecordingLocalNotifications::SendNotification(const LocalNotification& notification,
                                                   const std::string& channelId) {
    calls.emplace_back("SendNotification");
    sent.push_back({notification, channelId});
}

ILocalNotifications& Notifications::Get() {
    static RecordingLocalNotifications fallback;
    return g_notifications ? *g_notifications : fallback;
}

void Notifications::Set(ILocalNotifications* notifications) {
    g_notifications = notifications;
}

}  // namespace sdk

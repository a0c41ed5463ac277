/*
 * Ties local notifications to the app's life cycle. Start registers the channel that PlayPush
 * later names when it sends, then clears what an earlier run left. Going to the background clears
 * and schedules again, and coming back clears.
 */
#include "client/services/PushManager.h"

#include <algorithm>

#include "platform/engine/DateTime.h"
#include "platform/sdk/LocalNotifications.h"

namespace client {

void PushManager::Start() {
    sdk::NotificationChannel channel;
    channel.Id = kChannelId;
    channel.Name = kChannelName;
    channel.Description = kChannelDescription;
    channel.importance = sdk::Importance::Low;
    sdk::Notifications::Get().RegisterNotificationChannel(channel);
    ClearPush();
}

void PushManager::OnApplicationPause(bool paused) {
    if (paused)
        MakeCallBackPush();
    else
        ClearPush();
}

void PushManager::ClearPush() {
    sdk::Notifications::Get().CancelAllNotifications();
}

void PushManager::MakeCallBackPush() {
    ClearPush();
    // Nothing in the client queues notifications, so the list is empty at every pause.
    m_pending.clear();
    // Soonest first, so the limit below drops the latest ones; the stable sort keeps equal times
    // in list order.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const PushInfo& a, const PushInfo& b) { return ComparePushTime(a, b) < 0; });
    // A negative m_maxCount counts as 0. Converted to size_t without the clamp, it would become a
    // huge number and lift the limit.
    const std::size_t count = std::min(m_pending.size(), static_cast<std::size_t>(std::max(0, m_maxCount)));
    for (std::size_t i = 0; i < count; ++i)
        PlayPush(m_pending[i].remainTime, m_pending[i].title, m_pending[i].message);
}

void PushManager::PlayPush(double remainTime, const std::string& title, const std::string& message) {
    sdk::LocalNotification notification;
    notification.Title = title;
    notification.Text = message;
    notification.SmallIcon = kSmallIcon;
    notification.LargeIcon = kLargeIcon;
    // The delay becomes a clock time counted from this call.
    notification.FireTime = engine::DateTime::Now().AddSeconds(remainTime);
    sdk::Notifications::Get().SendNotification(notification, kChannelId);
}

int PushManager::ComparePushTime(const PushInfo& a, const PushInfo& b) {
    return a.remainTime < b.remainTime ? -1 : (a.remainTime > b.remainTime ? 1 : 0);
}

}  // namespace client

#pragma once
// The device's local notifications as the client schedules them: a channel, notifications at a
// local fire time on a channel, and cancelling all of the app's. The installed layer records every
// call and shows nothing; it is also the fake of the tests.

#include <string>
#include <vector>

#include "platform/engine/DateTime.h"

namespace sdk {

// The platform's importance scale.
enum class Importance : int { None = 0, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    Importance importance = Importance::Default;
    std::string Group;
    bool CanBypassDnd = false;
    bool CanShowBadge = false;
    bool EnableLights = false;
    bool EnableVibration = false;
};

struct LocalNotification {
    std::string Title;
    std::string Text;
    std::string SmallIcon;
    std::string LargeIcon;
    engine::DateTime FireTime;  // device local time
};

class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    /// Cancels every scheduled notification of the app and removes every shown one.
    virtual void CancelAllNotifications() = 0;
    virtual void SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
};

class RecordingLocalNotifications final : public ILocalNotifications {
public:
    struct Sent {
        LocalNotification notification;
        std::string channelId;
    };
    std::vector<NotificationChannel> channels;
    std::vector<Sent> sent;
    int cancelAllCount = 0;
    std::vector<std::string>
        calls;  // "RegisterNotificationChannel", "CancelAllNotifications", "SendNotification"

    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    void CancelAllNotifications() override;
    void SendNotification(const LocalNotification& notification, const std::string& channelId) override;
};

// The installed layer; null puts the recording default back.
class Notifications {
public:
    [[nodiscard]] static ILocalNotifications& Get();
    static void Set(ILocalNotifications* notifications);
};

}  // namespace sdk

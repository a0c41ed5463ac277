#pragma once
// The app's local notifications: registers the notification channel, clears every notification when
// the app starts or returns to the foreground, and schedules the pending ones when it goes to the
// background.

#include <string>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"

namespace client {

class PushManager : public MonoObjectSingletonInScene<PushManager> {
public:
    struct PushInfo {
        PushInfo(double remainTime, std::string title, std::string message)
            : remainTime(remainTime), title(std::move(title)), message(std::move(message)) {}
        double remainTime;  // seconds from now
        std::string title;
        std::string message;
    };

    static constexpr const char* kChannelId = "com.corvalen.tarvik";
    static constexpr const char* kChannelName = "Tarvik Channel";
    static constexpr const char* kChannelDescription = "Generic notifications";
    static constexpr const char* kSmallIcon = "icon_0";
    static constexpr const char* kLargeIcon = "icon_1";

    int m_maxCount = 50;

    void Start() override;
    void OnApplicationPause(bool paused) override;

    void ClearPush();
    void MakeCallBackPush();
    void MakePush() { MakeCallBackPush(); }
    void Return() { ClearPush(); }
    void PlayPush(double remainTime, const std::string& title, const std::string& message);
    [[nodiscard]] static int ComparePushTime(const PushInfo& a, const PushInfo& b);

private:
    std::vector<PushInfo> m_pending;
};

}  // namespace client

#pragma once
// The flow's calls of the platform services in one client: the attribution events, the consent answer
// forgotten on a log-out, and the bad-word list's language listener.

#include "client/services/AnalyticsManagers.h"

namespace client {

class PlatformServices final : public AttributionPlatformServices {
public:
    void GDPRClear() override;
    void RegistBadWordEventListener() override;
};

}  // namespace client

/*
 * Forwards the two calls to their owners; the consent clear is skipped when no consent manager
 * exists.
 */
#include "client/services/PlatformServices.h"

#include "client/services/BadWordFilter.h"
#include "client/services/GDPRManager.h"

namespace client {

void PlatformServices::GDPRClear() {
    if (GDPRManager* gdpr = GDPRManager::Instance_noneCreate()) gdpr->Clear();
}

void PlatformServices::RegistBadWordEventListener() {
    BadWordFilter::RegistBadWordEventListener();
}

}  // namespace client

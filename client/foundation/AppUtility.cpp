/*
 * Asks an Android helper class over the engine's bridge whether a package is installed.
 */
#include "client/foundation/AppUtility.h"

#include <variant>

#include "platform/engine/AndroidBridge.h"

namespace client {

bool AppUtility::IsAppInstalled(std::string_view checkAppString) {
    const engine::AndroidValue answer =
        engine::AndroidBridge::CallStatic("zid.ariruzodo.doradur.Odivudi", "IsAppInstalled",
                                          {std::string("activity"), std::string(checkAppString)});
    // get_if yields null for another type, so an answer that is no bool means false.
    const bool* installed = std::get_if<bool>(&answer);
    return installed && *installed;
}

}  // namespace client

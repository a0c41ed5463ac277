#pragma once
// The bundles open at one time, by bundle name. Opening a bundle whose name is open already gives
// the open handle, as the engine allows one loaded bundle per name.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/AssetBundle.h"

namespace engine {

class BundleRegistry {
public:
    // The open bundle of the same name, else the newly opened one; none with `error` set.
    [[nodiscard]] BundleHandle Open(std::vector<std::uint8_t> bytes, std::string& error);
    // The open, live bundle of that name, or none.
    [[nodiscard]] BundleHandle Find(const std::string& name) const;
    [[nodiscard]] std::vector<BundleHandle> OpenBundles() const;

private:
    std::map<std::string, std::weak_ptr<AssetBundle>> m_bundles;
};

}  // namespace engine

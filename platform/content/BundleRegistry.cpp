/*
 * Shares open bundles by name through weak references, so the registry itself keeps no bundle
 * alive; lookups skip entries that have expired or are no longer alive.
 */
#include "platform/content/BundleRegistry.h"

namespace engine {

BundleHandle BundleRegistry::Open(std::vector<std::uint8_t> bytes, std::string& error) {
    BundleHandle opened = AssetBundle::Open(std::move(bytes), error);
    if (!opened) return nullptr;
    // The name is known only once the bytes are opened, so a duplicate is opened first and then
    // dropped in favour of the live bundle.
    if (BundleHandle held = Find(opened->Name())) return held;
    m_bundles[opened->Name()] = opened;
    return opened;
}

BundleHandle BundleRegistry::Find(const std::string& name) const {
    const auto found = m_bundles.find(name);
    if (found == m_bundles.end()) return nullptr;
    BundleHandle bundle = found->second.lock();
    return bundle && bundle->IsAlive() ? bundle : nullptr;
}

std::vector<BundleHandle> BundleRegistry::OpenBundles() const {
    std::vector<BundleHandle> out;
    for (const auto& [name, weak] : m_bundles)
        if (BundleHandle bundle = weak.lock(); bundle && bundle->IsAlive()) out.push_back(bundle);
    return out;
}

}  // namespace engine

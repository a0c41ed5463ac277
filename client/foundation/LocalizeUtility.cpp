#include "client/foundation/LocalizeUtility.h"

#include <algorithm>

#include "client/foundation/Utility.h"
#include "platform/localization/LocalizationManager.h"

namespace client {

using localization::LocalizationManager;

namespace {
// OnLocalized as one delegate, so that unsubscribing it finds the subscription.
const engine::Delegate<void()>& OnLocalizedHandler() {
    static const engine::Delegate<void()> handler([] { LocalizeUtility::OnLocalized(); });
    return handler;
}
}  // namespace

std::string LocalizeUtility::Localize(std::string_view term) {
    if (term.empty()) return {};
    if (auto t = LocalizationManager::GetTranslation(term, true, 0, true)) return *t;
    // A known term without a translation in this language reads as empty; an unknown one as itself.
    return LocalizationManager::Source().HasTerm(term) ? std::string() : std::string(term);
}

std::string LocalizeUtility::LocalizeFormatArgs(std::string_view term,
                                                std::span<const FormatArg> args) noexcept {
    try {
        if (term.empty()) return {};
        const std::string format = Localize(term);
        if (format.empty()) return {};
        return Utility::SafeFormat(Utility::UICulture(), format, args);
    } catch (...) {
        return {};
    }
}

LocalizeUtility::Entry* LocalizeUtility::Find(const engine::Behaviour* script) {
    for (Entry& e : s_dicEventCallbacks())
        if (e.script.Get() == script) return &e;
    return nullptr;
}

// Components destroyed without unregistering leave the registry, so that no callback of theirs runs.
void LocalizeUtility::PurgeDestroyed() {
    std::erase_if(s_dicEventCallbacks(), [](const Entry& e) { return !e.script; });
}

void LocalizeUtility::ObserveLocalizeEvent(engine::Behaviour* script, bool is_add, const Callback& callback) {
    if (!script || !script->IsAlive()) return;
    PurgeDestroyed();
    if (is_add) {
        if (!callback) return;
        if (!Find(script)) s_dicEventCallbacks().push_back({engine::Ref<engine::Behaviour>(script), {}});
        callback();
        // The callback may have unregistered or destroyed the component.
        if (Entry* e = Find(script)) {
            if (std::find(e->callbacks.begin(), e->callbacks.end(), callback) == e->callbacks.end())
                e->callbacks.push_back(callback);
        }
        auto& changed = LocalizationManager::OnLocalizeEvent();
        changed.Remove(OnLocalizedHandler());
        changed.Add(OnLocalizedHandler());
    } else if (Entry* e = Find(script)) {
        e->callbacks.clear();
    }
}

void LocalizeUtility::ObserveLocalizeEvent(const Callback& callback, bool is_add) {
    if (!callback) return;
    auto& changed = LocalizationManager::OnLocalizeEvent();
    if (is_add) {
        callback();
        if (!changed.Contains(callback)) changed.Add(callback);
    } else {
        changed.Remove(callback);
    }
}

void LocalizeUtility::OnLocalized() {
    PurgeDestroyed();
    // Callbacks may register or unregister while this runs: walk a snapshot, and skip components
    // destroyed or emptied on the way.
    const std::vector<Entry> snapshot = s_dicEventCallbacks();
    for (const Entry& e : snapshot) {
        for (const Callback& cb : e.callbacks) {
            Entry* live = Find(e.script.Get());
            if (!e.script || !live) break;
            if (cb && std::find(live->callbacks.begin(), live->callbacks.end(), cb) != live->callbacks.end())
                cb();
        }
    }
}

std::size_t LocalizeUtility::RegisteredCallbackCount(const engine::Behaviour* script) {
    const Entry* e = Find(script);
    return e ? e->callbacks.size() : 0;
}

void LocalizeUtility::Reset() {
    s_dicEventCallbacks().clear();
    LocalizationManager::OnLocalizeEvent().Remove(OnLocalizedHandler());
}

}  // namespace client

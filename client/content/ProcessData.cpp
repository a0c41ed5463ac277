/*
 * Keeps the requests of one bundle load: which resources were asked for, under which kind, and
 * which callbacks wait for them. AddCallback records the resource through AddResName and then
 * stores the callback in its kind's list; Execute later takes the matching callbacks out of those
 * lists and calls them with the asset handle it was given. listResNames only grows here, so
 * cancelling or serving a callback leaves the request in place. No lock is taken, so calls from
 * several threads need ordering by the caller.
 */
#include "client/content/ProcessData.h"

#include <algorithm>

namespace VRAXAssets {

std::shared_ptr<ProcessData> ProcessData::GetEmpty(std::string asset_name, std::string source_asset_name,
                                                   bool use_async_load) {
    auto data = std::make_shared<ProcessData>();
    data->bundleName = std::move(asset_name);
    data->sourceBundleName = std::move(source_asset_name);
    data->useAsyncLoad = use_async_load;
    return data;
}

void ProcessData::ClearBundle() {
    // Unload needs the handle, so it comes before reset; afterwards the handle is empty and a
    // second call does nothing.
    if (assetBundle) assetBundle->Unload(false);
    assetBundle.reset();
}

std::optional<engine::AssetType> ProcessData::GetResType(LoadKind kind) noexcept {
    switch (kind) {
        case LoadKind::Image:
            return engine::AssetType::Texture2D;
        case LoadKind::GameObject:
            return engine::AssetType::GameObject;
        case LoadKind::Sound:
            return engine::AssetType::AudioClip;
        case LoadKind::Ani:
            return engine::AssetType::AnimationClip;
        // Atlas and GameObject give the same engine type, so a kind cannot be worked back from its
        // type.
        case LoadKind::Atlas:
            return engine::AssetType::GameObject;
        case LoadKind::Text:
            return engine::AssetType::TextAsset;
        case LoadKind::Material:
            return engine::AssetType::Material;
        case LoadKind::Scene:
            return std::nullopt;
    }
    return std::nullopt;
}

void ProcessData::AddResName(LoadKind kind, const std::string& res_name) {
    if (kind == LoadKind::Scene) {
        listResNames.emplace_back(res_name, std::nullopt);
        return;
    }
    // Name and kind together decide what is a duplicate: "hero" asked for twice as Image leaves
    // one entry, but as Atlas and then as GameObject leaves two.
    const std::pair<std::string, std::optional<LoadKind>> pair{res_name, kind};
    if (std::find(listResNames.begin(), listResNames.end(), pair) == listResNames.end())
        listResNames.push_back(pair);
}

void ProcessData::AddCallback(LoadKind kind, std::shared_ptr<const void> identity,
                              std::function<void(const engine::AssetHandle&, const std::string&)> invoke,
                              const std::string& res_name, const std::string& file_name) {
    // Recorded before the identity test, so a null identity still requests the resource but stores
    // no callback.
    AddResName(kind, res_name);
    if (!identity) return;
    auto& list = lists[static_cast<int>(kind)];
    if (!list) list.emplace();
    // file_name is not compared: the same callback and resource under another file_name is
    // dropped, and the first file_name stays.
    for (const CallbackData& held : *list)
        if (held.callback == identity && held.res_name == res_name) return;
    list->push_back({std::move(identity), std::move(invoke), res_name, file_name});
}

void ProcessData::CancelCallback(LoadKind kind, const std::shared_ptr<const void>& identity,
                                 const std::string& res_name) {
    auto& list = lists[static_cast<int>(kind)];
    if (!list) return;
    std::erase_if(*list, [&](const CallbackData& held) {
        return held.callback == identity && held.res_name == res_name;
    });
}

// An optional list stays engaged after its last callback is removed, hence the test for both
// presence and content.
bool ProcessData::IsExistDelegate() const noexcept {
    return std::any_of(lists.begin(), lists.end(), [](const auto& list) { return list && !list->empty(); });
}

void ProcessData::Execute(const std::string& res_name, const engine::AssetHandle& asset) {
    // A callback that adds one for a later kind and the same name has it served in this same call;
    // one added for its own or an earlier kind waits for the next Execute.
    for (int kind = 0; kind < kLoadKindCount; ++kind) {
        const bool scene = kind == static_cast<int>(LoadKind::Scene);
        // Take this kind's waiting callbacks out first: each is called once even if a callback
        // stores a new one for the same name while this runs.
        std::vector<CallbackData> due;
        auto& list = lists[kind];
        if (!list) continue;
        // erase returns the next element, so only the other branch advances. With waiting names a,
        // b, a and res_name a, both a entries move to due in their stored order and b stays.
        for (auto it = list->begin(); it != list->end();) {
            if (scene || it->res_name == res_name) {
                due.push_back(std::move(*it));
                it = list->erase(it);
            } else {
                ++it;
            }
        }
        for (const CallbackData& callback : due)
            callback.invoke(asset, callback.file_name);
    }
}

}  // namespace VRAXAssets

#pragma once
// The callback kinds of the asset manager. A callback is a shared function: two requests carry the
// same callback when they hold the same handle, which is how a cancel finds what it withdraws.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/content/ContentAsset.h"
#include "platform/ui/UIAtlas.h"

namespace VRAXAssets {

template <class... Args>
using CallbackHandle = std::shared_ptr<const std::function<void(Args...)>>;

// MakeCallback<const std::string&, float>([](const std::string&, float) {...}).
template <class... Args, class F>
CallbackHandle<Args...> MakeCallback(F&& function) {
    return std::make_shared<const std::function<void(Args...)>>(std::forward<F>(function));
}

// (is_default, name, asset): images, scene-object templates and materials.
using delegateImageLoading = CallbackHandle<bool, const std::string&, engine::AssetHandle>;
using delegateGameObjectLoading = CallbackHandle<bool, const std::string&, engine::AssetHandle>;
using delegateMaterialLoading = CallbackHandle<bool, const std::string&, engine::AssetHandle>;
// (name, clip).
using delegateSoundLoading = CallbackHandle<const std::string&, engine::AssetHandle>;
using delegateAniLoading = CallbackHandle<const std::string&, engine::AssetHandle>;
// The requested name of the scene.
using delegateSceneLoading = CallbackHandle<const std::string&>;
// The atlas of the template's atlas component; none when the template carries no such component.
using delegateAtlasLoading = CallbackHandle<std::shared_ptr<const ui::UIAtlas>>;
// The text of the text asset, or none.
using delegateTextLoading = CallbackHandle<const std::optional<std::string>&>;
// Download progress: (bundle name, fraction 0 to 1).
using ProgressCallback = CallbackHandle<const std::string&, float>;

// The kinds in the order in which a delivery serves them.
enum class LoadKind { Ani, GameObject, Image, Sound, Scene, Atlas, Text, Material };
inline constexpr int kLoadKindCount = 8;

}  // namespace VRAXAssets

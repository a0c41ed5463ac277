/*
 * Fills and serves the table that lets data name a component or plain class and reach its fields
 * by text. The first call of Instance builds the registry, whose constructor runs both register
 * functions; each entry goes through Slot, and the Field calls chained after it append accessors
 * in the order written. Readers then go from Find to FindField and use the function objects stored
 * there. Registration order matters where one type holds another, because value types are built
 * once and keep what they saw.
 */
#include "client/content/ScriptTypes.h"

#include "client/content/AssetBundleData.h"
#include "client/content/AssetLoaderImage.h"
#include "client/content/SceneAssetBundleLightmaps.h"
#include "platform/engine/Light.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/UIAtlasComponent.h"

namespace VRAXAssets {

// The primary template is only declared, so registering a field of this enum compiles only with
// this specialisation, which has to come before that use.
template <>
struct ScriptEnumMembers<engine::Light::Type> {
    static const std::vector<std::pair<std::string, std::int64_t>>& Members() {
        // Static because the enum's value type keeps a pointer to this list.
        static const std::vector<std::pair<std::string, std::int64_t>> members{
            {"Directional", 0}, {"Point", 1}, {"Spot", 2}};
        return members;
    }
};

template <>
struct ScriptEnumMembers<engine::LightmapsMode> {
    static const std::vector<std::pair<std::string, std::int64_t>>& Members() {
        static const std::vector<std::pair<std::string, std::int64_t>> members{{"NonDirectional", 0},
                                                                               {"CombinedDirectional", 1}};
        return members;
    }
};

namespace {

// The engine's and the widget kit's components that bundle documents place.
void RegisterEngineTypes(ScriptTypeRegistry& registry) {
    registry.Component<engine::Light>("Light")
        .Field("type", &engine::Light::type)
        .Field("color", &engine::Light::color)
        .Field("intensity", &engine::Light::intensity)
        .Field("range", &engine::Light::range)
        .Field("spotAngle", &engine::Light::spotAngle);
    registry.Component<engine::MeshRenderer>("MeshRenderer")
        .Field("enabled", &engine::MeshRenderer::enabled)
        .Field("sortingOrder", &engine::MeshRenderer::sortingOrder)
        .Field("lightmapIndex", &engine::MeshRenderer::lightmapIndex);
    // Find matches this string, not the C++ class name: "UIAtlas" resolves, "UIAtlasComponent"
    // does not.
    registry.Component<ui::UIAtlasComponent>("UIAtlas")
        .Field("atlasName", &ui::UIAtlasComponent::atlasName)
        .Field("spriteNames", &ui::UIAtlasComponent::spriteNames);
}

// The content layer's own components.
void RegisterContentTypes(ScriptTypeRegistry& registry) {
    registry.Component<AssetBundleEtcData>("AssetBundleEtcData")
        .Field("objLists", &AssetBundleEtcData::objLists)
        .Field("ScriptData", &AssetBundleEtcData::ScriptData)
        .Field("objAttached", &AssetBundleEtcData::objAttached);
    registry.Component<AssetBundleAttachedData>("AssetBundleAttachedData")
        .Field("objAttached", &AssetBundleAttachedData::objAttached);
    registry.Component<AssetBundleNamedStringData>("AssetBundleNamedStringData")
        .Field("m_strName", &AssetBundleNamedStringData::m_strName)
        .Field("m_stringData", &AssetBundleNamedStringData::m_stringData);
    registry.Component<AssetBundleStringData>("AssetBundleStringData")
        .Field("m_stringData", &AssetBundleStringData::m_stringData);
    using Lightmaps = SceneAssetBundleLightmaps;
    // Must precede the component below: its m_RendererInfo field builds the element type once,
    // copying the plain class pointer that this call sets. In the reverse order that copy would
    // stay null.
    registry.Plain<Lightmaps::RendererInfo>("SceneAssetBundleLightmaps.RendererInfo")
        .Field("renderer", &Lightmaps::RendererInfo::renderer)
        .Field("lightmapIndex", &Lightmaps::RendererInfo::lightmapIndex);
    registry.Component<Lightmaps>("SceneAssetBundleLightmaps")
        .Field("m_RendererInfo", &Lightmaps::m_RendererInfo)
        .Field("m_LightingMode", &Lightmaps::m_LightingMode);
    registry.Component<AssetLoaderImage>("AssetLoaderImage")
        .Field("texTarget", &AssetLoaderImage::texTarget)
        .Field("m_filename", &AssetLoaderImage::m_filename)
        .Field("m_isMakePixel", &AssetLoaderImage::m_isMakePixel)
        .Field("m_updateImmediately", &AssetLoaderImage::m_updateImmediately);
}

}  // namespace

const ScriptField* ScriptType::FindField(std::string_view fieldName) const {
    // The first match wins, and the result points into the vector, so adding fields later can
    // invalidate it.
    for (const ScriptField& field : fields)
        if (field.name == fieldName) return &field;
    return nullptr;
}

ScriptTypeRegistry& ScriptTypeRegistry::Instance() {
    static ScriptTypeRegistry registry;
    return registry;
}

ScriptTypeRegistry::ScriptTypeRegistry() {
    // Passes itself along, since calling Instance here would re-enter the static's unfinished
    // initialisation.
    RegisterEngineTypes(*this);
    RegisterContentTypes(*this);
}

const ScriptType* ScriptTypeRegistry::Find(std::string_view name) const {
    const auto found = m_types.find(name);
    return found == m_types.end() ? nullptr : found->second.get();
}

ScriptType& ScriptTypeRegistry::Slot(const std::string& name) {
    auto& slot = m_types[name];
    // A name registered again is reset in place, so ScriptType pointers already handed out stay
    // valid, while ScriptField pointers taken from the old list do not.
    if (!slot) slot = std::make_unique<ScriptType>();
    *slot = ScriptType{};
    slot->name = name;
    return *slot;
}

}  // namespace VRAXAssets

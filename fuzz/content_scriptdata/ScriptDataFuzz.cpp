// Script data documents from bundles: any text either applies to a small object tree or is refused;
// nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/content/AssetIOUtil.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Light.h"

namespace {

// A plain struct with no engine base, registered through Plain rather than Component. FuzzFields
// holds it by shared_ptr, so a document can ask for a nested object as well as flat values.
struct FuzzInner {
    std::int64_t number = 0;
    std::string name;
};

// One field of every kind that the value rules read, so that documents naming "FuzzFields" reach them.
class FuzzFields final : public engine::Component {
public:
    bool flag = false;
    std::int32_t count32 = 0;
    std::int64_t count64 = 0;
    float ratio = 0;
    double exact = 0;
    std::string label;
    std::optional<std::string> maybe;
    engine::Vector2 at2;
    engine::Vector3 at3;
    engine::Vector4 at4;
    engine::Color tint;
    engine::Rect area;
    VRAXAssets::Bounds box;
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Light> light;
    VRAXAssets::TextureRef icon;
    VRAXAssets::AudioClipRef clip;
    VRAXAssets::MaterialRef mat;
    VRAXAssets::ScriptList<std::string> tags;
    VRAXAssets::ScriptList<VRAXAssets::TextureRef> icons;
    std::vector<std::int64_t> numbers;
    std::shared_ptr<FuzzInner> inner;
};

// Ties each name a document may use to a member pointer. A member added to FuzzFields needs its
// own Field line here, because declaring it does not give it a name in the registry.
void Register() {
    auto& registry = VRAXAssets::ScriptTypeRegistry::Instance();
    registry.Plain<FuzzInner>("FuzzInner")
        .Field("number", &FuzzInner::number)
        .Field("name", &FuzzInner::name);
    registry.Component<FuzzFields>("FuzzFields")
        .Field("flag", &FuzzFields::flag)
        .Field("count32", &FuzzFields::count32)
        .Field("count64", &FuzzFields::count64)
        .Field("ratio", &FuzzFields::ratio)
        .Field("exact", &FuzzFields::exact)
        .Field("label", &FuzzFields::label)
        .Field("maybe", &FuzzFields::maybe)
        .Field("at2", &FuzzFields::at2)
        .Field("at3", &FuzzFields::at3)
        .Field("at4", &FuzzFields::at4)
        .Field("tint", &FuzzFields::tint)
        .Field("area", &FuzzFields::area)
        .Field("box", &FuzzFields::box)
        .Field("object", &FuzzFields::object)
        .Field("light", &FuzzFields::light)
        .Field("icon", &FuzzFields::icon)
        .Field("clip", &FuzzFields::clip)
        .Field("mat", &FuzzFields::mat)
        .Field("tags", &FuzzFields::tags)
        .Field("icons", &FuzzFields::icons)
        .Field("numbers", &FuzzFields::numbers)
        .Field("inner", &FuzzFields::inner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression gives the static a value, so Register runs once per process, on the
    // first input, and later inputs share the same registry instance.
    static const bool registered = (Register(), true);
    (void)registered;
    // Made anew for each input and declared before the records and shared assets, so it is
    // destroyed after them.
    engine::HeadlessDriver driver;
    engine::GameObject* root = engine::GameObject::Create("root");
    engine::GameObject* child = engine::GameObject::Create("child");
    child->GetTransform()->SetParent(root->GetTransform(), false);
    child->AddComponent<engine::Light>();
    auto* script = root->AddComponent<VRAXAssets::AssetBundleEtcData>();
    // Two objects for a document to refer to: entry 0 is the root, which also carries the script,
    // and entry 1 is the child with the only Light.
    script->objLists = {root, child};
    // Copied by length, so NUL bytes in the input stay part of the text.
    script->ScriptData.assign(reinterpret_cast<const char*>(data), size);
    // A texture without bytes. A document that points a clip or material field at it pairs that
    // field with an asset of another type.
    auto attached = std::make_shared<engine::ContentAsset>("attached", engine::AssetType::Texture2D,
                                                           std::vector<std::uint8_t>{});
    script->objAttached = {VRAXAssets::ObjectRef{attached}};
    // ApplyScriptData receives this list by pointer. Its result is ignored, since refusal is as
    // good an outcome as success, and whatever records it left are still applied below.
    std::vector<VRAXAssets::PostLoadingAssetInfo> records;
    (void)VRAXAssets::AssetIOUtil::ApplyScriptData(&records, script);
    auto asset = std::make_shared<engine::ContentAsset>("any", engine::AssetType::Texture2D,
                                                        std::vector<std::uint8_t>{});
    // Each record gets the same empty texture, whatever kind of asset it was made for.
    for (const auto& record : records)
        VRAXAssets::AssetIOUtil::ApplyLoadedAsset(&record, asset);
    // Stepping comes last, so the engine runs on the tree as the document and the loaded assets
    // left it.
    driver.Step();
    return 0;
}

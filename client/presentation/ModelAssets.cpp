#include "client/presentation/ModelAssets.h"

#include "client/presentation/ModelResourceAssets.h"
#include "platform/engine/Resources.h"
#include "platform/engine/World.h"

namespace client {

namespace {

ModelAssets* installed = nullptr;

ModelTemplatePtr CodeTemplate(std::string_view path) {
    auto source = engine::Resources::Load(path);
    return source ? std::make_shared<CodeModelTemplate>(std::move(source)) : nullptr;
}

}  // namespace

ModelAssets& ModelAssets::Get() {
    static ModelResourceAssets defaults;
    return installed ? *installed : defaults;
}

void ModelAssets::Set(ModelAssets* assets) {
    installed = assets;
}

ModelTemplatePtr ModelAssets::GetBaseCharacter() {
    return CodeTemplate("Character/PlayerModel");
}

ModelTemplatePtr ModelAssets::GetCharacterBone(int) {
    return CodeTemplate("Character/Bone_Char");
}

std::string CodeModelTemplate::Name() const {
    return m_source->Name();
}

engine::GameObject* CodeModelTemplate::Instantiate(engine::Transform* parent) const {
    return engine::World::Current().Instantiate(m_source, parent);
}

}  // namespace client

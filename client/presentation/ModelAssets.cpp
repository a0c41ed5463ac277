/*
 * Routes the choice of model source through InstalledSource and serves the character body and bone
 * rig from templates built in code, which a source inherits unless it overrides them.
 */
#include "client/presentation/ModelAssets.h"

#include "client/foundation/ClientSlots.h"
#include "client/presentation/ModelResourceAssets.h"
#include "platform/engine/Resources.h"
#include "platform/engine/World.h"

namespace client {

namespace {

// An unknown path gives a null template, not a wrapper around nothing, because
// CodeModelTemplate::Name uses its source unchecked.
ModelTemplatePtr CodeTemplate(std::string_view path) {
    auto source = engine::Resources::Load(path);
    return source ? std::make_shared<CodeModelTemplate>(std::move(source)) : nullptr;
}

}  // namespace

ModelAssets& ModelAssets::Get() {
    return InstalledSource<ModelAssets, ModelResourceAssets>::Get();
}

void ModelAssets::Set(ModelAssets* assets) {
    InstalledSource<ModelAssets, ModelResourceAssets>::Set(assets);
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

// The copy goes into the world that is current at this call, whichever was current at loading.
engine::GameObject* CodeModelTemplate::Instantiate(engine::Transform* parent) const {
    return engine::World::Current().Instantiate(m_source, parent);
}

}  // namespace client

/*
 * Stores templates by path in the current world, so a lookup finds only what was registered in
 * that same world.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/World.h"

namespace engine {

void Resources::Register(std::string path, Template::Builder builder) {
    // The path is copied here because it is moved into the map key below.
    auto tmpl = std::make_shared<const Template>(path, std::move(builder));
    World::Current().GetResources().m_templates[std::move(path)] = std::move(tmpl);
}

std::shared_ptr<const Template> Resources::Load(std::string_view path) {
    auto& all = World::Current().GetResources().m_templates;
    auto it = all.find(path);
    return it == all.end() ? nullptr : it->second;
}

}  // namespace engine

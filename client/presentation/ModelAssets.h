#pragma once
// Where a character model gets its templates and materials: the base character and the bone rig
// are the application's own templates; outfit parts, their materials, in-game items and monsters
// arrive through callbacks, which may run inside the request or frames later. The installed source
// answers every model; the default one asks the built-in resources (ModelResourceAssets), and the
// asset bundles' source (ModelBundleAssets) can be installed instead.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Transform.h"

namespace client {

// A template a model instantiates, whatever it was made from.
class ModelTemplate {
public:
    virtual ~ModelTemplate() = default;
    [[nodiscard]] virtual std::string Name() const = 0;
    // A new active copy under `parent` (none: at the top of the scene); null when it cannot be made.
    [[nodiscard]] virtual engine::GameObject* Instantiate(engine::Transform* parent) const = 0;
};
using ModelTemplatePtr = std::shared_ptr<const ModelTemplate>;
using MaterialPtr = std::shared_ptr<engine::Material>;

// (success, requested name, result).
using TemplateCallback = std::function<void(bool, const std::string&, const ModelTemplatePtr&)>;
using MaterialCallback = std::function<void(bool, const std::string&, const MaterialPtr&)>;

class ModelAssets {
public:
    virtual ~ModelAssets() = default;

    // The installed source, or the default built-in one.
    static ModelAssets& Get();
    // Null puts the default back; the owner keeps its object alive while it is installed.
    static void Set(ModelAssets* assets);

    [[nodiscard]] virtual ModelTemplatePtr GetBaseCharacter();
    // The rig template; the id is ignored.
    [[nodiscard]] virtual ModelTemplatePtr GetCharacterBone(int id);
    // `type` is an ECustomizeType value; a type without an outfit folder fails at once.
    virtual void GetCustomizeItem(int type, const std::string& name, const TemplateCallback& callback) = 0;
    virtual void GetCustomizeItemMaterial(const std::string& name, const MaterialCallback& callback) = 0;
    virtual void GetIngameItem(const std::string& name, const TemplateCallback& callback) = 0;
    virtual void GetMonster(const std::string& name, const TemplateCallback& callback) = 0;
};

// A template built in code (engine::Resources).
class CodeModelTemplate final : public ModelTemplate {
public:
    explicit CodeModelTemplate(std::shared_ptr<const engine::Template> source)
        : m_source(std::move(source)) {}
    [[nodiscard]] std::string Name() const override;
    [[nodiscard]] engine::GameObject* Instantiate(engine::Transform* parent) const override;

private:
    std::shared_ptr<const engine::Template> m_source;
};

}  // namespace client

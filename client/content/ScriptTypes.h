#pragma once
// Script types by name, standing in for the reflection that the bundle script data reader and the
// scene documents need: a registered type has a name, a way to make one (a component added to a
// scene object, or a new instance of a plain class) and its instance fields in declaration order,
// each with its name, a description of its value type and access to the field of a holder.
//
// Field types map from C++ as follows (ScriptTraits):
//   bool, std::int32_t, std::int64_t, float, double       Bool, Int32, Int64, Float, Double
//   std::string, std::optional<std::string>               Text ("none" is empty, or no text)
//   an enum with ScriptEnumMembers<E> specialised         Enum
//   engine::Vector2/3/4, engine::Color, engine::Rect, Bounds
//   engine::Ref<engine::GameObject>                       GameObject
//   engine::Ref<C>, C a component type                    Component (C or a type derived from it)
//   ScriptAsset<K>                                        Asset of kind K
//   ShaderRef                                             Shader
//   std::shared_ptr<P>, P registered as a plain class     Plain
//   ScriptList<E>                                         List of E
//   std::vector<E>                                        Array of E
//
// Assignment (ScriptTraits::Assign) takes a value of the field's own type, an integer into any
// numeric field it fits in, a real into a floating-point field; a component or asset of the field's
// type or of a type derived from it; a none into every field whose type can be none. The script
// data reader narrows this to its own rule first (AssetIOUtil).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentAsset.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Shader.h"
#include "platform/engine/TypeName.h"

namespace VRAXAssets {

enum class ScriptKind {
    Bool,
    Int32,
    Int64,
    Float,
    Double,
    Text,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Color,
    Rect,
    Bounds,
    GameObject,
    Component,
    Asset,
    Shader,
    Plain,
    List,
    Array,
    Other
};

// Asset kinds of fields. Texture is the general texture type, which a 2D texture is; Object takes
// any asset.
enum class ScriptAssetKind { Texture, Texture2D, AudioClip, AnimationClip, Font, Material, Atlas, Object };

// Whether an asset of engine type `type` is a `kind` (a 2D texture is a texture; an atlas is a
// template).
[[nodiscard]] bool AssetIsOfKind(engine::AssetType type, ScriptAssetKind kind) noexcept;

struct Bounds {
    engine::Vector3 Center;
    engine::Vector3 Extents;
    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

struct ScriptType;

// The type of a field or of a list or array element.
struct ScriptValueType {
    ScriptKind kind = ScriptKind::Other;
    std::string name;
    ScriptAssetKind asset = ScriptAssetKind::Object;
    const std::vector<std::pair<std::string, std::int64_t>>* enumMembers = nullptr;
    std::function<bool(const engine::Component&)> isComponent;  // the component is of this type
    const ScriptType* plain = nullptr;
    const ScriptValueType* element = nullptr;
};

struct ScriptNone {};
struct ScriptEnumValue {
    const ScriptValueType* type = nullptr;
    std::int64_t value = 0;
};
// A new instance of a plain class.
struct ScriptInstance {
    const ScriptType* type = nullptr;
    std::shared_ptr<void> object;
};
struct ScriptArray;

using ScriptValue =
    std::variant<ScriptNone, bool, std::int64_t, double, std::string, engine::Vector2, engine::Vector3,
                 engine::Vector4, engine::Color, engine::Rect, Bounds, engine::Ref<engine::GameObject>,
                 engine::Ref<engine::Component>, engine::AssetHandle, std::shared_ptr<const engine::Shader>,
                 ScriptEnumValue, ScriptInstance, std::shared_ptr<ScriptArray>, nlohmann::ordered_json>;

// A new array: its element type and one value a slot (ScriptNone where nothing was kept).
struct ScriptArray {
    const ScriptValueType* element = nullptr;
    std::vector<ScriptValue> items;
};

struct ScriptField {
    std::string name;
    const ScriptValueType* type = nullptr;
    // Assigns when the value fits; false (and nothing changed) otherwise.
    std::function<bool(void* holder, const ScriptValue& value)> assign;
    // Sets the field to its type's default.
    std::function<void(void* holder)> reset;
    // Lists and arrays: the element count, storing at an index (a list pads with empty elements
    // to reach it) and appending (lists). Each is false when the value does not fit.
    std::function<std::size_t(void* holder)> size;
    std::function<bool(void* holder, std::size_t index, const ScriptValue& value)> setElement;
    std::function<bool(void* holder, const ScriptValue& value)> append;
};

struct ScriptType {
    std::string name;
    bool isComponent = false;
    // Components: adds a new one to the object (none when it cannot be added) and gives the field
    // holder of a component of this type (null for another type).
    std::function<engine::Component*(engine::GameObject&)> addComponent;
    std::function<void*(engine::Component&)> holderOf;
    // Plain classes: a new instance.
    std::function<std::shared_ptr<void>()> create;
    std::vector<ScriptField> fields;

    [[nodiscard]] const ScriptField* FindField(std::string_view fieldName) const;
};

template <ScriptAssetKind K>
struct ScriptAsset {
    engine::AssetHandle asset;
};
using TextureRef = ScriptAsset<ScriptAssetKind::Texture>;
using Texture2DRef = ScriptAsset<ScriptAssetKind::Texture2D>;
using AudioClipRef = ScriptAsset<ScriptAssetKind::AudioClip>;
using AnimationClipRef = ScriptAsset<ScriptAssetKind::AnimationClip>;
using FontRef = ScriptAsset<ScriptAssetKind::Font>;
using MaterialRef = ScriptAsset<ScriptAssetKind::Material>;
using AtlasRef = ScriptAsset<ScriptAssetKind::Atlas>;
using ObjectRef = ScriptAsset<ScriptAssetKind::Object>;

// A shader field: an attached shader asset, or a shader the engine found by name.
struct ShaderRef {
    engine::AssetHandle asset;
    std::shared_ptr<const engine::Shader> shader;
};

template <class E>
struct ScriptList : std::vector<E> {
    using std::vector<E>::vector;
};

// Specialise with `static const std::vector<std::pair<std::string, std::int64_t>>& Members()`.
template <class E>
struct ScriptEnumMembers;

// The registered plain class of P; set by ScriptTypeRegistry::Plain<P>.
template <class P>
struct ScriptPlainSlot {
    static inline const ScriptType* type = nullptr;
};

template <class M, class = void>
struct ScriptTraits;

namespace detail {

template <class T>
const T* As(const ScriptValue& value) {
    return std::get_if<T>(&value);
}

inline ScriptValueType MakeType(ScriptKind kind, std::string name) {
    ScriptValueType type;
    type.kind = kind;
    type.name = std::move(name);
    return type;
}

template <class T, ScriptKind K>
struct ExactTraits {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = MakeType(K, std::string(engine::TypeName<T>()));
        return type;
    }
    static bool Assign(T& field, const ScriptValue& value) {
        if (const T* v = As<T>(value)) {
            field = *v;
            return true;
        }
        return false;
    }
};

}  // namespace detail

template <>
struct ScriptTraits<bool> : detail::ExactTraits<bool, ScriptKind::Bool> {};
template <>
struct ScriptTraits<std::int64_t> : detail::ExactTraits<std::int64_t, ScriptKind::Int64> {};
template <>
struct ScriptTraits<engine::Vector2> : detail::ExactTraits<engine::Vector2, ScriptKind::Vector2> {};
template <>
struct ScriptTraits<engine::Vector3> : detail::ExactTraits<engine::Vector3, ScriptKind::Vector3> {};
template <>
struct ScriptTraits<engine::Vector4> : detail::ExactTraits<engine::Vector4, ScriptKind::Vector4> {};
template <>
struct ScriptTraits<engine::Color> : detail::ExactTraits<engine::Color, ScriptKind::Color> {};
template <>
struct ScriptTraits<engine::Rect> : detail::ExactTraits<engine::Rect, ScriptKind::Rect> {};
template <>
struct ScriptTraits<Bounds> : detail::ExactTraits<Bounds, ScriptKind::Bounds> {};

// Assignment widens and narrows where no value is lost; the script data reader applies its own,
// stricter fit rule first (see AssetIOUtil).
template <>
struct ScriptTraits<std::int32_t> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = detail::MakeType(ScriptKind::Int32, "int");
        return type;
    }
    static bool Assign(std::int32_t& field, const ScriptValue& value) {
        const auto* i = detail::As<std::int64_t>(value);
        if (!i || *i < INT32_MIN || *i > INT32_MAX) return false;
        field = static_cast<std::int32_t>(*i);
        return true;
    }
};

template <class F>
struct ScriptTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type =
            detail::MakeType(std::is_same_v<F, double> ? ScriptKind::Double : ScriptKind::Float,
                             std::is_same_v<F, double> ? "double" : "float");
        return type;
    }
    static bool Assign(F& field, const ScriptValue& value) {
        if (const auto* i = detail::As<std::int64_t>(value)) {
            field = static_cast<F>(*i);
            return true;
        }
        if (const auto* d = detail::As<double>(value)) {
            field = static_cast<F>(*d);
            return true;
        }
        return false;
    }
};

template <>
struct ScriptTraits<std::string> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = detail::MakeType(ScriptKind::Text, "string");
        return type;
    }
    static bool Assign(std::string& field, const ScriptValue& value) {
        if (const auto* s = detail::As<std::string>(value)) {
            field = *s;
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field.clear();
            return true;
        }
        return false;
    }
};

template <>
struct ScriptTraits<std::optional<std::string>> {
    static const ScriptValueType& Type() { return ScriptTraits<std::string>::Type(); }
    static bool Assign(std::optional<std::string>& field, const ScriptValue& value) {
        if (const auto* s = detail::As<std::string>(value)) {
            field = *s;
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field.reset();
            return true;
        }
        return false;
    }
};

template <class E>
struct ScriptTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = [] {
            ScriptValueType t = detail::MakeType(ScriptKind::Enum, std::string(engine::TypeName<E>()));
            t.enumMembers = &ScriptEnumMembers<E>::Members();
            return t;
        }();
        return type;
    }
    static bool Assign(E& field, const ScriptValue& value) {
        const auto* v = detail::As<ScriptEnumValue>(value);
        if (!v || v->type != &Type()) return false;
        field = static_cast<E>(v->value);
        return true;
    }
};

template <>
struct ScriptTraits<engine::Ref<engine::GameObject>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = detail::MakeType(ScriptKind::GameObject, "GameObject");
        return type;
    }
    static bool Assign(engine::Ref<engine::GameObject>& field, const ScriptValue& value) {
        if (const auto* go = detail::As<engine::Ref<engine::GameObject>>(value)) {
            field = *go;
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field = nullptr;
            return true;
        }
        return false;
    }
};

template <class C>
struct ScriptTraits<engine::Ref<C>, std::enable_if_t<std::is_base_of_v<engine::Component, C>>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = [] {
            ScriptValueType t = detail::MakeType(ScriptKind::Component, std::string(engine::TypeName<C>()));
            t.isComponent = [](const engine::Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
            return t;
        }();
        return type;
    }
    static bool Assign(engine::Ref<C>& field, const ScriptValue& value) {
        if (const auto* c = detail::As<engine::Ref<engine::Component>>(value)) {
            C* typed = dynamic_cast<C*>(c->Get());
            if (!typed && c->Get()) return false;
            field = typed;
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field = nullptr;
            return true;
        }
        return false;
    }
};

template <ScriptAssetKind K>
struct ScriptTraits<ScriptAsset<K>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = [] {
            static constexpr const char* kNames[] = {"Texture", "Texture2D", "AudioClip", "AnimationClip",
                                                     "Font",    "Material",  "UIAtlas",   "Object"};
            ScriptValueType t = detail::MakeType(ScriptKind::Asset, kNames[static_cast<int>(K)]);
            t.asset = K;
            return t;
        }();
        return type;
    }
    static bool Assign(ScriptAsset<K>& field, const ScriptValue& value) {
        if (const auto* a = detail::As<engine::AssetHandle>(value)) {
            if (*a && !AssetIsOfKind((*a)->Type(), K)) return false;
            field.asset = *a;
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field.asset = nullptr;
            return true;
        }
        return false;
    }
};

template <>
struct ScriptTraits<ShaderRef> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = detail::MakeType(ScriptKind::Shader, "Shader");
        return type;
    }
    static bool Assign(ShaderRef& field, const ScriptValue& value) {
        if (const auto* a = detail::As<engine::AssetHandle>(value)) {
            if (*a && (*a)->Type() != engine::AssetType::Shader) return false;
            field = {*a, nullptr};
            return true;
        }
        if (const auto* s = detail::As<std::shared_ptr<const engine::Shader>>(value)) {
            field = {nullptr, *s};
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field = {};
            return true;
        }
        return false;
    }
};

template <class P>
struct ScriptTraits<std::shared_ptr<P>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = [] {
            ScriptValueType t = detail::MakeType(ScriptKind::Plain, std::string(engine::TypeName<P>()));
            t.plain = ScriptPlainSlot<P>::type;
            return t;
        }();
        return type;
    }
    static bool Assign(std::shared_ptr<P>& field, const ScriptValue& value) {
        if (const auto* i = detail::As<ScriptInstance>(value)) {
            if (!i->type || i->type != ScriptPlainSlot<P>::type) return false;
            field = std::static_pointer_cast<P>(i->object);
            return true;
        }
        if (detail::As<ScriptNone>(value)) {
            field = nullptr;
            return true;
        }
        return false;
    }
};

template <class E>
struct ScriptTraits<ScriptList<E>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = [] {
            ScriptValueType t =
                detail::MakeType(ScriptKind::List, "List<" + ScriptTraits<E>::Type().name + ">");
            t.element = &ScriptTraits<E>::Type();
            return t;
        }();
        return type;
    }
    // Lists are filled in place, never assigned whole.
    static bool Assign(ScriptList<E>&, const ScriptValue&) { return false; }
};

template <class E>
struct ScriptTraits<std::vector<E>> {
    static const ScriptValueType& Type() {
        static const ScriptValueType type = [] {
            ScriptValueType t = detail::MakeType(ScriptKind::Array, ScriptTraits<E>::Type().name + "[]");
            t.element = &ScriptTraits<E>::Type();
            return t;
        }();
        return type;
    }
    static bool Assign(std::vector<E>& field, const ScriptValue& value) {
        const auto* array = detail::As<std::shared_ptr<ScriptArray>>(value);
        if (detail::As<ScriptNone>(value)) {
            field.clear();
            return true;
        }
        if (!array || !*array || (*array)->element != &ScriptTraits<E>::Type()) return false;
        std::vector<E> items((*array)->items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!detail::As<ScriptNone>((*array)->items[i]))
                (void)ScriptTraits<E>::Assign(items[i], (*array)->items[i]);
        field = std::move(items);
        return true;
    }
};

// Builds the field list of one type.
template <class T>
class ScriptTypeBuilder {
public:
    explicit ScriptTypeBuilder(ScriptType& type) : m_type(type) {}

    template <class M, class C>
    requires std::is_base_of_v<C, T> ScriptTypeBuilder& Field(std::string name, M C::*member) {
        ScriptField field;
        field.name = std::move(name);
        field.type = &ScriptTraits<M>::Type();
        field.assign = [member](void* holder, const ScriptValue& value) {
            return ScriptTraits<M>::Assign(static_cast<T*>(holder)->*member, value);
        };
        field.reset = [member](void* holder) { static_cast<T*>(holder)->*member = M{}; };
        if constexpr (requires(M m) {
                          m.size();
                          typename M::value_type;
                      } &&
                      !std::is_same_v<M, std::string>) {
            using E = typename M::value_type;
            constexpr bool isList = std::is_base_of_v<ScriptList<E>, M>;
            field.size = [member](void* holder) { return (static_cast<T*>(holder)->*member).size(); };
            field.setElement = [member](void* holder, std::size_t index, const ScriptValue& value) {
                auto& items = static_cast<T*>(holder)->*member;
                E element{};
                if (!detail::As<ScriptNone>(value) && !ScriptTraits<E>::Assign(element, value)) return false;
                if (index < items.size()) {
                    items[index] = std::move(element);
                    return true;
                }
                if constexpr (!isList) {
                    return false;
                } else {
                    items.resize(index);
                    items.push_back(std::move(element));
                    return true;
                }
            };
            if constexpr (isList)
                field.append = [member](void* holder, const ScriptValue& value) {
                    E element{};
                    if (!ScriptTraits<E>::Assign(element, value)) return false;
                    (static_cast<T*>(holder)->*member).push_back(std::move(element));
                    return true;
                };
        }
        m_type.fields.push_back(std::move(field));
        return *this;
    }

private:
    ScriptType& m_type;
};

// The process-wide registry; the engine's and the content layer's types register on first use.
class ScriptTypeRegistry {
public:
    [[nodiscard]] static ScriptTypeRegistry& Instance();

    // The type registered under `name`, or null.
    [[nodiscard]] const ScriptType* Find(std::string_view name) const;

    // Registers (or replaces) component type C under `name`.
    template <class C>
    ScriptTypeBuilder<C> Component(const std::string& name) {
        ScriptType& type = Slot(name);
        type.isComponent = true;
        type.addComponent = [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<C>(); };
        type.holderOf = [](engine::Component& c) -> void* { return dynamic_cast<C*>(&c); };
        return ScriptTypeBuilder<C>(type);
    }
    // Registers (or replaces) plain class P under `name`; register it before any type holding it.
    template <class P>
    ScriptTypeBuilder<P> Plain(const std::string& name) {
        ScriptType& type = Slot(name);
        type.isComponent = false;
        type.create = [] { return std::static_pointer_cast<void>(std::make_shared<P>()); };
        ScriptPlainSlot<P>::type = &type;
        return ScriptTypeBuilder<P>(type);
    }

private:
    ScriptTypeRegistry();
    ScriptType& Slot(const std::string& name);
    std::map<std::string, std::unique_ptr<ScriptType>, std::less<>> m_types;
};

}  // namespace VRAXAssets

/*
 * Turns the JSON script data document carried by a bundle object into components on live game
 * objects, and later puts in the assets that had to be loaded separately. CheckScriptData finds
 * the data component, ApplyScriptData parses it within caps and gathers its roots and attached
 * assets, and ParseScriptData adds the components and fills their fields through the recursive
 * Deserialize. An asset that is named but not attached becomes a record in the caller's list
 * instead of a value. Once such an asset is loaded, the caller passes its record to
 * ApplyLoadedAsset, which writes through the holder kept in it.
 */
#include "client/content/AssetIOUtil.h"

#include <charconv>

#include "client/content/AssetScriptText.h"
#include "platform/engine/Log.h"

namespace VRAXAssets {

namespace {

using Json = nlohmann::ordered_json;
using Roots = std::vector<engine::GameObject*>;

// The pointer leads into the JSON document, so it is valid only while the document stays alive and
// unchanged. Null means the member is not a string.
const std::string* TextOf(const Json& member) {
    return member.is_string() ? member.get_ptr<const std::string*>() : nullptr;
}

// The JSON value as the parser gives it.
ScriptValue PlainValue(const Json& member) {
    if (member.is_null()) return ScriptNone{};
    if (member.is_boolean()) return member.get<bool>();
    if (member.is_number_integer()) {
        // The parser marks non-negative integers as unsigned. Those above INT64_MAX would wrap to
        // negative as int64, so 9223372036854775808 becomes a double, while 9223372036854775807
        // stays an integer.
        if (member.is_number_unsigned() &&
            member.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<double>(member.get<std::uint64_t>());
        return member.get<std::int64_t>();
    }
    if (member.is_number_float()) return member.get<double>();
    if (member.is_string()) return member.get<std::string>();
    // Only JSON arrays and objects reach this point, and they are passed on as JSON.
    return member;
}

// Tries the member names first, as an exact match with spaces included, then reads the text as a
// decimal number. The number is not checked against the members, so "7" gives 7 even where no
// member has that value.
std::optional<std::int64_t> EnumValue(const ScriptValueType& type, const std::string& text) {
    if (type.enumMembers)
        for (const auto& [name, value] : *type.enumMembers)
            if (name == text) return value;
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.remove_suffix(1);
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // The whole trimmed text has to be the number: " 12 " gives 12, while "12x", a blank text and
    // a number beyond 64 bits give nothing. A leading plus sign fails too, since from_chars does
    // not take one.
    if (trimmed.empty() || ec != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return number;
}

// An asset named by text: the attached asset of that name, else the text itself.
std::optional<ScriptValue> AssetReference(const Json& member, const AttachedAssets* attached) {
    const std::string* text = TextOf(member);
    // An empty name counts as no value, so the field is left as it is instead of being cleared.
    if (!text || text->empty()) return std::nullopt;
    if (attached)
        if (const auto found = attached->find(*text); found != attached->end())
            return ScriptValue(found->second);
    return ScriptValue(*text);
}

// The value is exactly of the type (elements and plain-class fields keep only such values).
bool IsExactly(const ScriptValueType& type, const ScriptValue& value) {
    switch (type.kind) {
        case ScriptKind::Bool:
            return std::holds_alternative<bool>(value);
        case ScriptKind::Int64:
            return std::holds_alternative<std::int64_t>(value);
        case ScriptKind::Double:
            return std::holds_alternative<double>(value);
        case ScriptKind::Int32:
        case ScriptKind::Float:
            return false;  // the parser gives 64-bit integers and doubles only
        case ScriptKind::Text:
            return std::holds_alternative<std::string>(value);
        case ScriptKind::Enum: {
            const auto* e = std::get_if<ScriptEnumValue>(&value);
            // Enum types are compared by address, so a value is exact only for the very type
            // object that Deserialize was given when it made the value.
            return e && e->type == &type;
        }
        case ScriptKind::Vector2:
            return std::holds_alternative<engine::Vector2>(value);
        case ScriptKind::Vector3:
            return std::holds_alternative<engine::Vector3>(value);
        case ScriptKind::Vector4:
            return std::holds_alternative<engine::Vector4>(value);
        case ScriptKind::Color:
            return std::holds_alternative<engine::Color>(value);
        case ScriptKind::Rect:
            return std::holds_alternative<engine::Rect>(value);
        case ScriptKind::Bounds:
            return std::holds_alternative<Bounds>(value);
        case ScriptKind::GameObject: {
            const auto* go = std::get_if<engine::Ref<engine::GameObject>>(&value);
            // A reference that is held but empty is refused as well.
            return go && *go;
        }
        case ScriptKind::Component: {
            // Our component types are often abstract bases (Renderer): a component of the field's
            // type is kept whatever its most derived type.
            const auto* c = std::get_if<engine::Ref<engine::Component>>(&value);
            return c && *c && type.isComponent && type.isComponent(**c);
        }
        case ScriptKind::Asset: {
            const auto* a = std::get_if<engine::AssetHandle>(&value);
            return a && *a && AssetIsOfKind((*a)->Type(), type.asset);
        }
        case ScriptKind::Shader: {
            const auto* a = std::get_if<engine::AssetHandle>(&value);
            return (a && *a && (*a)->Type() == engine::AssetType::Shader) ||
                   std::holds_alternative<std::shared_ptr<const engine::Shader>>(value);
        }
        case ScriptKind::Plain: {
            const auto* i = std::get_if<ScriptInstance>(&value);
            return i && i->type == type.plain;
        }
        case ScriptKind::Array: {
            const auto* a = std::get_if<std::shared_ptr<ScriptArray>>(&value);
            // Element types are compared by address too; the Array case of Deserialize copies the
            // pointer from the field's type, so its own results match.
            return a && *a && (*a)->element == type.element;
        }
        case ScriptKind::List:
            return false;
        case ScriptKind::Other:
            // PlainValue leaves only arrays and objects as JSON, so a plain number or text is not
            // exact for this kind.
            return std::holds_alternative<Json>(value);
    }
    return false;
}

// The script data rule for component fields: a JSON integer fits 64-bit integer and floating-point
// fields, a real only double fields.
bool FitsField(const ScriptValueType& type, const ScriptValue& value) {
    if (type.kind == ScriptKind::Int32) return false;
    // A Float field takes 2 but not 2.5. ParseScriptData resets a field whose value is refused
    // here.
    if (type.kind == ScriptKind::Float) return std::holds_alternative<std::int64_t>(value);
    return true;
}

// Under the Assignment rule every value passes and the field's own assign decides; otherwise the
// value must match the type exactly, with no conversion.
bool Keep(const ScriptValueType& type, const ScriptValue& value, AssetIOUtil::FitRule rule) {
    return rule == AssetIOUtil::FitRule::Assignment || IsExactly(type, value);
}

// The name to load later, which exists while the value is still text; any other value leaves the
// record without a name.
std::optional<std::string> RecordName(const ScriptValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return std::nullopt;
}

// Refuses a document above the caps while it is parsed, before it is built.
class CappedParse {
public:
    bool operator()(int depth, Json::parse_event_t event, Json&) {
        if (depth > AssetIOUtil::kMaxDepth) m_over = true;
        // Each scalar, object and array counts once, the outermost included. Keys and closing
        // brackets are not counted.
        if (event == Json::parse_event_t::value || event == Json::parse_event_t::object_start ||
            event == Json::parse_event_t::array_start)
            if (++m_values > AssetIOUtil::kMaxMembers) m_over = true;
        // The flag stays set, so after the first breach every later event is refused and nothing
        // more is added to the result.
        return !m_over;
    }
    [[nodiscard]] bool Over() const { return m_over; }

private:
    std::size_t m_values = 0;
    bool m_over = false;
};

}  // namespace

// Both texture kinds accept a 2D texture, and an atlas is accepted as a GameObject asset because
// it arrives as a template carrying the atlas component. Object accepts any asset.
bool AssetIsOfKind(engine::AssetType type, ScriptAssetKind kind) noexcept {
    switch (kind) {
        case ScriptAssetKind::Texture:
        case ScriptAssetKind::Texture2D:
            return type == engine::AssetType::Texture2D;
        case ScriptAssetKind::AudioClip:
            return type == engine::AssetType::AudioClip;
        case ScriptAssetKind::AnimationClip:
            return type == engine::AssetType::AnimationClip;
        case ScriptAssetKind::Font:
            return type == engine::AssetType::Font;
        case ScriptAssetKind::Material:
            return type == engine::AssetType::Material;
        case ScriptAssetKind::Atlas:
            return type == engine::AssetType::GameObject;
        case ScriptAssetKind::Object:
            return true;
    }
    return false;
}

std::optional<nlohmann::ordered_json> AssetIOUtil::ParseDocument(std::string_view text) {
    // The size is checked first, so an oversized text costs no parsing at all.
    if (text.size() > kMaxDocumentBytes) return std::nullopt;
    CappedParse cap;
    // The parser stores its callback by value; std::ref makes it count in this object, without
    // which Over() would read an untouched copy. The final false turns a syntax error into a
    // discarded value instead of an exception.
    Json parsed = Json::parse(text.begin(), text.end(), std::ref(cap), false);
    // Both tests are needed: a refused inner value is just left out of its parent, so a document
    // over the caps can come back looking whole.
    if (cap.Over() || parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// The holder points at the component without owning it; the life token lets later users notice
// that it has gone. The type is kept by address and must outlive every holder and record made from
// it.
ScriptHolder AssetIOUtil::HolderOf(engine::Component& component, const ScriptType& type) {
    ScriptHolder holder;
    holder.object = type.holderOf ? type.holderOf(component) : nullptr;
    holder.type = &type;
    holder.life = component.LifeToken();
    holder.watched = true;
    return holder;
}

bool AssetIOUtil::CheckScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                  engine::GameObject* root) {
    AssetBundleEtcData* data = root ? root->GetComponent<AssetBundleEtcData>() : nullptr;
    return ApplyScriptData(result_listDataToLoad, data);
}

// The first root that carries a data component decides the result, even when its document fails;
// the roots after it are not looked at.
bool AssetIOUtil::CheckScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                  const Roots& roots) {
    for (engine::GameObject* root : roots) {
        if (!root) continue;
        if (AssetBundleEtcData* data = root->GetComponent<AssetBundleEtcData>())
            return ApplyScriptData(result_listDataToLoad, data);
    }
    return ApplyScriptData(result_listDataToLoad, nullptr);
}

// Returns true when the document was a JSON object and there was at least one root to apply it to.
// That says nothing about how many components or fields were set.
bool AssetIOUtil::ApplyScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                  AssetBundleEtcData* data_script) {
    if (!data_script) return false;
    // A document that cannot be used returns here, which leaves the data component in place.
    const auto document = ParseDocument(data_script->ScriptData);
    if (!document || !document->is_object()) return false;
    AttachedAssets attached;
    for (const ObjectRef& asset : data_script->objAttached)
        if (asset.asset) attached.emplace(asset.asset->Name(), asset.asset);  // the first of a name stays
    Roots roots;
    for (const auto& root : data_script->objLists)
        roots.push_back(root.Get());
    const bool applied = !roots.empty();
    if (applied)
        ParseScriptData(result_listDataToLoad, *document, roots, attached.empty() ? nullptr : &attached);
    // The document is used up even when there were no roots, so a later check does not apply it a
    // second time and add the components again. The caller's pointer to the data component is dead
    // from here on.
    engine::Object::DestroyImmediate(data_script);
    return applied;
}

// Works in two passes: it first adds every component, then fills the fields. A field may therefore
// refer to a component that a later entry of the document adds, which a single pass would not find
// yet.
void AssetIOUtil::ParseScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                  const Json& script_data, const Roots& roots,
                                  const AttachedAssets* dic_attached, FitRule rule) {
    if (!script_data.is_object()) return;
    struct Added {
        engine::Ref<engine::Component> component;
        const ScriptType* type;
        const Json* data;
    };
    // The data pointers lead into script_data, so the document must not change until both passes
    // are done.
    std::vector<Added> added;
    const ScriptTypeRegistry& registry = ScriptTypeRegistry::Instance();
    for (const auto& [key, value] : script_data.items()) {
        // The type name is the part of the key before '#', so "Door#2" looks up "Door", and one
        // document can hold several components of a type under distinct keys. A key without '#' is
        // taken whole.
        const ScriptType* type = registry.Find(std::string_view(key).substr(0, key.find('#')));
        if (!type || !type->isComponent) continue;
        if (!value.is_object() || !value.contains("pos") || !value.contains("data") ||
            !value["pos"].is_string())
            continue;
        engine::GameObject* target =
            AssetScriptText::GetTargetObjectByPath(roots, value["pos"].get<std::string>());
        if (!target) continue;
        engine::Component* component = type->addComponent(*target);
        if (!component) continue;
        added.push_back({component, type, &value["data"]});
    }
    for (const Added& entry : added) {
        // The reference is resolved again because adding the other components or setting their
        // fields may have destroyed this one.
        engine::Component* component = entry.component.Get();
        if (!component || !entry.data->is_object()) continue;
        const ScriptHolder holder = HolderOf(*component, *entry.type);
        for (const ScriptField& field : entry.type->fields) {
            // An assignment can end the component's life, so this is asked before each field and
            // not just once.
            if (!holder.IsAlive()) break;
            std::optional<ScriptValue> value = Deserialize(roots, *field.type, field.name, *entry.data,
                                                           holder, result_listDataToLoad, dic_attached, rule);
            // No value means that the member is absent, unusable or, for a list, already appended;
            // the field keeps what it has.
            if (!value) continue;
            if (IsPostLoadingType(*field.type, *value, dic_attached)) {
                // Number 0 marks the field itself; elements are numbered from 1. Without a list
                // from the caller the name is dropped and the field is left alone.
                if (result_listDataToLoad)
                    result_listDataToLoad->push_back({field.type, RecordName(*value), holder, field.name, 0});
                continue;
            }
            // The text "null" clears a field. The test comes after the one for assets to load, so
            // it does not apply to names that were recorded.
            if (const auto* text = std::get_if<std::string>(&*value); text && *text == "null")
                *value = ScriptNone{};
            const bool fits = rule == FitRule::Assignment || FitsField(*field.type, *value);
            // A value that was given but does not fit resets the field instead of leaving the old
            // value. An Int32 field with 5 in the document is reset under the stricter rule, as
            // the 5 arrives as a 64-bit integer.
            if (!fits || !field.assign(holder.object, *value)) field.reset(holder.object);
        }
    }
}

// Reads the member data_name of script_data as target_type, calling itself for elements and for
// the fields of plain classes. An empty optional tells the caller to leave its target alone,
// whereas ScriptNone is a real value meaning none. Judging whether the value fits is left to the
// caller.
std::optional<ScriptValue> AssetIOUtil::Deserialize(const Roots& roots, const ScriptValueType& target_type,
                                                    const std::string& data_name, const Json& script_data,
                                                    const ScriptHolder& parent_class,
                                                    std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                                    const AttachedAssets* dic_attached, FitRule rule) {
    if (!script_data.is_object()) return std::nullopt;
    const auto found = script_data.find(data_name);
    if (found == script_data.end()) return std::nullopt;
    const Json& member = *found;
    switch (target_type.kind) {
        case ScriptKind::List: {
            // A holder that already has a container stands for an element, so a list directly
            // inside a list is refused here. A list in a plain class is fine, because its holder
            // starts without a container.
            if (!member.is_object() || parent_class.container || !parent_class.type) return std::nullopt;
            const ScriptField* field = parent_class.type->FindField(data_name);
            if (!field || !field->append) return std::nullopt;
            ScriptHolder list = parent_class;
            list.container = field;
            // Only the keys "0" to n - 1 are read (n members): after a gap the last keys are never
            // reached. Elements go after those the list holds already.
            const std::size_t count = member.size();
            for (std::size_t k = 0; k < count; ++k) {
                auto element = Deserialize(roots, *target_type.element, std::to_string(k), member, list,
                                           result_listDataToLoad, dic_attached, rule);
                if (!element) continue;
                if (IsPostLoadingType(*target_type.element, *element, dic_attached)) {
                    if (result_listDataToLoad)
                        result_listDataToLoad->push_back({target_type.element, RecordName(*element), list,
                                                          data_name, static_cast<std::int32_t>(k + 1)});
                } else if (rule == FitRule::Assignment || FitsField(*target_type.element, *element)) {
                    (void)field->append(parent_class.object, *element);  // skipped when it does not fit
                }
            }
            // The elements went straight into the list, so there is no value for the caller to
            // assign; returning one would make it overwrite or reset the list.
            return std::nullopt;
        }
        case ScriptKind::Array: {
            if (!member.is_object()) return std::nullopt;
            auto array = std::make_shared<ScriptArray>();
            array->element = target_type.element;
            // Every slot starts as none and stays so if its element is missing, refused or still
            // to be loaded. With the keys "0" and "2" the array has two slots: the first is
            // filled, the second stays none and "2" is not read.
            array->items.assign(member.size(), ScriptNone{});
            ScriptHolder holder = parent_class;
            // Records name the holder's object and this field, not the array built here, because
            // the caller has yet to assign it.
            if (parent_class.type) holder.container = parent_class.type->FindField(data_name);
            for (std::size_t i = 0; i < array->items.size(); ++i) {
                auto element = Deserialize(roots, *target_type.element, std::to_string(i), member, holder,
                                           result_listDataToLoad, dic_attached, rule);
                if (!element) continue;
                // This comes before the test for assets to load, so under the stricter rule an
                // asset name that is still text is dropped and not recorded.
                if (!Keep(*target_type.element, *element, rule)) continue;
                if (IsPostLoadingType(*target_type.element, *element, dic_attached)) {
                    // Key "0" is recorded as number 1, which ApplyLoadedAsset turns back into
                    // index 0. Without a field to deliver to, no record is made.
                    if (result_listDataToLoad && holder.container)
                        result_listDataToLoad->push_back({target_type.element, RecordName(*element), holder,
                                                          data_name, static_cast<std::int32_t>(i + 1)});
                } else {
                    array->items[i] = std::move(*element);
                }
            }
            return ScriptValue(array);
        }
        case ScriptKind::Enum: {
            const std::string* text = TextOf(member);
            if (!text) return std::nullopt;
            const auto value = EnumValue(target_type, *text);
            if (!value) return std::nullopt;
            return ScriptValue(ScriptEnumValue{&target_type, *value});
        }
        case ScriptKind::Component: {
            const std::string* text = TextOf(member);
            engine::GameObject* target =
                text ? AssetScriptText::GetTargetObjectByPath(roots, *text) : nullptr;
            if (!target) return std::nullopt;
            for (const auto& component : target->Components())
                if (component->IsAlive() && target_type.isComponent && target_type.isComponent(*component))
                    return ScriptValue(engine::Ref<engine::Component>(component.get()));
            // The object was found but has no such component, which gives none; a path that leads
            // nowhere gives no value and leaves the field alone.
            return ScriptValue(ScriptNone{});
        }
        case ScriptKind::Plain: {
            if (!member.is_object() || !target_type.plain || !target_type.plain->create) return std::nullopt;
            ScriptInstance instance{target_type.plain, target_type.plain->create()};
            ScriptHolder holder;
            holder.object = instance.object.get();
            holder.type = target_type.plain;
            // Shares ownership of the new object, so a record that outlives this call still has
            // something to write to. Component holders rely on the life token instead.
            holder.keep = instance.object;
            for (const ScriptField& field : target_type.plain->fields) {
                auto value = Deserialize(roots, *field.type, field.name, member, holder,
                                         result_listDataToLoad, dic_attached, rule);
                if (!value) continue;
                // A refused value leaves the field as create() made it; unlike component fields,
                // those of a plain class are not reset.
                if (!Keep(*field.type, *value, rule)) continue;
                if (IsPostLoadingType(*field.type, *value, dic_attached)) {
                    if (result_listDataToLoad)
                        result_listDataToLoad->push_back(
                            {field.type, RecordName(*value), holder, field.name, 0});
                } else {
                    (void)field.assign(holder.object, *value);
                }
            }
            return ScriptValue(instance);
        }
        case ScriptKind::GameObject: {
            const std::string* text = TextOf(member);
            engine::GameObject* target =
                text ? AssetScriptText::GetTargetObjectByPath(roots, *text) : nullptr;
            if (!target) return std::nullopt;
            return ScriptValue(engine::Ref<engine::GameObject>(target));
        }
        case ScriptKind::Vector2:
        case ScriptKind::Vector3:
        case ScriptKind::Vector4:
        case ScriptKind::Color:
        case ScriptKind::Rect: {
            const std::string* text = TextOf(member);
            if (!text) return std::nullopt;
            auto read = [&]() -> std::optional<ScriptValue> {
                switch (target_type.kind) {
                    case ScriptKind::Vector2:
                        if (auto v = AssetScriptText::GetVector2(*text)) return *v;
                        break;
                    case ScriptKind::Vector3:
                        if (auto v = AssetScriptText::GetVector3(*text)) return *v;
                        break;
                    case ScriptKind::Vector4:
                        if (auto v = AssetScriptText::GetVector4(*text)) return *v;
                        break;
                    case ScriptKind::Color:
                        if (auto v = AssetScriptText::GetColor(*text)) return *v;
                        break;
                    // The outer cases let five kinds in and four are handled above, so this is
                    // Rect. A new kind added to the outer cases needs its own case here, or it
                    // would be read as a Rect.
                    default:
                        if (auto v = AssetScriptText::GetRect(*text)) return *v;
                        break;
                }
                return std::nullopt;
            };
            return read();
        }
        case ScriptKind::Bounds: {
            if (!member.is_object()) return std::nullopt;
            // A part that is missing, not text or unreadable becomes a default vector, so any JSON
            // object yields bounds.
            auto part = [&member](const char* key) {
                const auto it = member.find(key);
                if (it == member.end() || !it->is_string()) return engine::Vector3{};
                return AssetScriptText::GetVector3(it->get<std::string>()).value_or(engine::Vector3{});
            };
            return ScriptValue(Bounds{part("Center"), part("Extents")});
        }
        case ScriptKind::Asset:
            return AssetReference(member, dic_attached);
        case ScriptKind::Shader: {
            const std::string* text = TextOf(member);
            if (!text) return std::nullopt;
            // An attached asset of that name wins over a shader the engine knows. If neither
            // exists the result is none, which clears the field instead of keeping its old shader.
            if (dic_attached)
                if (const auto it = dic_attached->find(*text); it != dic_attached->end())
                    return ScriptValue(it->second);
            if (auto shader = engine::Shader::Find(*text)) return ScriptValue(shader);
            return ScriptValue(ScriptNone{});
        }
        default:
            // The form of the JSON decides the value here, not the field's type: 3 becomes a
            // 64-bit integer even for a Float or Text field, and the caller then checks the fit.
            return PlainValue(member);
    }
}

// Tells whether a value has to wait for a separate load. An asset whose name is among the attached
// ones is already at hand, so that is ruled out before the field's kind is looked at.
bool AssetIOUtil::IsPostLoadingType(const ScriptValueType& type, const ScriptValue& obj_returned,
                                    const AttachedAssets* dic_attached) {
    if (dic_attached)
        if (const auto* asset = std::get_if<engine::AssetHandle>(&obj_returned);
            asset && *asset && dic_attached->contains((*asset)->Name()))
            return false;
    if (type.kind != ScriptKind::Asset) return false;
    // Names for the other asset kinds, such as Texture2D or Material, are not recorded and go on
    // to the ordinary fit and assign steps.
    return type.asset == ScriptAssetKind::Texture || type.asset == ScriptAssetKind::AudioClip ||
           type.asset == ScriptAssetKind::AnimationClip || type.asset == ScriptAssetKind::Font;
}

void AssetIOUtil::ApplyLoadedAsset(const PostLoadingAssetInfo* target,
                                   const engine::AssetHandle& loaded_asset) {
    // The load may finish long after the record was made, so the holder is checked again before
    // its object is touched.
    if (!target || !loaded_asset || !target->variable.IsAlive()) return;
    const ScriptHolder& holder = target->variable;
    const ScriptValue value(loaded_asset);
    if (holder.container) {
        const ScriptField& field = *holder.container;
        // Element numbers start at 1, so number 3 writes index 2; a 0 here would wrap to a huge
        // index.
        if (target->number < 1 || !field.setElement) return;
        (void)field.setElement(holder.object, static_cast<std::size_t>(target->number - 1), value);
        return;
    }
    if (!holder.type) return;
    // The field is found again by its recorded name, since a record for a whole field carries no
    // pointer to it.
    const ScriptField* field = holder.type->FindField(target->variable_name);
    // A field takes an asset of its own type (a 2D texture counts as a texture).
    if (field && field->type->kind == ScriptKind::Asset &&
        AssetIsOfKind(loaded_asset->Type(), field->type->asset))
        (void)field->assign(holder.object, value);
}

}  // namespace VRAXAssets

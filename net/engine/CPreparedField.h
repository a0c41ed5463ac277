#pragma once
// One field of a record or message: its name, the type of its slot and access to it on an instance,
// with the descriptor of its type. A class lists its fields, in wire order, from `Fields()`:
//
//     static constexpr auto Fields() { return std::tuple{Field("Level", &T::Level), Field("Name", &T::Name)};
//     }
//
// A record field is held as std::optional<Record> (absent is the null record); its descriptor is the
// record's own, as the wire knows no difference.

#include <string_view>
#include <typeindex>

namespace VRAX::Engine::NetworkCommon {

class CPreparedType;

/// One entry of a class's field list: the field's name and member pointer.
template <class C, class M>
struct FieldDecl {
    std::string_view Name;
    M C::*Member;
};

template <class C, class M>
[[nodiscard]] constexpr FieldDecl<C, M> Field(std::string_view name, M C::*member) noexcept {
    return {name, member};
}

/// The field itself, as the descriptor sees it.
struct CFieldInfo {
    std::string_view Name;
    std::type_index FieldType;
    void* (*Address)(void* instance) = nullptr;
};

class CPreparedField {
public:
    CPreparedField(CFieldInfo fieldInfo, const CPreparedType* preparedType) noexcept
        : m_FieldInfo(fieldInfo), m_PreparedType(preparedType) {}

    [[nodiscard]] std::string_view Name() const noexcept { return m_FieldInfo.Name; }
    [[nodiscard]] const CFieldInfo& FieldInfo() const noexcept { return m_FieldInfo; }
    [[nodiscard]] const CPreparedType* PreparedType() const noexcept { return m_PreparedType; }

    /// The field of `instance` when it has type F, else null.
    template <class F>
    [[nodiscard]] F* GetValue(void* instance) const noexcept {
        if (instance == nullptr || m_FieldInfo.FieldType != typeid(F)) return nullptr;
        return static_cast<F*>(m_FieldInfo.Address(instance));
    }
    template <class F>
    [[nodiscard]] const F* GetValue(const void* instance) const noexcept {
        return GetValue<F>(const_cast<void*>(instance));
    }
    /// Stores `value` into the field of `instance`; false when there is no instance or the type differs.
    template <class F>
    bool SetValue(void* instance, F value) const {
        F* field = GetValue<F>(instance);
        if (field == nullptr) return false;
        *field = std::move(value);
        return true;
    }

private:
    CFieldInfo m_FieldInfo;
    const CPreparedType* m_PreparedType;
};

}  // namespace VRAX::Engine::NetworkCommon

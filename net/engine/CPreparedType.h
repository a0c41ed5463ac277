#pragma once
// The descriptor of one wire type, prepared once and cached by full type name for the whole process
// (CProtocolMethodManager's descriptor cache). It names the type's kind, value code, fields in wire
// order or element types, the send options of a message type, and carries the compiled encoder and
// decoder of the type, so that encoding and decoding only follow descriptors.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedField.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/CProtocolOption.h"
#include "net/engine/ProtocolDataAttribute.h"
#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetworkCommon {

/// A message type: a record that is a message object and declares its id.
template <class T>
concept ProtocolMessage =
    WireClass<T> && std::is_base_of_v<IProtocolData, T> && std::is_default_constructible_v<T> && requires {
    { T::ProtocolData } -> std::convertible_to<ProtocolDataAttribute>;
};

class CPreparedType {
public:
    using WriteFunction = void (*)(CBinaryWriter& writer, const void* obj);
    using ReadFunction = bool (*)(CBinaryReader& reader, void* out, bool& isDataMissing);
    using CreateFunction = std::unique_ptr<IProtocolData> (*)();
    /// Writes a received message's data into `room` and answers how many bytes it wrote: a copy, a
    /// decryption or a decompression of what `source` describes.
    using FillFunction = std::size_t (*)(const void* source, std::span<std::uint8_t> room);
    using DecodeWithRoomFunction = std::unique_ptr<IProtocolData> (*)(std::size_t room, FillFunction fill,
                                                                      const void* source);

    /// The cached descriptor of T, prepared now when the cache has none. A descriptor is registered before
    /// its fields and elements are prepared, so a type that contains itself finds its own descriptor.
    ///
    /// Preparation is serialised: a thread that meets a descriptor still being completed by another
    /// waits for it. The encoder and decoder of a descriptor are set before it enters the cache.
    template <WireType T>
    static const CPreparedType* Prepare();

    [[nodiscard]] std::type_index Type() const noexcept { return m_Type; }
    [[nodiscard]] EDataType DataType() const noexcept { return m_DataType; }
    [[nodiscard]] ETypeCode TypeCode() const noexcept { return m_TypeCode; }
    [[nodiscard]] bool IsNullable() const noexcept { return m_IsNullable; }
    [[nodiscard]] const std::optional<CProtocolOption>& ProtocolOption() const noexcept {
        return m_ProtocolOption;
    }
    [[nodiscard]] const std::vector<CPreparedField>& PreparedFields() const noexcept {
        return m_PreparedFields;
    }
    [[nodiscard]] const std::vector<const CPreparedType*>& ElementTypes() const noexcept {
        return m_ElementTypes;
    }
    [[nodiscard]] const std::string& FullName() const noexcept { return m_FullName; }
    /// The type's own name: the full name after its last '.' or '+'.
    [[nodiscard]] std::string_view Name() const noexcept;

    /// The first field of that name (exact, case-sensitive), or null.
    [[nodiscard]] const CPreparedField* FindField(std::string_view fieldName) const noexcept;

    /// The field `fieldName` of `instance` when it holds an F; null with no instance, an empty name, no
    /// such field or another type.
    template <class F>
    [[nodiscard]] const F* GetFieldValue(const void* instance, std::string_view fieldName) const noexcept {
        const CPreparedField* field = instance != nullptr ? FindField(fieldName) : nullptr;
        return field != nullptr ? field->GetValue<F>(instance) : nullptr;
    }
    /// Stores `value` into the field `fieldName` of `instance`; does nothing (false) in the cases above.
    template <class F>
    bool SetFieldValue(void* instance, std::string_view fieldName, F value) const {
        const CPreparedField* field = instance != nullptr ? FindField(fieldName) : nullptr;
        return field != nullptr && field->SetValue<F>(instance, std::move(value));
    }

    [[nodiscard]] WriteFunction Writer() const noexcept { return m_Write; }
    [[nodiscard]] ReadFunction Reader() const noexcept { return m_Read; }
    /// Makes a new, zeroed object of a message type; null for other types.
    [[nodiscard]] CreateFunction Creator() const noexcept { return m_Create; }
    /// For a message type that holds byte lists: makes a new, zeroed object in one block with `room`
    /// bytes of storage, freed with the object, has `fill` write the message's data there and decodes
    /// it, the object's byte lists referring to it. The answer is the object, or null for the null
    /// message; a decoding fault throws as Deserialize does. Null for other types.
    [[nodiscard]] DecodeWithRoomFunction DecoderWithRoom() const noexcept { return m_DecodeWithRoom; }

private:
    CPreparedType(std::type_index type, std::string fullName)
        : m_Type(type), m_FullName(std::move(fullName)) {}

    static std::recursive_mutex& PreparationLock();

    template <class T, std::size_t... I>
    void PrepareFields(std::index_sequence<I...>);
    template <class T, std::size_t I>
    static void* FieldAddress(void* instance) {
        constexpr auto field = std::get<I>(T::Fields());
        return &(static_cast<T*>(instance)->*(field.Member));
    }
    template <class T>
    static void WriteErased(CBinaryWriter& writer, const void* obj);
    template <class T>
    static bool ReadErased(CBinaryReader& reader, void* out, bool& isDataMissing);
    template <class T>
    static std::unique_ptr<IProtocolData> DecodeWithRoom(std::size_t room, FillFunction fill,
                                                         const void* source);

    std::type_index m_Type;
    std::string m_FullName;
    EDataType m_DataType = EDataType::None;
    ETypeCode m_TypeCode = ETypeCode::Empty;
    bool m_IsNullable = false;
    std::optional<CProtocolOption> m_ProtocolOption;
    std::vector<CPreparedField> m_PreparedFields;
    std::vector<const CPreparedType*> m_ElementTypes;
    WriteFunction m_Write = nullptr;
    ReadFunction m_Read = nullptr;
    CreateFunction m_Create = nullptr;
    DecodeWithRoomFunction m_DecodeWithRoom = nullptr;
    std::atomic<bool> m_IsComplete{false};
};

namespace detail {
template <class T>
struct ElementTypesOf {
    static void Add(std::vector<const CPreparedType*>&) {}
};
template <class U>
struct ElementTypesOf<std::optional<U>> {
    static void Add(std::vector<const CPreparedType*>& out) {
        if constexpr (std::is_enum_v<U>) out.push_back(CPreparedType::Prepare<U>());
    }
};
template <class U>
struct ElementTypesOf<std::vector<U>> {
    static void Add(std::vector<const CPreparedType*>& out) { out.push_back(CPreparedType::Prepare<U>()); }
};
template <class U>
struct ElementTypesOf<Array<U>> {
    static void Add(std::vector<const CPreparedType*>& out) { out.push_back(CPreparedType::Prepare<U>()); }
};
template <>
struct ElementTypesOf<ByteList> {
    static void Add(std::vector<const CPreparedType*>& out) {
        out.push_back(CPreparedType::Prepare<uint8_t>());
    }
};
template <class K, class V>
struct ElementTypesOf<OrderedDictionary<K, V>> {
    static void Add(std::vector<const CPreparedType*>& out) {
        out.push_back(CPreparedType::Prepare<K>());
        out.push_back(CPreparedType::Prepare<V>());
    }
};
}  // namespace detail

template <class T>
void CPreparedType::WriteErased(CBinaryWriter& writer, const void* obj) {
    if constexpr (WireClass<T>) {
        CBinaryConverter::WriteObject(writer, static_cast<const T*>(obj));
    } else if (obj == nullptr) {
        // A null text, collection or nullable value has the wire form of its empty or absent value.
        if constexpr (std::is_default_constructible_v<T> && !std::is_arithmetic_v<T> && !std::is_enum_v<T>)
            CBinaryConverter::WriteValue(writer, T{});
        else
            throw std::invalid_argument("Object reference not set to an instance of an object.");
    } else {
        CBinaryConverter::WriteValue(writer, *static_cast<const T*>(obj));
    }
}

template <class T>
bool CPreparedType::ReadErased(CBinaryReader& reader, void* out, bool& isDataMissing) {
    if constexpr (WireClass<T>) {
        return CBinaryConverter::ReadObject(reader, *static_cast<T*>(out), isDataMissing);
    } else {
        CBinaryConverter::ReadValue(reader, *static_cast<T*>(out), isDataMissing);
        return true;
    }
}

template <class T>
std::unique_ptr<IProtocolData> CPreparedType::DecodeWithRoom(std::size_t room, FillFunction fill,
                                                             const void* source) {
    // The object first, then the storage; T's own operator delete frees the block as a whole.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    constexpr std::size_t align = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    constexpr std::size_t head = (sizeof(T) + align - 1) / align * align;
    void* block = CProtocolData::AllocateBlock(head + room);
    std::unique_ptr<T> object;
    try {
        object.reset(::new (block) T());
    } catch (...) {
        CProtocolData::FreeBlock(block);
        throw;
    }
    std::uint8_t* storage = static_cast<std::uint8_t*>(block) + head;
    const std::size_t length = fill(source, {storage, room});
    if (length == 0) CBinaryConverter::detail::ThrowNoBytes();
    // Read as Deserialize reads a message, with T known: no descriptor to follow on the way.
    bool present = false;
    bool isDataMissing = false;
    try {
        CBinaryReader reader({storage, length}, true);
        present = CBinaryConverter::ReadObject(reader, *object, isDataMissing);
    } catch (const std::exception& e) {
        CBinaryConverter::detail::ThrowFailedDecode(object->PreparedType(), false, e);
    }
    return CBinaryConverter::detail::ReadMessageResult(std::move(object), present, isDataMissing);
}

template <class T, std::size_t... I>
void CPreparedType::PrepareFields(std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto fields = T::Fields();  // unused for a class without fields
    (m_PreparedFields.emplace_back(
         CFieldInfo{std::get<I>(fields).Name, typeid(FieldTypeOf<T, I>), &FieldAddress<T, I>},
         Prepare<FieldTypeOf<T, I>>()),
     ...);
}

template <WireType T>
const CPreparedType* CPreparedType::Prepare() {
    if constexpr (CBinaryConverter::detail::IsOptional<T>::value &&
                  TypeInfo<T>::DataType == EDataType::Class) {
        // An optional record is described by the record's own descriptor.
        return Prepare<typename T::value_type>();
    } else {
        const std::string& fullName = TypeInfo<T>::FullName();
        const CPreparedType* cached = CProtocolMethodManager::FindPreparedType(fullName);
        if (cached != nullptr && cached->m_IsComplete.load(std::memory_order_acquire)) return cached;

        std::lock_guard lock(PreparationLock());
        // Complete now, or a type that contains itself and is being completed by this very thread.
        if ((cached = CProtocolMethodManager::FindPreparedType(fullName)) != nullptr) return cached;

        std::unique_ptr<CPreparedType> created(new CPreparedType(typeid(T), fullName));
        CPreparedType* type = created.get();
        type->m_DataType = TypeInfo<T>::DataType;
        type->m_TypeCode = TypeInfo<T>::TypeCode;
        type->m_IsNullable = TypeInfo<T>::IsNullable;
        type->m_Write = &WriteErased<T>;
        type->m_Read = &ReadErased<T>;
        if constexpr (ProtocolMessage<T>) {
            type->m_ProtocolOption = CProtocolOption{T::ProtocolData.ProtocolID, T::ProtocolData.IsEncrypt,
                                                     T::ProtocolData.CompressibleSize, false};
            type->m_Create = []() -> std::unique_ptr<IProtocolData> { return std::make_unique<T>(); };
            if constexpr (CBinaryConverter::detail::HoldsByteList<T, CBinaryConverter::MaxNestingDepth>())
                type->m_DecodeWithRoom = &DecodeWithRoom<T>;
        }
        (void)CProtocolMethodManager::AddPreparedType(std::move(created));
        if (created) return CProtocolMethodManager::FindPreparedType(fullName);  // added directly meanwhile

        if constexpr (WireClass<T>)
            type->PrepareFields<T>(std::make_index_sequence<std::tuple_size_v<decltype(T::Fields())>>{});
        else
            detail::ElementTypesOf<T>::Add(type->m_ElementTypes);
        type->m_IsComplete.store(true, std::memory_order_release);
        return type;
    }
}

}  // namespace VRAX::Engine::NetworkCommon

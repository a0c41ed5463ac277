/*
 * Checks the run-time descriptions that CPreparedType gives of C++ types and how protocol objects
 * use them. Prepare hands out one shared description for a type, and
 * CProtocolMethodManager::FindPreparedType finds the same one by full name, so the tests compare
 * addresses rather than contents. For a message type the description also holds its fields,
 * through which values are read and written by name, and its protocol options. The cache is
 * reached through static functions and outlasts a single test, so the test with Late relies on
 * that type not having been prepared yet.
 */
#include "net/engine/CPreparedType.h"

#include <gtest/gtest.h>

#include "tests/net/engine/TestProtocol.h"

namespace test_protocol {
namespace {

TEST(PreparedType, DescribesKindsCodesAndNullability) {
    struct Case {
        const CPreparedType* Type;
        EDataType DataType;
        ETypeCode TypeCode;
        bool IsNullable;
        const char* FullName;
    };
    // Optional makes a value or an enum nullable, and the name gains the Nullable wrapper.
    // Optional Inner is a class, so it is described as plain Test.Inner with IsNullable false.
    // Enums keep the kind Enum but report an integer code, such as Int16 for EResult.
    const Case cases[] = {
        {CPreparedType::Prepare<int32_t>(), EDataType::Value, ETypeCode::Int32, false, "System.Int32"},
        {CPreparedType::Prepare<std::optional<int64_t>>(), EDataType::Value, ETypeCode::Int64, true,
         "System.Nullable`1[[System.Int64]]"},
        {CPreparedType::Prepare<EResult>(), EDataType::Enum, ETypeCode::Int16, false, "Test.EResult"},
        {CPreparedType::Prepare<std::optional<EColour>>(), EDataType::Enum, ETypeCode::Byte, true,
         "System.Nullable`1[[Test.EColour]]"},
        {CPreparedType::Prepare<std::string>(), EDataType::String, ETypeCode::String, false, "System.String"},
        {CPreparedType::Prepare<Array<uint8_t>>(), EDataType::Array, ETypeCode::Object, false,
         "System.Byte[]"},
        {CPreparedType::Prepare<std::vector<std::optional<Inner>>>(), EDataType::List, ETypeCode::Object,
         false, "System.Collections.Generic.List`1[[Test.Inner]]"},
        {CPreparedType::Prepare<OrderedDictionary<EColour, std::string>>(), EDataType::Dictionary,
         ETypeCode::Object, false, "System.Collections.Generic.Dictionary`2[[Test.EColour],[System.String]]"},
        {CPreparedType::Prepare<std::optional<Inner>>(), EDataType::Class, ETypeCode::Object, false,
         "Test.Inner"},
        {CPreparedType::Prepare<DateTime>(), EDataType::Value, ETypeCode::DateTime, false, "System.DateTime"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Type->DataType(), c.DataType) << c.FullName;
        EXPECT_EQ(c.Type->TypeCode(), c.TypeCode) << c.FullName;
        EXPECT_EQ(c.Type->IsNullable(), c.IsNullable) << c.FullName;
        EXPECT_EQ(c.Type->FullName(), c.FullName);
        // This compares pointers: an equal but separate description would fail. The name is found
        // because the table above has already called Prepare.
        EXPECT_EQ(CProtocolMethodManager::FindPreparedType(c.FullName), c.Type)
            << "cached under its full name";
    }
    // Both spellings must share one description, since both would be cached under the name
    // Test.Inner.
    EXPECT_EQ(CPreparedType::Prepare<std::optional<Inner>>(), CPreparedType::Prepare<Inner>());
}

TEST(PreparedType, ElementTypesOfCollectionsAndNullableEnums) {
    auto dict = CPreparedType::Prepare<OrderedDictionary<EColour, std::string>>();
    ASSERT_EQ(dict->ElementTypes().size(), 2u);
    EXPECT_EQ(dict->ElementTypes()[0], CPreparedType::Prepare<EColour>());
    EXPECT_EQ(dict->ElementTypes()[1], CPreparedType::Prepare<std::string>());
    auto nullableEnum = CPreparedType::Prepare<std::optional<EColour>>();
    ASSERT_EQ(nullableEnum->ElementTypes().size(), 1u);
    EXPECT_EQ(nullableEnum->ElementTypes()[0], CPreparedType::Prepare<EColour>());
    // A nullable enum has its enum as element 0, but a nullable int32 has no element types, so
    // being nullable does not promise an element to read.
    EXPECT_TRUE(CPreparedType::Prepare<std::optional<int32_t>>()->ElementTypes().empty());
}

TEST(PreparedType, MessageTypeCarriesItsFieldsInOrderAndItsOptions) {
    const CPreparedType* type = CPreparedType::Prepare<GoldenMessage>();
    EXPECT_EQ(type->Name(), "GoldenMessage");
    ASSERT_EQ(type->PreparedFields().size(), 3u);
    EXPECT_EQ(type->PreparedFields()[0].Name(), "Level");
    EXPECT_EQ(type->PreparedFields()[1].Name(), "Name");
    EXPECT_EQ(type->PreparedFields()[2].Name(), "Items");
    EXPECT_EQ(type->PreparedFields()[2].PreparedType(), CPreparedType::Prepare<std::vector<int32_t>>());
    // Asserted because the next lines dereference the option, which is empty for a type without
    // protocol data, such as Inner.
    ASSERT_TRUE(type->ProtocolOption());
    EXPECT_EQ(type->ProtocolOption()->ProtocolID, TestDefiner::Golden);
    EXPECT_FALSE(type->ProtocolOption()->IsEncrypt);
    EXPECT_EQ(type->ProtocolOption()->CompressibleSize, 0u);
    EXPECT_FALSE(CPreparedType::Prepare<Inner>()->ProtocolOption());
}

TEST(PreparedType, FieldValuesByName) {
    const CPreparedType* type = CPreparedType::Prepare<GoldenMessage>();
    GoldenMessage message;
    // The template argument must match the field's type: int32_t reaches Level, while int64_t and
    // std::string below are refused rather than converted.
    EXPECT_TRUE(type->SetFieldValue<int32_t>(&message, "Level", 12));
    EXPECT_EQ(message.Level, 12);
    ASSERT_NE(type->GetFieldValue<int32_t>(&message, "Level"), nullptr);
    EXPECT_EQ(*type->GetFieldValue<int32_t>(&message, "Level"), 12);
    // No instance, an empty name, an unknown or differently cased name, another type: nothing happens.
    EXPECT_EQ(type->GetFieldValue<int32_t>(nullptr, "Level"), nullptr);
    EXPECT_EQ(type->GetFieldValue<int32_t>(&message, ""), nullptr);
    EXPECT_EQ(type->GetFieldValue<int32_t>(&message, "level"), nullptr);
    EXPECT_EQ(type->GetFieldValue<int64_t>(&message, "Level"), nullptr);
    EXPECT_FALSE(type->SetFieldValue<std::string>(&message, "Level", "x"));
    EXPECT_EQ(message.Level, 12);
}

TEST(PreparedType, CacheLookups) {
    EXPECT_EQ(CProtocolMethodManager::FindPreparedType(""), nullptr);
    EXPECT_EQ(CProtocolMethodManager::FindPreparedType("No.Such.Type"), nullptr);
    EXPECT_FALSE(CProtocolMethodManager::AddPreparedType(nullptr));
}

// No other test in this file prepares this type, so the next one can see it both before and after
// preparation.
struct Late : CProtocolDataOf<Late> {
    static constexpr std::string_view FullName = "Test.Messages+Late";
    static constexpr ProtocolDataAttribute ProtocolData{EProtocolID{10500}, true, 64};
};

TEST(ProtocolData, ObjectMadeBeforeItsTypeIsPreparedHasNoId) {
    // The checks on this object must run before the Prepare call, which makes the id and options
    // available to objects made later.
    Late before;
    EXPECT_EQ(before.ProtocolID(), EProtocolID::None);
    EXPECT_EQ(before.PreparedType(), nullptr);
    (void)CPreparedType::Prepare<Late>();
    Late after;
    EXPECT_EQ(after.ProtocolID(), EProtocolID{10500});
    EXPECT_TRUE(after.IsEncrypt());
    EXPECT_EQ(after.CompressibleSize(), 64u);
    EXPECT_FALSE(after.IsProtoBuf());
    EXPECT_FALSE(after.IsDataMissing());
    after.DataMissing();
    EXPECT_TRUE(after.IsDataMissing());
}

TEST(ProtocolData, SystemMessagesAreNeverEncryptedOrCompressed) {
    // Both constants ask for encryption and a size of 100. The request is dropped for 998, the
    // last system id, and kept for 999, the first contents id. Being constexpr, a wrong result
    // stops the build.
    constexpr ProtocolDataAttribute system{EProtocolID{998}, true, 100};
    constexpr ProtocolDataAttribute contents{EProtocolID{999}, true, 100};
    static_assert(!system.IsEncrypt && system.CompressibleSize == 0);
    static_assert(contents.IsEncrypt && contents.CompressibleSize == 100);
    EXPECT_EQ(system.ProtocolID, EProtocolID{998});
}

}  // namespace
}  // namespace test_protocol

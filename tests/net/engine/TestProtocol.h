/*
 * Declares a small protocol module from end to end: ids in a definer, message types that carry
 * their id and field list, and handlers that bind ids to member functions. TestAssembly gathers
 * the definer, the messages and the contents handler, and InitializeTestRegistry builds a registry
 * from that. Each of the five messages therefore appears in the definer, in the assembly and in
 * the handler's method list, and these places have to be kept in step.
 */
#pragma once
// Message types, definers and handlers of a small test module, shaped like the game's.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/NetworkEngineAssembly.h"
#include "net/engine/S2CSystemProtocol.h"

namespace test_protocol {

using namespace VRAX::Engine::NetworkCommon;

// The two enumerations differ in width and signedness, and FAIL adds a negative value.
enum class EColour : uint8_t { None = 0, Red = 1, Blue = 2 };
enum class EResult : int16_t { FAIL = -1, OK = 0 };

}  // namespace test_protocol

// A specialisation has to stand in a namespace that encloses the template, so test_protocol is
// closed here and reopened below. It also has to come before any code that would instantiate
// EnumInfo for the enumeration.
template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<test_protocol::EColour> {
    static constexpr std::string_view FullName = "Test.EColour";
    // The length is written out, so a new enumerator needs both an entry here and a larger count.
    static constexpr std::array<EnumMember<test_protocol::EColour>, 3> Members{
        {{test_protocol::EColour::None, "None"},
         {test_protocol::EColour::Red, "Red"},
         {test_protocol::EColour::Blue, "Blue"}}};
};
template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<test_protocol::EResult> {
    static constexpr std::string_view FullName = "Test.EResult";
    static constexpr std::array<EnumMember<test_protocol::EResult>, 2> Members{
        {{test_protocol::EResult::FAIL, "FAIL"}, {test_protocol::EResult::OK, "OK"}}};
};

namespace test_protocol {

// Each id is declared as a constant, which the message types and handlers refer to, and listed
// again with its name in Constants. The array deduces its length from the entries. Quiet is the
// one entry with a third argument, and no message type here uses its id.
struct TestDefiner {
    static constexpr std::string_view Name = "TestProtocol";
    static constexpr EProtocolID Golden{10000};
    static constexpr EProtocolID Empty{10001};
    static constexpr EProtocolID Five{10002};
    static constexpr EProtocolID Kinds{10003};
    static constexpr EProtocolID Tree{10004};
    static constexpr EProtocolID Quiet{10005};
    static constexpr std::array Constants{
        CProtocolConstant{"Golden", Golden}, CProtocolConstant{"Empty", Empty},
        CProtocolConstant{"Five", Five},     CProtocolConstant{"Kinds", Kinds},
        CProtocolConstant{"Tree", Tree},     CProtocolConstant{"Quiet", Quiet, true},
    };
};

// A plain record without a protocol id, used as a part of messages. The defaulted comparison also
// makes optionals and vectors of it comparable by value.
struct Inner {
    static constexpr std::string_view FullName = "Test.Inner";
    int32_t A = 0;
    std::string B;
    bool operator==(const Inner&) const = default;
    static constexpr auto Fields() { return std::tuple{Field("A", &Inner::A), Field("B", &Inner::B)}; }
};

// Combines a number, a string and a list. A member is visible to code that walks the fields only
// if the tuple in Fields names it, so a new member needs an entry there as well.
struct GoldenMessage : CProtocolDataOf<GoldenMessage> {
    static constexpr std::string_view FullName = "Test.Messages+GoldenMessage";
    static constexpr ProtocolDataAttribute ProtocolData{TestDefiner::Golden};
    int32_t Level = 0;
    std::string Name;
    std::vector<int32_t> Items;
    static constexpr auto Fields() {
        return std::tuple{Field("Level", &GoldenMessage::Level), Field("Name", &GoldenMessage::Name),
                          Field("Items", &GoldenMessage::Items)};
    }
};

// Carries no data and declares no Fields; its handler accordingly takes no argument.
struct EmptyMessage : CProtocolDataOf<EmptyMessage> {
    static constexpr std::string_view FullName = "Test.Messages+EmptyMessage";
    static constexpr ProtocolDataAttribute ProtocolData{TestDefiner::Empty};
};

// Mixes numbers with parts of variable length. Fourth starts out absent, which is distinct from a
// present Inner with default values.
struct FiveFields : CProtocolDataOf<FiveFields> {
    static constexpr std::string_view FullName = "Test.Messages+FiveFields";
    static constexpr ProtocolDataAttribute ProtocolData{TestDefiner::Five};
    int64_t First = 0;
    std::string Second;
    int32_t Third = 0;
    std::optional<Inner> Fourth;
    std::vector<int16_t> Fifth;
    static constexpr auto Fields() {
        return std::tuple{Field("First", &FiveFields::First), Field("Second", &FiveFields::Second),
                          Field("Third", &FiveFields::Third), Field("Fourth", &FiveFields::Fourth),
                          Field("Fifth", &FiveFields::Fifth)};
    }
};

/// Every kind of the encoding once.
struct AllKinds : CProtocolDataOf<AllKinds> {
    static constexpr std::string_view FullName = "Test.Messages+AllKinds";
    static constexpr ProtocolDataAttribute ProtocolData{TestDefiner::Kinds};
    bool Flag = false;
    int8_t S8 = 0;
    uint8_t U8 = 0;
    int16_t S16 = 0;
    uint16_t U16 = 0;
    int32_t S32 = 0;
    uint32_t U32 = 0;
    int64_t S64 = 0;
    uint64_t U64 = 0;
    float F32 = 0;
    double F64 = 0;
    Decimal Money;
    DateTime When;
    // Holds one UTF-16 code unit, so a character that needs a surrogate pair does not fit.
    char16_t Letter = 0;
    EColour Colour = EColour::None;
    // The default is OK, whose value is 0, although FAIL is the first enumerator.
    EResult Result = EResult::OK;
    std::optional<int32_t> MaybeInt;
    std::optional<EColour> MaybeColour;
    std::string Text;
    Array<uint8_t> Bytes;
    Array<int32_t> Numbers;
    // The elements are optional, so the list can hold absent records between present ones, and an
    // absent one still takes up a position.
    std::vector<std::optional<Inner>> Inners;
    // Enumerates in insertion order, and two maps with the same pairs in a different order are not
    // equal.
    OrderedDictionary<EColour, std::string> Names;
    std::optional<Inner> Record;
    // Has 24 entries, one for each data member. PreparedTypeThreadsTest expects exactly that
    // number, so a kind added here has to be counted there too.
    static constexpr auto Fields() {
        return std::tuple{Field("Flag", &AllKinds::Flag),
                          Field("S8", &AllKinds::S8),
                          Field("U8", &AllKinds::U8),
                          Field("S16", &AllKinds::S16),
                          Field("U16", &AllKinds::U16),
                          Field("S32", &AllKinds::S32),
                          Field("U32", &AllKinds::U32),
                          Field("S64", &AllKinds::S64),
                          Field("U64", &AllKinds::U64),
                          Field("F32", &AllKinds::F32),
                          Field("F64", &AllKinds::F64),
                          Field("Money", &AllKinds::Money),
                          Field("When", &AllKinds::When),
                          Field("Letter", &AllKinds::Letter),
                          Field("Colour", &AllKinds::Colour),
                          Field("Result", &AllKinds::Result),
                          Field("MaybeInt", &AllKinds::MaybeInt),
                          Field("MaybeColour", &AllKinds::MaybeColour),
                          Field("Text", &AllKinds::Text),
                          Field("Bytes", &AllKinds::Bytes),
                          Field("Numbers", &AllKinds::Numbers),
                          Field("Inners", &AllKinds::Inners),
                          Field("Names", &AllKinds::Names),
                          Field("Record", &AllKinds::Record)};
    }
};

/// A type that holds a list of its own type.
struct TreeNode {
    static constexpr std::string_view FullName = "Test.TreeNode";
    int32_t Value = 0;
    // The vector keeps its elements in separate storage, which lets a node contain nodes. A direct
    // optional of TreeNode would need the size of the type that is still being defined. An empty
    // list ends the recursion.
    std::vector<std::optional<TreeNode>> Children;
    bool operator==(const TreeNode&) const = default;
    static constexpr auto Fields() {
        return std::tuple{Field("Value", &TreeNode::Value), Field("Children", &TreeNode::Children)};
    }
};

// An absent Root is a different value from a present node without children.
struct TreeMessage : CProtocolDataOf<TreeMessage> {
    static constexpr std::string_view FullName = "Test.Messages+TreeMessage";
    static constexpr ProtocolDataAttribute ProtocolData{TestDefiner::Tree};
    std::optional<TreeNode> Root;
    static constexpr auto Fields() { return std::tuple{Field("Root", &TreeMessage::Root)}; }
};

/// A system handler that records what it was called with.
class TestSystemHandler : public ISystemProtocolHandler {
public:
    int AuthAckCalls = 0;
    void OnAuthAck() { ++AuthAckCalls; }
    // Static, so the bindings can be read from the class without a handler object.
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(S2CSystemProtocol::AuthAck, "_OnAuthAck", &TestSystemHandler::OnAuthAck)};
    }
};

// Counts the golden and empty messages and keeps the last golden one for inspection. The remaining
// methods give their message types a bound receiver and do nothing with the content.
class TestContentsHandler : public IContentsProtocolHandler {
public:
    std::unique_ptr<GoldenMessage> LastGolden;
    int EmptyCalls = 0;
    int GoldenCalls = 0;
    // Takes ownership, so the message stays readable until the next one replaces it or the handler
    // is destroyed.
    void OnGolden(std::unique_ptr<GoldenMessage> message) {
        ++GoldenCalls;
        LastGolden = std::move(message);
    }
    void OnEmpty() { ++EmptyCalls; }
    // The unnamed parameter owns the message, which is destroyed with it once the call ends.
    void OnFive(std::unique_ptr<FiveFields>) {}
    void OnKinds(std::unique_ptr<AllKinds>) {}
    void OnTree(std::unique_ptr<TreeMessage>) {}
    // Each entry has to pair an id with the method that takes the message declaring that same id.
    // Golden, for example, goes with OnGolden, whose parameter is a GoldenMessage.
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(TestDefiner::Golden, "_OnGolden", &TestContentsHandler::OnGolden),
                ProtocolMethod(TestDefiner::Empty, "_OnEmpty", &TestContentsHandler::OnEmpty),
                ProtocolMethod(TestDefiner::Five, "_OnFive", &TestContentsHandler::OnFive),
                ProtocolMethod(TestDefiner::Kinds, "_OnKinds", &TestContentsHandler::OnKinds),
                ProtocolMethod(TestDefiner::Tree, "_OnTree", &TestContentsHandler::OnTree)};
    }
};

/// The test module: definer, messages and both handler kinds.
inline CProtocolAssembly TestAssembly() {
    // Returned by value, so a caller can change its copy without affecting others.
    return CProtocolAssembly{"Test",
                             {
                                 CProtocolClass::Definer<TestDefiner>(),
                                 CProtocolClass::Message<GoldenMessage>(),
                                 CProtocolClass::Message<EmptyMessage>(),
                                 CProtocolClass::Message<FiveFields>(),
                                 CProtocolClass::Message<AllKinds>(),
                                 CProtocolClass::Message<TreeMessage>(),
                                 CProtocolClass::ContentsHandler<TestContentsHandler>("TestContentsHandler"),
                             },
                             {}};
}

/// The registry of the test module and the engine's own declarations, built once.
inline const CProtocolMethodManager::Ptr& InitializeTestRegistry() {
    // A function-local static is initialised once even if several threads make the first call
    // together. Because the function is inline, the source files that include this header share
    // the one registry.
    static const CProtocolMethodManager::Ptr registry = CProtocolMethodManager::Create(TestAssembly());
    return registry;
}

}  // namespace test_protocol

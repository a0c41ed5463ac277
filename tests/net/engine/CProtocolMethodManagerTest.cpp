/*
 * Builds protocol registries from lists of definers and handlers, then checks the lookups and
 * calls made through them. A definer gives ids their names, a handler class lists the methods that
 * serve ids, and an assembly groups both for Initialize, which reports a fault as text, or Create,
 * which throws. Names are settled first, then system handlers, then contents handlers, so a fault
 * in a later stage leaves the earlier results in the registry. The last tests go through the
 * registry to a CProtocolMethod, whose Invoke turns a frame into a message and passes it to a
 * handler object.
 */
#include "net/engine/CProtocolMethodManager.h"

#include <gtest/gtest.h>

#include "net/engine/BulkProtocol.h"
#include "net/engine/C2SSystemProtocol.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CExtensionMethod.h"
#include "net/engine/CProtocolMethod.h"
#include "tests/net/engine/TestProtocol.h"
#include "tests/support/Hex.h"

namespace test_protocol {
using test_support::Hex;
using test_support::ToHex;
namespace {

// Declares 100 a second time; the engine's C2SSystemProtocol.AuthReq has the same id.
struct SecondDefiner {
    static constexpr std::string_view Name = "SecondDefiner";
    static constexpr std::array Constants{CProtocolConstant{"Again", EProtocolID{100}}};
};

// Gives 55555 a name, which makes ContentsHandlerForUndeclared acceptable in an assembly that
// includes this definer. The registry joins the two names with a dot, giving Extra.Unknown.
struct Extra {
    static constexpr std::string_view Name = "Extra";
    static constexpr std::array Constants{CProtocolConstant{"Unknown", EProtocolID{55555}}};
};
// Ids on both sides of 65535 plus the largest id, to exercise both ways in which the registry
// stores its entries.
struct Edges {
    static constexpr std::string_view Name = "Edges";
    static constexpr std::array Constants{CProtocolConstant{"Top", EProtocolID{65535}},
                                          CProtocolConstant{"Above", EProtocolID{65536}},
                                          CProtocolConstant{"Max", EProtocolID::Max}};
};

// A contents handler may not serve an id of 998 or below, and 200 is a declared system id, so this
// fails on its range and not for want of a name.
class ContentsHandlerFor200 : public IContentsProtocolHandler {
public:
    void OnAuthAck() {}
    // Static, so a registry can be built from the class alone; the handler object is supplied
    // later, to Invoke. The text _OnAuthAck is given by hand and need not equal the C++ method
    // name.
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(S2CSystemProtocol::AuthAck, "_OnAuthAck", &ContentsHandlerFor200::OnAuthAck)};
    }
};
class ContentsHandlerForUndeclared : public IContentsProtocolHandler {
public:
    void OnUnknown() {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(EProtocolID{55555}, "_OnUnknown", &ContentsHandlerForUndeclared::OnUnknown)};
    }
};
// 555 lies in the system range but no definer used here declares it, so the fault is the missing
// declaration.
class SystemHandlerForUndeclared : public ISystemProtocolHandler {
public:
    void On() {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(EProtocolID{555}, "_On", &SystemHandlerForUndeclared::On)};
    }
};
// The reverse of ContentsHandlerFor200: 10000 is declared, but lies above the system range.
class SystemHandlerForContentsId : public ISystemProtocolHandler {
public:
    void On() {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(TestDefiner::Golden, "_On", &SystemHandlerForContentsId::On)};
    }
};
// Valid by itself; it fails only beside another system handler that already serves 200.
class DuplicateSystemHandler : public ISystemProtocolHandler {
public:
    void On() {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(S2CSystemProtocol::AuthAck, "_On", &DuplicateSystemHandler::On)};
    }
};
class DuplicateContentsHandler : public IContentsProtocolHandler {
public:
    void On() {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(TestDefiner::Golden, "_On", &DuplicateContentsHandler::On)};
    }
};
// Counts as a system handler class but contributes no method, which separates the error for a
// missing class from the one for missing methods.
class EmptySystemHandler : public ISystemProtocolHandler {
public:
    static std::vector<CMethodInfo> ProtocolMethods() { return {}; }
};
class EmptyContentsHandler : public IContentsProtocolHandler {
public:
    static std::vector<CMethodInfo> ProtocolMethods() { return {}; }
};

// Starts from the valid test assembly and appends classes, so a case differs from a working setup
// only by what it adds. The parameter is taken by value so that its elements can be moved out.
CProtocolAssembly With(std::vector<CProtocolClass> extra) {
    CProtocolAssembly assembly = TestAssembly();
    for (auto& cls : extra)
        assembly.Classes.push_back(std::move(cls));
    return assembly;
}

TEST(ProtocolMethodManager, DeclarationFaultsAreReportedWithTheirTexts) {
    // Passed as the engine where a case needs something to be absent; the real engine assembly
    // would bring its own declarations and hide the gap.
    const CProtocolAssembly emptyEngine{"Engine", {}, {}};
    const CProtocolAssembly definerOnly{"Game", {CProtocolClass::Definer<TestDefiner>()}, {}};
    // Gets past the definer and system handler checks, so that the missing contents handler is the
    // first fault met.
    const CProtocolAssembly definerAndSystem{
        "Game",
        {CProtocolClass::Definer<TestDefiner>(), CProtocolClass::Definer<S2CSystemProtocol>(),
         CProtocolClass::SystemHandler<TestSystemHandler>("TestSystemHandler")},
        {}};
    const CProtocolAssembly noSystemMethods{
        "Game",
        {CProtocolClass::Definer<TestDefiner>(), CProtocolClass::SystemHandler<EmptySystemHandler>("E"),
         CProtocolClass::ContentsHandler<TestContentsHandler>("C")},
        {}};
    // S2CSystemProtocol is included so that the system stage succeeds and the expected error comes
    // from the contents stage.
    const CProtocolAssembly noContentsMethods{
        "Game",
        {CProtocolClass::Definer<TestDefiner>(), CProtocolClass::Definer<S2CSystemProtocol>(),
         CProtocolClass::SystemHandler<TestSystemHandler>("S"),
         CProtocolClass::ContentsHandler<EmptyContentsHandler>("C")},
        {}};
    // The two load errors are joined with nothing between them; the space in the expected text
    // comes from the end of the first one.
    const CProtocolAssembly broken{"Game", {}, {"Could not load A. ", "Could not load B."}};

    struct Case {
        const char* Name;
        // The table holds pointers, so the assemblies have to be named locals that outlive it, not
        // temporaries.
        const CProtocolAssembly* Game;
        const CProtocolAssembly* Engine;
        const char* Error;
    };
    const CProtocolAssembly secondDefiner = With({CProtocolClass::Definer<SecondDefiner>()});
    const CProtocolAssembly contentsFor200 =
        With({CProtocolClass::ContentsHandler<ContentsHandlerFor200>("ContentsHandlerFor200")});
    const CProtocolAssembly contentsUndeclared =
        With({CProtocolClass::ContentsHandler<ContentsHandlerForUndeclared>("ContentsHandlerForUndeclared")});
    const CProtocolAssembly systemUndeclared =
        With({CProtocolClass::SystemHandler<SystemHandlerForUndeclared>("SystemHandlerForUndeclared")});
    const CProtocolAssembly systemContentsId =
        With({CProtocolClass::SystemHandler<SystemHandlerForContentsId>("SystemHandlerForContentsId")});
    const CProtocolAssembly duplicateSystem =
        With({CProtocolClass::SystemHandler<DuplicateSystemHandler>("DuplicateSystemHandler")});
    const CProtocolAssembly duplicateContents =
        With({CProtocolClass::ContentsHandler<DuplicateContentsHandler>("DuplicateContentsHandler")});
    const auto& engine = NetworkEngineAssembly();

    const Case cases[] = {
        {"no module", nullptr, &engine, "externalAssembly is null"},
        {"no definer", &emptyEngine, &emptyEngine, "Not Exist ProtocolDefiner"},
        {"no system handler", &definerOnly, &emptyEngine, "Not Exist SystemProtocolHandler"},
        {"no contents handler", &definerAndSystem, &emptyEngine, "Not Exist ContentsProtocolHandler"},
        // The game's module is read first, so the engine's own 100 is the second declaration.
        {"second definer of 100", &secondDefiner, &engine,
         "Duplicate ProtocolID - ID : 100 Name : C2SSystemProtocol.AuthReq"},
        {"contents handler for 200", &contentsFor200, &engine,
         "Not Contents ProtocolID - ID : 200 Name : S2CSystemProtocol.AuthAck"},
        {"contents handler for an undeclared id", &contentsUndeclared, &engine,
         "Not Defined ProtocolID - ID : 55555"},
        {"system handler for an undeclared id", &systemUndeclared, &engine,
         "Not Defined System ProtocolID - ID : 555"},
        {"system handler for a contents id", &systemContentsId, &engine,
         "Not System ProtocolID - ID : 10000 Name : TestProtocol.Golden"},
        {"two system handlers of 200", &duplicateSystem, &engine,
         "Duplicate System ProtocolID - ID : 200 Name : S2CSystemProtocol.AuthAck"},
        {"two contents handlers of 10000", &duplicateContents, &engine,
         "Duplicate Contents ProtocolID - ID : 10000 Name : TestProtocol.Golden"},
        {"no system handler methods", &noSystemMethods, &emptyEngine, "Not Exist SystemProtocol"},
        {"no contents handler methods", &noContentsMethods, &emptyEngine, "Not Exist ContentsProtocol"},
        {"classes that cannot be listed", &broken, &engine, "Could not load A. Could not load B."},
    };
    for (const Case& c : cases) {
        // Starts with old text to prove that Initialize replaces the string; the successful run
        // further down must clear it to empty.
        std::string error = "stale";
        CProtocolMethodManager::Ptr registry;
        EXPECT_FALSE(CProtocolMethodManager::Initialize(c.Game, *c.Engine, error, registry)) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
        // A registry is handed back even on failure, including for a null module, so callers must
        // judge success by the return value and not by this pointer.
        EXPECT_NE(registry, nullptr) << c.Name;
    }

    std::string error = "stale";
    const CProtocolAssembly good = TestAssembly();
    CProtocolMethodManager::Ptr registry;
    EXPECT_TRUE(CProtocolMethodManager::Initialize(&good, error, registry));
    EXPECT_EQ(error, "");
    ASSERT_NE(registry, nullptr);
    EXPECT_NE(registry->FindProtocolMethod(TestDefiner::Golden), nullptr);

    // Create meets the same fault as Initialize but reports it by exception, having no error
    // parameter to fill.
    EXPECT_THROW((void)CProtocolMethodManager::Create(secondDefiner), std::runtime_error);
}

TEST(ProtocolMethodManager, WhatWasRegisteredBeforeAFaultStays) {
    const CProtocolAssembly duplicateContents =
        With({CProtocolClass::ContentsHandler<DuplicateContentsHandler>("DuplicateContentsHandler")});
    std::string error;
    CProtocolMethodManager::Ptr registry;
    // The fault arises in the contents stage, when 10000 gets its second handler. By then the
    // names and the system method for 200 are in place, and nothing is rolled back.
    EXPECT_FALSE(CProtocolMethodManager::Initialize(&duplicateContents, error, registry));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->FindProtocolName(TestDefiner::Golden), "TestProtocol.Golden");
    EXPECT_NE(registry->FindProtocolMethod(S2CSystemProtocol::AuthAck), nullptr);
}

// Each end of a connection builds the registry of its own handlers; building one changes no other.
TEST(ProtocolMethodManager, RegistriesOfTwoModulesLiveSideBySide) {
    // Meant to fail, so that the checks below also show that a failed build leaves the two good
    // registries untouched.
    const CProtocolAssembly withoutHandlers{
        "Other",
        {CProtocolClass::Definer<TestDefiner>(), CProtocolClass::ContentsHandler<EmptyContentsHandler>("C"),
         CProtocolClass::ContentsHandler<ContentsHandlerForUndeclared>("U")},
        {}};
    // Built in a lambda so that the assembly can be const once filled. It needs the definer Extra
    // as well as the handler, or 55555 would be rejected as not defined.
    const CProtocolAssembly undeclaredDefined = [] {
        CProtocolAssembly assembly = TestAssembly();
        assembly.Classes.push_back(CProtocolClass::Definer<Extra>());
        assembly.Classes.push_back(
            CProtocolClass::ContentsHandler<ContentsHandlerForUndeclared>("ContentsHandlerForUndeclared"));
        return assembly;
    }();
    const CProtocolMethodManager::Ptr first = CProtocolMethodManager::Create(TestAssembly());
    const CProtocolMethodManager::Ptr second = CProtocolMethodManager::Create(undeclaredDefined);
    std::string error;
    CProtocolMethodManager::Ptr broken;
    EXPECT_FALSE(CProtocolMethodManager::Initialize(&withoutHandlers, error, broken));

    // The first registry must not learn of 55555 from the second, which was built afterwards;
    // shared static tables would show up here.
    EXPECT_EQ(first->FindProtocolMethod(EProtocolID{55555}), nullptr);
    EXPECT_EQ(first->FindProtocolName(EProtocolID{55555}), "");
    ASSERT_NE(second->FindProtocolMethod(EProtocolID{55555}), nullptr);
    EXPECT_EQ(second->FindProtocolName(EProtocolID{55555}), "Extra.Unknown");
    // Different addresses for the same id show that the registries hold separate method objects.
    EXPECT_NE(first->FindProtocolMethod(TestDefiner::Golden),
              second->FindProtocolMethod(TestDefiner::Golden));
    for (const auto& registry : {first, second}) {
        EXPECT_EQ(registry->FindProtocolName(BulkProtocol::NotifyMessages), "BulkProtocol.NotifyMessages");
        EXPECT_NE(registry->FindProtocolMethod(BulkProtocol::NotifyMessages), nullptr);
        EXPECT_NE(registry->FindProtocolMethod(S2CSystemProtocol::AuthAck), nullptr);
    }
}

// Lookups cover ids on both sides of the directly indexed range and ids that are not there at all.
TEST(ProtocolMethodManager, LookupsAtTheEdgesOfTheIdRanges) {
    CProtocolAssembly assembly = TestAssembly();
    assembly.Classes.push_back(CProtocolClass::Definer<Edges>());
    const CProtocolMethodManager::Ptr registry = CProtocolMethodManager::Create(assembly);
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // before the minus sign is applied. The neighbours 65534 and 65537 are undeclared and must not
    // pick up the name of the entry beside them.
    const std::pair<std::int32_t, const char*> cases[] = {
        {65535, "Edges.Top"},
        {65536, "Edges.Above"},
        {2147483647, "Edges.Max"},
        {65534, ""},
        {65537, ""},
        {-1, ""},
        {-2147483647 - 1, ""},
        {0, ""},
        {10000, "TestProtocol.Golden"},
        {1000000, "BulkProtocol.NotifyMessages"},
    };
    for (auto [id, name] : cases) {
        EXPECT_EQ(registry->FindProtocolName(EProtocolID{id}), name) << id;
        // An unknown id yields an empty name, so the two lookups must agree: defined exactly when
        // the name is not empty.
        EXPECT_EQ(registry->IsDefinedProtocol(EProtocolID{id}), std::string_view(name) != "") << id;
    }
}

class Registry : public ::testing::Test {
protected:
    // The result is a reference taken from a dereferenced pointer, so InitializeTestRegistry must
    // not yield null and the registry must be owned beyond this call.
    const CProtocolMethodManager& R() { return *InitializeTestRegistry(); }
};

TEST_F(Registry, NamesOfDeclaredIds) {
    EXPECT_EQ(R().FindProtocolName(S2CSystemProtocol::NotifyPongInfo), "S2CSystemProtocol.NotifyPongInfo");
    EXPECT_EQ(R().FindProtocolName(C2SSystemProtocol::AuthReq), "C2SSystemProtocol.AuthReq");
    EXPECT_EQ(R().FindProtocolName(BulkProtocol::NotifyMessages), "BulkProtocol.NotifyMessages");
    EXPECT_EQ(R().FindProtocolName(EProtocolID{4242}), "");
    EXPECT_EQ(CExtensionMethod::ToName(R(), TestDefiner::Golden), "TestProtocol.Golden");
    EXPECT_TRUE(R().IsDefinedProtocol(S2CSystemProtocol::NotifyReject));
    EXPECT_FALSE(R().IsDefinedProtocol(EProtocolID{4242}));
}

TEST_F(Registry, ResendableIds) {
    // Ids up to 998 cannot be resent, negative ones included. Above that the declaration decides:
    // 10000 may be resent, while 10005 may not.
    const std::pair<int32_t, bool> cases[] = {
        {100, true},  {101, true},      {102, true},    {200, true},     {201, true},
        {202, true},  {203, true},      {-1, true},     {-100000, true}, {998, true},
        {999, false}, {1000000, false}, {10000, false}, {10005, true},  // declared UnReSendable
    };
    for (auto [id, unresendable] : cases) {
        EXPECT_EQ(R().IsUnReSendableProtocol(EProtocolID{id}), unresendable) << id;
        EXPECT_EQ(CExtensionMethod::IsUnReSendableProtocol(R(), EProtocolID{id}), unresendable) << id;
    }
    // Takes no registry, so the number alone decides whether an id belongs to the system.
    EXPECT_TRUE(CExtensionMethod::IsSystemProtocol(EProtocolID{998}));
    EXPECT_FALSE(CExtensionMethod::IsSystemProtocol(EProtocolID{999}));
}

TEST_F(Registry, IdsUpTo998AreSystemAndFrom999Contents) {
    // 999 is looked up among the contents handlers, 998 among the system handlers: neither has one.
    EXPECT_EQ(R().FindProtocolMethod(EProtocolID{998}), nullptr);
    EXPECT_EQ(R().FindProtocolMethod(EProtocolID{999}), nullptr);
    const CProtocolMethod* auth = R().FindProtocolMethod(S2CSystemProtocol::AuthAck);
    ASSERT_NE(auth, nullptr);
    // The parameter type is asserted first because a handler method without parameters has no
    // message type to describe.
    ASSERT_NE(auth->ParameterPreparedType(), nullptr);
    EXPECT_EQ(auth->ParameterPreparedType()->FullName(),
              "VRAX.Engine.NetworkCommon.S2CSystemProtocolData+CAuthAck");
    const CProtocolMethod* bulk = R().FindProtocolMethod(BulkProtocol::NotifyMessages);
    ASSERT_NE(bulk, nullptr);
    EXPECT_EQ(bulk->ParameterPreparedType()->FullName(), "VRAX.Engine.NetworkCommon.CPData_NotifyMessages");
    ASSERT_TRUE(bulk->ParameterPreparedType()->ProtocolOption());
    EXPECT_EQ(bulk->ParameterPreparedType()->ProtocolOption()->CompressibleSize, 10000u);
}

TEST_F(Registry, IdsWithoutAHandlerFindNoneWhereverTheyFall) {
    // Below the first id, in a gap between ids, past the last dense id, negative, and beside the
    // bulk id above the dense range: none has a handler.
    for (const std::int32_t id :
         {0, 1, 998, 999, 54321, 65535, 65536, -1, INT32_MIN, INT32_MAX,
          ToInt(BulkProtocol::NotifyMessages) + 1, ToInt(BulkProtocol::NotifyMessages) - 1}) {
        EXPECT_EQ(R().FindProtocolMethod(EProtocolID{id}), nullptr) << id;
    }
    // Each id with a handler finds the handler of its own id.
    for (const EProtocolID id : {S2CSystemProtocol::AuthAck, BulkProtocol::NotifyMessages,
                                 TestDefiner::Golden, TestDefiner::Empty}) {
        // The id is compared as well as the pointer, since an indexing slip could return the
        // method of a neighbouring id.
        const CProtocolMethod* method = R().FindProtocolMethod(id);
        ASSERT_NE(method, nullptr) << ToInt(id);
        EXPECT_EQ(method->ProtocolID(), id);
    }
}

/// A received frame as far as a handler needs it: the data and how to turn it into a message object.
struct FakeFrame {
    EProtocolID Id;
    std::vector<uint8_t> Data;
    // Mutable because ToProtocolData is const, yet the tests need to count its calls.
    mutable int Decodes = 0;
    // FakeFrame has no base class, so Invoke accepts it for having this function with these
    // parameters; changing the signature would break the calls below.
    std::unique_ptr<IProtocolData> ToProtocolData(const CProtocolMethodManager& registry,
                                                  const std::vector<uint8_t>& /*sharedKey*/) const {
        ++Decodes;
        return CBinaryConverter::Deserialize(Data, registry, Id, false);
    }
};

TEST_F(Registry, InvokeDecodesAndCallsTheHandler) {
    TestContentsHandler handler;
    FakeFrame golden{TestDefiner::Golden, Hex("00 05 00 00 00 00 00 00 00 00 00 00 00")};
    const std::vector<uint8_t> key;
    // Goes through the whole path: the registry finds the method, Invoke asks the frame for a
    // message, and the handler records it. The 05 in the frame comes back as Level 5.
    R().FindProtocolMethod(TestDefiner::Golden)->Invoke(&handler, &golden, R(), key);
    ASSERT_EQ(handler.GoldenCalls, 1);
    ASSERT_TRUE(handler.LastGolden);
    EXPECT_EQ(handler.LastGolden->Level, 5);

    // A handler without parameter is called with nothing, and the frame is not decoded.
    FakeFrame empty{TestDefiner::Empty, Hex("DE AD")};
    R().FindProtocolMethod(TestDefiner::Empty)->Invoke(&handler, &empty, R(), key);
    EXPECT_EQ(handler.EmptyCalls, 1);
    EXPECT_EQ(empty.Decodes, 0);
}

TEST_F(Registry, InvokeArgumentErrors) {
    TestContentsHandler handler;
    // A contents method is called on this system handler. Both handler types compile as the
    // instance, so the mismatch has to be caught at run time.
    TestSystemHandler wrongHandler;
    const CProtocolMethod* method = R().FindProtocolMethod(TestDefiner::Golden);
    const std::vector<uint8_t> key;
    FakeFrame frame{TestDefiner::Golden, Hex("00")};
    // Turns a call into its error text. A call that does not throw gives "no error", which then
    // fails the comparison. Both returns build a std::string because a lambda must deduce a single
    // return type.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { method->Invoke(nullptr, &frame, R(), key); }), "instance is null");
    // The cast gives the null pointer a type, which a bare nullptr could not supply for the frame.
    EXPECT_EQ(message([&] { method->Invoke(&handler, static_cast<const FakeFrame*>(nullptr), R(), key); }),
              "message is null");
    EXPECT_EQ(message([&] { method->Invoke(&wrongHandler, &frame, R(), key); }),
              "instance does not declare _OnGolden");
    EXPECT_EQ(message([] { CProtocolMethod(EProtocolID{1}, nullptr); }), "methodInfo is null");
}

// ToString knows only the enum's own names and otherwise prints the number, so 11000 gives digits,
// whereas FindProtocolName gives an empty text for an unknown id.
TEST_F(Registry, ProtocolIdTexts) {
    EXPECT_EQ(ToString(EProtocolID::None), "None");
    EXPECT_EQ(ToString(EProtocolID::MaxSystemProtocolID), "MaxSystemProtocolID");
    EXPECT_EQ(ToString(EProtocolID::Max), "Max");
    EXPECT_EQ(ToString(EProtocolID{-5}), "-5");
    EXPECT_EQ(ToString(EProtocolID{11000}), "11000");
}

}  // namespace
}  // namespace test_protocol

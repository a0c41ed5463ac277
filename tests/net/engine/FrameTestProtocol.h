/*
 * Gives the frame tests their own set of message types and builds the method registry that serves
 * them. FrameDefiner holds the ids, each message names its id in ProtocolData and lists its
 * encoded members in Fields(), and FrameContentsHandler ties each id to a method taking that
 * message. FrameTestAssembly gathers these into one module description, which
 * InitializeFrameTestRegistry hands to CProtocolMethodManager::Create on first use. A message is
 * therefore spread over several places that have to agree: id, constant row, struct, handler row
 * and assembly entry.
 */
#pragma once

// A small protocol module for the frame tests: a numbered message, an encrypted one, one that is never
// resent and one compressed from 10000 encoded bytes, with the handlers the registry requires.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "net/engine/ByteList.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/S2CSystemProtocol.h"

namespace frame_test {

using namespace VRAX::Engine::NetworkCommon;

// Ids run from 10000 to 10008 without gaps or repeats. A new message needs its own id and also a
// row in Constants, since the two are written out separately.
struct FrameDefiner {
    static constexpr std::string_view Name = "FrameTest";
    static constexpr EProtocolID Small{10000};
    static constexpr EProtocolID Secret{10001};
    static constexpr EProtocolID Quiet{10002};
    static constexpr EProtocolID Blob{10003};
    static constexpr EProtocolID HeldPlain{10004};
    static constexpr EProtocolID HeldPacked{10005};
    static constexpr EProtocolID HeldSecret{10006};
    static constexpr EProtocolID HeldPackedSecret{10007};
    static constexpr EProtocolID Numbered{10008};
    // The extra true on Quiet is what marks the message that is never resent. Rows do not follow
    // id order: Numbered (10008) stands before HeldPlain (10004).
    static constexpr std::array Constants{
        CProtocolConstant{"Small", Small},
        CProtocolConstant{"Secret", Secret},
        CProtocolConstant{"Quiet", Quiet, true},
        CProtocolConstant{"Blob", Blob},
        CProtocolConstant{"Numbered", Numbered},
        CProtocolConstant{"HeldPlain", HeldPlain},
        CProtocolConstant{"HeldPacked", HeldPacked},
        CProtocolConstant{"HeldSecret", HeldSecret},
        CProtocolConstant{"HeldPackedSecret", HeldPackedSecret},
    };
};

// Encodes as 00 (present) and the one byte.
struct SmallMessage : CProtocolDataOf<SmallMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+SmallMessage";
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::Small};
    std::uint8_t Value = 0;
    static constexpr auto Fields() { return std::tuple{Field("Value", &SmallMessage::Value)}; }
};

struct SecretMessage : CProtocolDataOf<SecretMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+SecretMessage";
    // The second argument, true, selects encryption for this message.
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::Secret, true};
    std::string Text;
    std::int64_t Number = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("Text", &SecretMessage::Text), Field("Number", &SecretMessage::Number)};
    }
};

struct QuietMessage : CProtocolDataOf<QuietMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+QuietMessage";
    // Nothing in this attribute sets the message apart; that it is never resent comes from its row
    // in FrameDefiner::Constants.
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::Quiet};
    std::int32_t Value = 0;
    static constexpr auto Fields() { return std::tuple{Field("Value", &QuietMessage::Value)}; }
};

// 00, the int32 count, then the bytes: 5 + n encoded bytes; compressed from 10000.
struct BlobMessage : CProtocolDataOf<BlobMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+BlobMessage";
    // The third argument is the encoded size from which compression applies. With 5 bytes ahead of
    // the content, 9994 bytes encode to 9999 and stay below it, while 9995 reach 10000 and are
    // compressed.
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::Blob, false, 10000};
    std::vector<std::uint8_t> Bytes;
    static constexpr auto Fields() { return std::tuple{Field("Bytes", &BlobMessage::Bytes)}; }
};

// Messages whose byte list a received object keeps in its own data: plain, compressed from the first
// byte, encrypted, and both. A number follows the list, so that a list read wrong shows in it.
template <class Self>
struct HeldBlob : CProtocolDataOf<Self> {
    ByteList Bytes;
    std::int32_t After = 0;
    // Self is still incomplete when this base is instantiated. Naming its members here works
    // because the body of a template's member function is instantiated only on use, when Self is
    // complete. Bytes and After are inherited, so the pointers have the type of a member of
    // HeldBlob<Self>, not of Self.
    static constexpr auto Fields() {
        return std::tuple{Field("Bytes", &Self::Bytes), Field("After", &Self::After)};
    }
};
struct HeldPlainMessage : HeldBlob<HeldPlainMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+HeldPlainMessage";
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::HeldPlain};
};
struct HeldPackedMessage : HeldBlob<HeldPackedMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+HeldPackedMessage";
    // After is encoded even when the list is empty, so the encoding always reaches the threshold
    // of 1.
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::HeldPacked, false, 1};
};
struct HeldSecretMessage : HeldBlob<HeldSecretMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+HeldSecretMessage";
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::HeldSecret, true};
};
struct HeldPackedSecretMessage : HeldBlob<HeldPackedSecretMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+HeldPackedSecretMessage";
    // Combines the flag of HeldSecretMessage with the threshold of HeldPackedMessage, so one
    // message goes through both steps.
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::HeldPackedSecret, true, 1};
};

struct NumberedMessage : CProtocolDataOf<NumberedMessage> {
    static constexpr std::string_view FullName = "FrameTest.Messages+NumberedMessage";
    static constexpr ProtocolDataAttribute ProtocolData{FrameDefiner::Numbered};
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::string C;
    // A and B have the same type, so swapping them here would still compile but change the
    // encoding order.
    static constexpr auto Fields() {
        return std::tuple{Field("A", &NumberedMessage::A), Field("B", &NumberedMessage::B),
                          Field("C", &NumberedMessage::C)};
    }
};

// Each method receives its message as a unique_ptr by value, so it owns the object, which is
// destroyed once the call is over. The bodies are empty, so a delivered message leaves no trace in
// the handler.
struct FrameContentsHandler : IContentsProtocolHandler {
    void OnSmall(std::unique_ptr<SmallMessage>) {}
    void OnSecret(std::unique_ptr<SecretMessage>) {}
    void OnQuiet(std::unique_ptr<QuietMessage>) {}
    void OnBlob(std::unique_ptr<BlobMessage>) {}
    void OnNumbered(std::unique_ptr<NumberedMessage>) {}
    void OnHeldPlain(std::unique_ptr<HeldPlainMessage>) {}
    void OnHeldPacked(std::unique_ptr<HeldPackedMessage>) {}
    void OnHeldSecret(std::unique_ptr<HeldSecretMessage>) {}
    void OnHeldPackedSecret(std::unique_ptr<HeldPackedSecretMessage>) {}
    // In each row the id, the method and the method's parameter have to belong to the same
    // message: FrameDefiner::Blob goes with OnBlob, which takes the BlobMessage whose ProtocolData
    // names Blob. The method name is a separate string, so renaming a method means changing it
    // too.
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {
            ProtocolMethod(FrameDefiner::Small, "OnSmall", &FrameContentsHandler::OnSmall),
            ProtocolMethod(FrameDefiner::Secret, "OnSecret", &FrameContentsHandler::OnSecret),
            ProtocolMethod(FrameDefiner::Quiet, "OnQuiet", &FrameContentsHandler::OnQuiet),
            ProtocolMethod(FrameDefiner::Blob, "OnBlob", &FrameContentsHandler::OnBlob),
            ProtocolMethod(FrameDefiner::Numbered, "OnNumbered", &FrameContentsHandler::OnNumbered),
            ProtocolMethod(FrameDefiner::HeldPlain, "OnHeldPlain", &FrameContentsHandler::OnHeldPlain),
            ProtocolMethod(FrameDefiner::HeldPacked, "OnHeldPacked", &FrameContentsHandler::OnHeldPacked),
            ProtocolMethod(FrameDefiner::HeldSecret, "OnHeldSecret", &FrameContentsHandler::OnHeldSecret),
            ProtocolMethod(FrameDefiner::HeldPackedSecret, "OnHeldPackedSecret",
                           &FrameContentsHandler::OnHeldPackedSecret),
        };
    }
};

// The local static is built on the first call, and because the function is inline all translation
// units share that one object. The returned reference stays valid until static destruction.
inline const CProtocolAssembly& FrameTestAssembly() {
    static const CProtocolAssembly assembly{
        "FrameTest",
        {
            CProtocolClass::Definer<FrameDefiner>(),
            CProtocolClass::Message<SmallMessage>(),
            CProtocolClass::Message<SecretMessage>(),
            CProtocolClass::Message<QuietMessage>(),
            CProtocolClass::Message<BlobMessage>(),
            CProtocolClass::Message<NumberedMessage>(),
            CProtocolClass::Message<HeldPlainMessage>(),
            CProtocolClass::Message<HeldPackedMessage>(),
            CProtocolClass::Message<HeldSecretMessage>(),
            CProtocolClass::Message<HeldPackedSecretMessage>(),
            CProtocolClass::ContentsHandler<FrameContentsHandler>("FrameContentsHandler"),
        },
        {}};
    return assembly;
}

// The registry of the test module and the network engine's own declarations, built once.
inline const CProtocolMethodManager::Ptr& InitializeFrameTestRegistry() {
    // FrameTestAssembly() runs while this static is being initialised, so the assembly is complete
    // first and is destroyed after this pointer. Callers share one registry, so state a test
    // changes in it is seen by later tests in the same process.
    static const CProtocolMethodManager::Ptr registry = CProtocolMethodManager::Create(FrameTestAssembly());
    return registry;
}

}  // namespace frame_test

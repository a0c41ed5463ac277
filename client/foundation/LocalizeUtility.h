#pragma once
// Looks up every player-facing text, and keeps per component the callbacks to run when the language
// changes.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/FormatArg.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Ref.h"

namespace client {

class LocalizeUtility {
public:
    using Callback = engine::Delegate<void()>;

    // "" for an empty term; else the term's translation in the current language with right-to-left
    // fixing (no line limit, digits kept in order); a known term without a translation in the
    // current language gives "", an unknown term gives the term itself.
    static std::string Localize(std::string_view term);
    // Formats the term's translation with the arguments in the UI culture. Gives "" when the term or its
    // translation is empty, or when the arguments do not fit its placeholders.
    template <class... A>
    static std::string LocalizeFormat(std::string_view term, const A&... objs) {
        const FormatArg args[] = {FormatArg(objs)..., FormatArg()};
        return LocalizeFormatArgs(term, std::span<const FormatArg>(args, sizeof...(A)));
    }
    static std::string LocalizeFormatArgs(std::string_view term, std::span<const FormatArg> args) noexcept;

    // Per component: on add, calls `callback` at once and keeps it (once) for every language change;
    // on remove, empties the component's whole list, whichever callback is passed.
    static void ObserveLocalizeEvent(engine::Behaviour* script, bool is_add, const Callback& callback);
    // Without a component: on add, calls `callback` once and subscribes it to the change event (at
    // most once); on remove, unsubscribes it.
    static void ObserveLocalizeEvent(const Callback& callback, bool is_add);
    // Runs on each language change: every registered component's callbacks, in registration order.
    static void OnLocalized();

    static std::size_t RegisteredCallbackCount(const engine::Behaviour* script);
    // Empties the registry (tests).
    static void Reset();

private:
    struct Entry {
        engine::Ref<engine::Behaviour> script;
        std::vector<Callback> callbacks;
    };
    static Entry* Find(const engine::Behaviour* script);
    static void PurgeDestroyed();

    struct DicEventCallbacksSlot {
        std::vector<Entry> Value{};
    };

    [[nodiscard]] static std::vector<Entry>& s_dicEventCallbacks() noexcept {
        return CurrentSlot<DicEventCallbacksSlot>().Value;
    }
};

}  // namespace client

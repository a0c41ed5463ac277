#pragma once
// Null-safe invocation of optional callbacks and small vector, clip and date helpers.

#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/engine/Animation.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Math.h"

namespace client {

class ExtensionFunction {
public:
    // Calls `callback` with the arguments when it is set; otherwise does nothing and, for a
    // callback with a result, returns the result type's default. Errors of the callback pass on.
    template <class R, class... P, class... A>
    static R SafeInvoke(const std::function<R(P...)>& callback, A&&... args) {
        static_assert(sizeof...(P) <= 4, "callbacks take up to four arguments");
        if (callback) return callback(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }
    template <class R, class... P, class... A>
    static R SafeInvoke(const engine::Delegate<R(P...)>& callback, A&&... args) {
        static_assert(sizeof...(P) <= 4, "callbacks take up to four arguments");
        if (callback) return callback(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

    static engine::Vector2 X(engine::Vector2 v, float x) { return {x, v.y}; }
    static engine::Vector2 Y(engine::Vector2 v, float y) { return {v.x, y}; }
    static engine::Vector3 X(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
    static engine::Vector3 Y(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
    static engine::Vector3 Z(engine::Vector3 v, float z) { return {v.x, v.y, z}; }
    static engine::Vector4 X(engine::Vector4 v, float x) { return {x, v.y, v.z, v.w}; }
    static engine::Vector4 Y(engine::Vector4 v, float y) { return {v.x, y, v.z, v.w}; }
    static engine::Vector4 Z(engine::Vector4 v, float z) { return {v.x, v.y, z, v.w}; }
    static engine::Vector4 W(engine::Vector4 v, float w) { return {v.x, v.y, v.z, w}; }
    static engine::Vector2 AddX(engine::Vector2 v, float x) { return {v.x + x, v.y}; }
    static engine::Vector2 AddY(engine::Vector2 v, float y) { return {v.x, v.y + y}; }
    static engine::Vector3 AddX(engine::Vector3 v, float x) { return {v.x + x, v.y, v.z}; }
    static engine::Vector3 AddY(engine::Vector3 v, float y) { return {v.x, v.y + y, v.z}; }
    static engine::Vector3 AddZ(engine::Vector3 v, float z) { return {v.x, v.y, v.z + z}; }
    static engine::Vector4 AddX(engine::Vector4 v, float x) { return {v.x + x, v.y, v.z, v.w}; }
    static engine::Vector4 AddY(engine::Vector4 v, float y) { return {v.x, v.y + y, v.z, v.w}; }
    static engine::Vector4 AddZ(engine::Vector4 v, float z) { return {v.x, v.y, v.z + z, v.w}; }
    static engine::Vector4 AddW(engine::Vector4 v, float w) { return {v.x, v.y, v.z, v.w + w}; }

    // Whether the legacy animation component has a clip of that name; false when it is missing.
    static bool HasClip(const engine::Animation* anim, std::string_view clip) {
        return anim && anim->IsAlive() && anim->GetClip(clip) != nullptr;
    }

    // The same date, hour and minute with the seconds and their fractions set to 0, without a time
    // zone.
    static engine::DateTime RemoveSeconds(engine::DateTime date) {
        const std::int64_t ticks = date.Ticks();
        return engine::DateTime(ticks - ticks % engine::TimeSpan::TicksPerMinute);
    }
};

}  // namespace client

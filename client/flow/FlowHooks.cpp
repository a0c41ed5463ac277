/*
 * Keeps one unowned pointer to the current hook set and falls back to a function-local static set.
 */
#include "client/flow/FlowHooks.h"

namespace client {
namespace {

FlowHooks* g_current = nullptr;

}  // namespace

FlowHooks& FlowHooks::Current() noexcept {
    static FlowHooks own;
    return g_current ? *g_current : own;
}

void FlowHooks::MakeCurrent(FlowHooks* hooks) noexcept {
    g_current = hooks;
}

}  // namespace client

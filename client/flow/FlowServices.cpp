/*
 * Hands out the current service set through an unowned pointer, with a static set of defaults
 * behind it.
 */
#include "client/flow/FlowServices.h"

namespace client {
namespace {

FlowServices* g_current = nullptr;

}  // namespace

FlowServices& FlowServices::Current() noexcept {
    static FlowServices defaults;
    return g_current ? *g_current : defaults;
}

void FlowServices::MakeCurrent(FlowServices* services) noexcept {
    g_current = services;
}

}  // namespace client

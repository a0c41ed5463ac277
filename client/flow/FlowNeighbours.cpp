/*
 * Routes callers to the installed object through an unowned pointer, or to a shared do-nothing
 * default while it is null.
 */
#include "client/flow/FlowNeighbours.h"

namespace client {
namespace {

FlowNeighbours& Default() {
    static FlowNeighbours none;
    return none;
}

FlowNeighbours* g_installed = nullptr;

}  // namespace

FlowNeighbours& FlowNeighbours::Get() { return g_installed ? *g_installed : Default(); }

void FlowNeighbours::Set(FlowNeighbours* neighbours) { g_installed = neighbours; }

}  // namespace client

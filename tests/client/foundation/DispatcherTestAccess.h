#pragma once
// The dispatcher's queue length, which its public face keeps to itself, for tests.

#include <cstddef>

#include "client/foundation/MainThreadDispatcher.h"

namespace client {

struct MainThreadDispatcherTestAccess {
    static std::size_t PendingCount() { return MainThreadDispatcher::PendingCount(); }
};

}  // namespace client

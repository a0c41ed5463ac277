#include "client/foundation/Culture.h"

namespace client {

const Culture& Culture::Invariant() {
    static const Culture invariant;
    return invariant;
}

}  // namespace client

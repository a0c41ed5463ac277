/*
 * Names a message id through a switch over the enumerators; another id, such as 1000, becomes its
 * decimal digits.
 */
#include "net/engine/EProtocolID.h"

namespace VRAX::Engine::NetworkCommon {

std::string ToString(EProtocolID id) {
    switch (id) {
        case EProtocolID::None:
            return "None";
        case EProtocolID::MaxSystemProtocolID:
            return "MaxSystemProtocolID";
        case EProtocolID::Max:
            return "Max";
    }
    return std::to_string(ToInt(id));
}

}  // namespace VRAX::Engine::NetworkCommon

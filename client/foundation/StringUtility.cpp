/*
 * Shortens a string in place and hands back the same pointer.
 */
#include "client/foundation/StringUtility.h"

namespace client {

std::string* StringUtility::TrimEnd(std::string* sb) {
    if (!sb) return sb;
    // Emptiness is tested first because back() on an empty string is undefined.
    while (!sb->empty() && (sb->back() == ' ' || sb->back() == '\t' || sb->back() == '\n' ||
                            sb->back() == '\r' || sb->back() == '\v' || sb->back() == '\f'))
        sb->pop_back();
    return sb;
}

}  // namespace client

// SPDX-License-Identifier: MIT
// The address a user typed: the dotted form read first, the resolver asked only for a name.
#include "protocol/typed_address.h"

namespace krt40 {

TIPv4Address ParseIPAddress(const std::string& text, TSocketsLayer& sockets) {
    if (const auto dotted = ParseDottedForm(text)) {
        return *dotted;
    }
    return sockets.LookupHost(text).value_or(TIPv4Address());
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
// Our socket addresses turned into the system's and back, for the backends.
#pragma once

// Between our socket address and the system's; for the backends only, included after the
// system's socket header (netinet/in.h or winsock.h), which declares sockaddr_in on both.

#include "platform/sockets/sockets.h"

namespace krt40 {

inline sockaddr_in ToSockaddr(const TSocketAddress& address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(address.Port);
    result.sin_addr.s_addr = address.Address.WireOrder();
    return result;
}

inline TSocketAddress FromSockaddr(const sockaddr_in& address) {
    TSocketAddress result;
    result.Address = TIPv4Address::FromWireOrder(address.sin_addr.s_addr);
    result.Port = ntohs(address.sin_port);
    return result;
}

}  // namespace krt40

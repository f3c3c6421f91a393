// SPDX-License-Identifier: MIT
// An IPv4 address from what a user typed: its dotted form, else a host name.
#pragma once

#include <string>

#include "platform/sockets/sockets.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// The dotted form, else the whole text as a host name; the unspecified address when neither
// gives an address. The host lookup answers only while the sockets layer is started.
TIPv4Address ParseIPAddress(const std::string& text, TSocketsLayer& sockets = SystemSockets());

}  // namespace krt40

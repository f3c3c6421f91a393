// SPDX-License-Identifier: MIT
// The Windows adapters' IPv4 subnets, from the IP helper.
#pragma once

#include <optional>
#include <vector>

#include "platform/sockets/sockets.h"

namespace krt40 {

// The IPv4 subnets of the adapters that are up, from the IP helper. Kept apart from the Winsock
// backend because the IP helper's headers need Winsock 2's, which clash with Winsock 1.1's.
std::optional<std::vector<TLocalNetwork>> AdapterNetworks();

}  // namespace krt40

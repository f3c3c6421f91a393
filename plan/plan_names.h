// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sockets/sockets.h"
#include "protocol/ipaddress.h"

namespace krt40 {

// Looks the host names up side by side, up to jobs at once (fewer when the system allows fewer
// threads), since each lookup may wait seconds for its answer; tells progress after each. The
// answer holds the names that resolved. The caller holds a start-up of the sockets layer.
std::map<std::string, TIPv4Address> ResolveNames(
    const std::vector<std::string>& names, int jobs, TSocketsLayer& sockets,
    const std::function<void(std::size_t done, std::size_t total)>& progress);

}  // namespace krt40

// SPDX-License-Identifier: MIT
#include <sys/resource.h>

#include <algorithm>

#include "platform/process/descriptor_limit.h"

namespace krt40 {

std::size_t RaiseDescriptorLimit(std::size_t wanted) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return NoDescriptorLimit;
    }
    const auto target = static_cast<rlim_t>(wanted);
    if (limit.rlim_cur >= target) {
        return static_cast<std::size_t>(limit.rlim_cur);
    }
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? target : std::min(target, limit.rlim_max);
    // Refused, the limit stays as it was, and so does what the plan does about it.
    return static_cast<std::size_t>(::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur
                                                                            : before);
}

}  // namespace krt40

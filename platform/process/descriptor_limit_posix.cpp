// SPDX-License-Identifier: MIT
#include <sys/resource.h>

#include <algorithm>

#include "platform/process/descriptor_limit.h"

namespace krt40 {

void RaiseDescriptorLimit(std::size_t wanted) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const auto target = static_cast<rlim_t>(wanted);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= target) {
        return;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? target : std::min(target, limit.rlim_max);
    // Refused, the limit stays as it was, and so does what the plan does about it.
    static_cast<void>(::setrlimit(RLIMIT_NOFILE, &limit));
}

}  // namespace krt40

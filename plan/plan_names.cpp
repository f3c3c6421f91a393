// SPDX-License-Identifier: MIT
#include "plan/plan_names.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace krt40 {

std::map<std::string, TIPv4Address> ResolveNames(
    const std::vector<std::string>& names, int jobs, TSocketsLayer& sockets,
    const std::function<void(std::size_t done, std::size_t total)>& progress) {
    std::map<std::string, TIPv4Address> found;
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::size_t done = 0;
    const auto work = [&] {
        for (std::size_t index = next.fetch_add(1); index < names.size();
             index = next.fetch_add(1)) {
            const std::optional<std::uint32_t> address = sockets.LookupHost(names[index]);
            const std::lock_guard guard(lock);
            if (address) {
                found.emplace(names[index], *address);
            }
            progress(++done, names.size());
        }
    };
    const auto workers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), names.size());
    {
        std::vector<std::jthread> threads;
        // This thread is one of the workers.
        threads.reserve(workers);
        try {
            while (threads.size() + 1 < workers) {
                threads.emplace_back(work);
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked for: those that started share the names, with this one.
        }
        work();
    }
    return found;
}

}  // namespace krt40

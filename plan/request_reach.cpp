// SPDX-License-Identifier: MIT
// The look at the neighbour table before and after the exchanges.
#include "plan/request_reach.h"

#include <algorithm>
#include <thread>

namespace krt40 {
namespace {

std::optional<TNeighbourState> StateIn(const TNeighbourStates& states, TIPv4Address address) {
    const auto found = states.find(address);
    return found == states.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

TRequestReach::TRequestReach(TNeighbourTable& table, std::chrono::milliseconds settle)
    : Table(table), Settle(settle), Before(table.States()) {}

std::vector<bool> TRequestReach::Unreached(std::span<const TIPv4Address> devices,
                                           const std::function<bool()>& stop) {
    std::vector<bool> unreached(devices.size(), false);
    if (!Before || devices.empty()) {
        return unreached;
    }
    // Only an entry that was not alive before can show that nothing got through since: a live
    // one sends without asking.
    std::vector<std::size_t> notAlive;
    std::vector<TIPv4Address> asked;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (StateIn(*Before, devices[i]) != TNeighbourState::Alive) {
            notAlive.push_back(i);
            asked.push_back(devices[i]);
        }
    }
    const std::vector<bool> byArp = asked.empty() ? std::vector<bool>{} : Table.ReachedByArp(asked);
    std::vector<std::size_t> watched;
    for (std::size_t k = 0; k < notAlive.size() && k < byArp.size(); ++k) {
        if (byArp[k]) {
            watched.push_back(notAlive[k]);
        }
    }
    if (watched.empty()) {
        return unreached;
    }
    const auto until = std::chrono::steady_clock::now() + Settle;
    std::optional<TNeighbourStates> after = Table.States();
    while (after && std::chrono::steady_clock::now() < until && !stop() &&
           std::any_of(watched.begin(), watched.end(), [&](std::size_t i) {
               return StateIn(*after, devices[i]) == TNeighbourState::Resolving;
           })) {
        std::this_thread::sleep_for(ArpSettleStep);
        std::optional<TNeighbourStates> next = Table.States();
        // The kernel drops a failed entry whenever its tables, those of every namespace
        // together, hold more than gc_thresh1 entries, maybe before it is read; it never drops
        // one that is resolving. An entry seen resolving and gone at the next look has failed.
        if (next) {
            for (const std::size_t i : watched) {
                if (StateIn(*after, devices[i]) == TNeighbourState::Resolving &&
                    !next->contains(devices[i])) {
                    (*next)[devices[i]] = TNeighbourState::Failed;
                }
            }
        }
        after = std::move(next);
    }
    if (!after) {
        return unreached;
    }
    for (const std::size_t i : watched) {
        unreached[i] = StateIn(*after, devices[i]) == TNeighbourState::Failed;
    }
    return unreached;
}

}  // namespace krt40

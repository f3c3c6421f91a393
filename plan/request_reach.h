// SPDX-License-Identifier: MIT
// Whether an exchange's requests can have reached a device: one on a link of ours that never
// answered ARP got none of them, as nothing leaves for an address before it does.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/neighbours/neighbours.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// How long the look after the exchanges waits for ARP to finish a resolution it is making (the
// system's default resolution takes three seconds).
inline constexpr auto ArpSettleTime = std::chrono::seconds(4);
inline constexpr auto ArpSettleStep = std::chrono::milliseconds(100);

// The neighbour table as it was before the first request, held for the look afterwards.
class TRequestReach {
public:
    explicit TRequestReach(TNeighbourTable& table,
                           std::chrono::milliseconds settle = ArpSettleTime);

    // For each device whose requests went out unanswered, whether none of them reached a device:
    // it is on a link of ours, had no live neighbour entry before, and ARP has failed for it
    // since. A resolution still under way is waited for (settle at the most, and not
    // once stop gives true); one not over by then tells nothing, and neither does a table that
    // cannot be read.
    std::vector<bool> Unreached(std::span<const TIPv4Address> devices,
                                const std::function<bool()>& stop);

private:
    TNeighbourTable& Table;
    std::chrono::milliseconds Settle;
    std::optional<TNeighbourStates> Before;
};

}  // namespace krt40

// SPDX-License-Identifier: MIT
// The looks of the in-memory neighbour table.
#include "tests/support/fake_neighbours.h"

#include <algorithm>

#include "protocol/ipv4_address.h"

namespace krt40::test {

// Serves a neighbour table from the looks a test listed. Each call of States that has a look to
// give advances LooksTaken: with two looks, the third call repeats the second.
std::optional<TNeighbourStates> TFakeNeighbours::States() {
    if (Looks.empty()) {
        return std::nullopt;
    }
    const auto& look =
        Looks[std::min<std::size_t>(static_cast<std::size_t>(LooksTaken++), Looks.size() - 1)];
    TNeighbourStates states;
    for (const auto& [dotted, state] : look) {
        states[*ParseDottedForm(dotted)] = state;
    }
    return states;
}

bool TFakeNeighbours::ReachedByArp(TIPv4Address address) {
    // Entries match as text, so OnLink must spell addresses as FormatIPAddress does.
    return OnLink.contains(FormatIPAddress(address));
}

}  // namespace krt40::test

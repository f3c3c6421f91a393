// SPDX-License-Identifier: MIT
// A neighbour table in memory, look by look as a test says.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/neighbours/neighbours.h"

namespace krt40::test {

class TFakeNeighbours final : public TNeighbourTable {
public:
    // What each look at the table gives: the first entry for the first look, the second for the
    // second, the last for every later one; none at all, a table that cannot be read. Keys are
    // dotted addresses.
    std::vector<std::map<std::string, TNeighbourState>> Looks;
    // The dotted addresses reached over ARP.
    std::set<std::string> OnLink;
    int LooksTaken = 0;

    std::optional<TNeighbourStates> States() override;
    bool ReachedByArp(TIPv4Address address) override;
};

}  // namespace krt40::test

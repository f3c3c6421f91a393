// SPDX-License-Identifier: MIT
#include "plan/fault_list.h"

#include <algorithm>

namespace krt40 {
namespace {

std::string MoreFaults(std::size_t more) {
    const std::size_t lastTwo = more % 100;
    const std::size_t last = more % 10;
    // Numbers ending in 2 to 4 take "další chyby", except those ending in 12 to 14: 22 gives "22
    // další chyby", 112 gives "112 dalších chyb".
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    const std::string count = std::to_string(more);
    if (more == 1) {
        return "… a ještě 1 další chyba.";
    }
    return few ? "… a ještě " + count + " další chyby." : "… a ještě " + count + " dalších chyb.";
}

}  // namespace

void TFaultList::Add(std::size_t lineNumber, const std::string& text) {
    AddTold(lineNumber, "Řádek " + std::to_string(lineNumber) + ": " + text);
}

void TFaultList::AddTold(std::size_t place, std::string told) {
    // Counted before the early return below, so that a fault left out of the list still shows in
    // the total.
    ++Count;
    // The upper bound puts a fault after those of equal place, which keeps them in the order
    // found.
    const auto at = std::upper_bound(
        Listed.begin(), Listed.end(), place,
        [](std::size_t value, const TFault& fault) { return value < fault.Place; });
    if (at == Listed.end() && Listed.size() >= MaxPlanFaultsListed) {
        return;
    }
    Listed.insert(at, {place, std::move(told)});
    // An earlier fault that came into a full list pushes out the last one, which stays in Count.
    if (Listed.size() > MaxPlanFaultsListed) {
        Listed.pop_back();
    }
}

std::vector<std::string> TFaultList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Listed.size() + 1);
    for (const TFault& fault : Listed) {
        lines.push_back(fault.Told);
    }
    // With 23 faults added and 20 listed, the closing line tells of 3.
    if (Count > Listed.size()) {
        lines.push_back(MoreFaults(Count - Listed.size()));
    }
    return lines;
}

}  // namespace krt40

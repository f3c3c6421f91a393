// SPDX-License-Identifier: MIT
// A plan's faults, listed up to a limit and counted beyond it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace krt40 {

// How many faults are listed before the rest is only counted: a plan is a list a person keeps,
// not a stream.
inline constexpr std::size_t MaxPlanFaultsListed = 20;

// The first faults by line number, in line order (those of one line in the order found), and
// a count of all: a plan of junk costs the same few lines as a plan with one fault too many.
class TFaultList {
public:
    // A fault of the plan's line, told as "Řádek N: text".
    void Add(std::size_t lineNumber, const std::string& text);
    // A fault told as it is given, at this place in the order.
    void AddTold(std::size_t place, std::string told);

    bool Empty() const { return Count == 0; }

    // The faults listed, then "… a ještě N dalších chyb." when there were more.
    std::vector<std::string> Lines() const;

private:
    struct TFault {
        std::size_t Place;
        std::string Told;
    };

    std::vector<TFault> Listed;
    std::size_t Count = 0;
};

}  // namespace krt40

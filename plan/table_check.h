// SPDX-License-Identifier: MIT
// Compile-time checks of the tables mappings are kept in: one row for each value of an enum,
// and no two rows alike in a column.
#pragma once

#include <algorithm>

namespace krt40 {

// Whether the table has exactly one row whose key is each value of the enum, from its first to
// last.
template <typename TTable, typename TKey, typename TKeyOf>
constexpr bool OneRowEach(const TTable& table, TKey last, TKeyOf keyOf) {
    for (int value = 0; value <= static_cast<int>(last); ++value) {
        if (std::count_if(table.begin(), table.end(), [&](const auto& row) {
                return keyOf(row) == static_cast<TKey>(value);
            }) != 1) {
            return false;
        }
    }
    return true;
}

// Whether no two rows of the table have the same value in the column.
template <typename TTable, typename TColumnOf>
constexpr bool NoTwoAlike(const TTable& table, TColumnOf columnOf) {
    return std::all_of(table.begin(), table.end(), [&](const auto& row) {
        return std::count_if(table.begin(), table.end(), [&](const auto& other) {
                   return columnOf(other) == columnOf(row);
               }) == 1;
    });
}

}  // namespace krt40

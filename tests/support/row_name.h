// SPDX-License-Identifier: MIT
// The name each row of a parameterised test goes by, so that the test's name, and every failure
// it reports, says which row it is.
#pragma once

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace krt40::test {

// Where a failure shows its test's parameter, a row shows as its name, not as its bytes.
template <typename TRow>
requires requires(const TRow& row) {
    std::string_view(row.Name);
}
void PrintTo(const TRow& row, std::ostream* out) {
    *out << row.Name;
}

// For INSTANTIATE_TEST_SUITE_P: a row is named by its Name field.
struct TRowName {
    template <typename TParamInfo>
    std::string operator()(const TParamInfo& info) const {
        return std::string(info.param.Name);
    }
};

// Rows that name places in a test's own folder are known only once the test runs. Such a test
// is instantiated over its rows' names (built for no folder at all), each named by its name, and
// finds its row by name among the rows built for its folder.
template <typename TRows>
std::vector<std::string> RowNames(const TRows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.emplace_back(row.Name);
    }
    return names;
}

struct TNameParam {
    template <typename TParamInfo>
    std::string operator()(const TParamInfo& info) const {
        return info.param;
    }
};

template <typename TRows>
auto RowNamed(const TRows& rows, const std::string& name) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&name](const auto& row) {
        return std::string_view(row.Name) == name;
    });
    if (found == rows.end()) {
        throw std::out_of_range("no row named " + name);
    }
    return *found;
}

}  // namespace krt40::test

// The tests' own rows live in their files' unnamed namespaces, where gtest looks for PrintTo.
namespace krt40 {
namespace {
using test::PrintTo;
}  // namespace
}  // namespace krt40

// SPDX-License-Identifier: MIT
// The name each row of a parameterised test goes by, so that the test's name, and every failure
// it reports, says which row it is.
#pragma once

#include <string>

namespace krt40::test {

// For INSTANTIATE_TEST_SUITE_P: a row is named by its Name field.
struct TRowName {
    template <typename TParamInfo>
    std::string operator()(const TParamInfo& info) const {
        return std::string(info.param.Name);
    }
};

}  // namespace krt40::test

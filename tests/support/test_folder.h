// SPDX-License-Identifier: MIT
// A folder of the running test's own under the temporary folder, named so that test runs side by
// side (other build trees on the same machine) never share it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace krt40::test {

inline std::filesystem::path TestFolder(const std::string& prefix) {
    static const std::string run = std::to_string(std::random_device{}());
    return std::filesystem::path(::testing::TempDir()) /
           (prefix + run + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace krt40::test

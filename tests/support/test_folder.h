// SPDX-License-Identifier: MIT
// A folder of the running test's own under the temporary folder, named so that test runs side by
// side (other build trees on the same machine) never share it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace krt40::test {

inline std::filesystem::path TestFolder(const std::string& prefix) {
    static const std::string run = std::to_string(std::random_device{}());
    // A row of a parameterised test is named "Test/Row": one folder, not one inside another.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    return std::filesystem::path(::testing::TempDir()) / (prefix + run + "-" + test);
}

// What a file holds, byte for byte; empty where it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace krt40::test

// SPDX-License-Identifier: MIT
// The plan form of krt40-setip on the fake sockets layer, with a folder of its own for the
// plan, the report and the undo plan, and the helpers its tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/setip_cli_fixture.h"
#include "tests/support/test_folder.h"

namespace krt40::test {

// A path as a message shows it: cut to 40 characters, and marked where it was cut.
inline std::string ShownPath(const std::filesystem::path& path) {
    const std::string text = path.string();
    return text.size() > 40 ? text.substr(0, 40) + "…" : text;
}

// Times vary; everything else in a report is fixed.
inline std::string WithoutTimes(const std::string& text) {
    return std::regex_replace(std::regex_replace(text, std::regex(R"("ms":[0-9]+)"), "\"ms\":T"),
                              std::regex(R"(([;,])[0-9]*([;,])([0-9]+)\n)"), "$1T$2$3\n");
}

class TPlanCliFixture : public TSetIpCliFixture {
protected:
    const std::filesystem::path Folder = TestFolder("krt40-plan-");

    void SetUp() override {
        TSetIpCliFixture::SetUp();
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    std::string WritePlan(const std::string& text) {
        const std::string path = (Folder / "plan.csv").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Where --report writes, and what it wrote.
    const std::string Report = (Folder / "report.csv").string();
    std::string ReadReport() const { return ReadFile(Report); }

    void ExpectNothingHeld() {
        EXPECT_EQ(Sockets.Startups, 0);
        EXPECT_EQ(Sockets.OpenSockets, 0);
    }

    // What the folder holds besides the plan, by name.
    std::vector<std::string> FilesBesideThePlan() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
            if (entry.path().filename() != "plan.csv") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace krt40::test

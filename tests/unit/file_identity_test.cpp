// SPDX-License-Identifier: MIT
// Whether two names are one file, as the report and the undo plan are kept apart from each
// other and from the plan: each system by its own rules for names.
#include "platform/files/file_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/file_path.h"
#include "tests/support/test_folder.h"
#include "tests/support/utf8_path.h"

namespace krt40 {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

using test::Utf8Of;

class FileIdentityTest : public ::testing::Test {
protected:
    const fs::path Folder = test::TestFolder("krt40-identity-");

    void SetUp() override {
        fs::create_directories(Folder / "sub");
        for (const char* name : {"e.csv", "f.csv", "ř.csv", "sub/g.csv"}) {
            std::ofstream(FilePath(Utf8Of(Folder) + "/" + name)) << name;
        }
        fs::create_hard_link(FilePath(Utf8Of(Folder) + "/e.csv"), Folder / "hard.csv");
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string At(const std::string& name) const { return Utf8Of(Folder) + "/" + name; }
};

// Names differing in case, or by the trailing dots and spaces that Windows drops, or spelled
// with "\\?\" or the other separator, are one file on Windows, whether it exists or not; here
// they are two, as the system takes them. A letter and its look-alike are two everywhere.
TEST_F(FileIdentityTest, OneFileWhateverItsSpelling) {
    const std::string absolute = Utf8Of(fs::absolute(Folder));
    const struct {
        const char* Name;
        std::string First;
        std::string Second;
        bool OnWindows;
        bool Elsewhere;
    } cases[] = {
        {"Itself", At("e.csv"), At("e.csv"), true, true},
        {"TwoFiles", At("e.csv"), At("f.csv"), false, false},
        {"HardLink", At("e.csv"), At("hard.csv"), true, true},
        {"DotsInThePath", At("sub/g.csv"), At("sub/./../sub/g.csv"), true, true},
        {"NotThereDotsInThePath", At("sub/n.csv"), At("./sub/n.csv"), true, true},
        {"CaseOfAFileThere", At("e.csv"), At("E.CSV"), true, false},
        {"CaseOfANameNotThere", At("r1.csv"), At("R1.CSV"), true, false},
        {"CaseOfACzechLetter", At("ř.csv"), At("Ř.CSV"), true, false},
        {"CaseOfACzechNameNotThere", At("přesun.csv"), At("PŘESUN.csv"), true, false},
        {"CaseOfCyrillic", At("план.csv"), At("ПЛАН.csv"), true, false},
        {"LookAlike", At("ř.csv"), At("r.csv"), false, false},
        {"LookAlikeNotThere", At("přesun.csv"), At("presun.csv"), false, false},
        {"TrailingDot", At("r1.csv"), At("r1.csv."), true, false},
        {"TrailingSpaces", At("r1.csv"), At("r1.csv  "), true, false},
        {"TrailingDotOfAFileThere", At("e.csv"), At("e.csv."), true, false},
        {"CaseOfTheFolder", At("sub/n.csv"), At("SUB/n.csv"), true, false},
        {"BackslashSeparator", At("sub/n.csv"), Utf8Of(Folder) + "\\sub\\n.csv", true, false},
        {"LongPathSpelling", At("sub/n.csv"), "\\\\?\\" + absolute + "\\SUB\\N.csv", true, false},
        {"FolderNotThere", At("none/x.csv"), At("NONE/X.CSV"), true, false},
        {"OtherFolderNotThere", At("none/x.csv"), At("nine/x.csv"), false, false},
        {"AnotherNameBeside", At("r1.csv"), At("r1.csv.tmp"), false, false},
        {"FileAndNameBelowIt", At("e.csv"), At("e.csv/e.csv"), false, false},
    };
    for (const auto& testCase : cases) {
        const bool expected = OnWindows ? testCase.OnWindows : testCase.Elsewhere;
        EXPECT_EQ(SameFile(testCase.First, testCase.Second), expected) << testCase.Name;
        EXPECT_EQ(SameFile(testCase.Second, testCase.First), expected) << testCase.Name;
    }
}

}  // namespace
}  // namespace krt40

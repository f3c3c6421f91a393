// SPDX-License-Identifier: MIT
// Text made safe for a terminal: what steers it becomes '?', and every other character stays.
#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace krt40 {
namespace {

TEST(TerminalSafeTest, ReplacesWhatSteersTheTerminalAndKeepsTheRest) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Shown;
    } cases[] = {
        {"CzechKept", "tiskárna-hala2 ř", "tiskárna-hala2 ř"},
        {"ControlC0",
         "a\x01"
         "b",
         "a?b"},
        {"Escape", "\x1b[2J", "?[2J"},
        {"Delete", "\x7f", "?"},
        {"ControlC1",
         "x\xc2\x9b"
         "2J",
         "x?2J"},
        {"NoBreakSpaceAfterC1Kept", "\xc2\x9f\xc2\xa0", "?\xc2\xa0"},
        {"NotUtf8", "\xff\xfe", "??"},
        {"Overlong", "\xc0\xaf", "??"},
        {"CutShort", "a\xe2\x80", "a??"},
        // U+202A to U+202E: embeddings, pop and overrides.
        {"EmbeddingsAndOverrides", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
         "?????"},
        // U+2066 to U+2069: isolates and their pop.
        {"Isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "????"},
        {"OverrideInAName",
         "abc\xe2\x80\xae"
         "fdp.exe",
         "abc?fdp.exe"},
        // U+2029, U+202F, U+2065 and U+206A border them and show as they are.
        {"NeighboursKept", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(TerminalSafe(testCase.Text), testCase.Shown) << testCase.Name;
        // Shown cuts only what is longer than a message line takes.
        EXPECT_EQ(Shown(testCase.Text), testCase.Shown) << testCase.Name;
    }
}

// A cut never leaves half an override behind, and what is cut is marked.
TEST(TerminalSafeTest, ShownCutsLongTextOnACharacterBoundary) {
    const std::string text = std::string(38, 'a') + "\xe2\x80\xae" + "bcd";
    EXPECT_EQ(Shown(text), std::string(38, 'a') + "…");
}

}  // namespace
}  // namespace krt40

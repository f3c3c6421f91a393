// SPDX-License-Identifier: MIT
#include "text/hex_dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace krt40 {
namespace {

// Compares the exact text HexDump returns with whole expected dumps, for byte vectors built by two
// small helpers. One loop runs all the rows and prints a row's name on a mismatch. The expected
// texts fix the layout: a hexadecimal offset, up to sixteen bytes a row, and one star in place of
// full rows equal to the row before.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value) {
    return std::vector<std::uint8_t>(count, value);
}

// Takes first by value, so the append changes only this function's own vector and calls can be
// nested to build several runs.
std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> first,
                                 const std::vector<std::uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(HexDumpTest, RowsOfSixteenWithRepeatedRowsFoldedIntoOneStar) {
    const std::string zeros = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
    const std::string ones = " 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01\n";
    // EachRunFoldedOnItsOwn makes five rows, at 0000 to 0040. The second zero row and the second
    // row of ones each become a star, and folded rows still count in the offset, so the ones start
    // at 0020.
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::string Dump;
    } cases[] = {
        {"Empty", {}, ""},
        {"OneByte", {0xAB}, "  0000: ab\n"},
        {"OneRow", Bytes(16, 0), "  0000:" + zeros},
        {"RowAndPart", Bytes(17, 0), "  0000:" + zeros + "  0010: 00\n"},
        {"RepeatsFolded", Bytes(48, 0), "  0000:" + zeros + "  *\n"},
        {"RowAfterRepeats", Joined(Bytes(48, 0), {0xFF}), "  0000:" + zeros + "  *\n  0030: ff\n"},
        // A short last row is shown even when it starts like the row before.
        {"ShortRowNotFolded", Bytes(24, 0),
         "  0000:" + zeros + "  0010: 00 00 00 00 00 00 00 00\n"},
        {"EachRunFoldedOnItsOwn", Joined(Joined(Bytes(32, 0), Bytes(32, 1)), Bytes(16, 0)),
         "  0000:" + zeros + "  *\n  0020:" + ones + "  *\n  0040:" + zeros},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(HexDump(testCase.Bytes), testCase.Dump) << testCase.Name;
    }
}

}  // namespace
}  // namespace krt40

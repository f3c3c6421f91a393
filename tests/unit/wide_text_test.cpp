// SPDX-License-Identifier: MIT
// The conversions between the programs' UTF-8 and the UTF-16 of Windows' functions, on every
// system.
#include "text/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_path.h"
#include "tests/support/utf8_path.h"

namespace krt40 {
namespace {

TWideText Wide(std::u16string_view units) {
    return TWideText(units.begin(), units.end());
}

// Every UTF-16 text, a surrogate without its pair included, comes back from UTF-8 as it was, so
// that a file name read from the command line names that file and no other.
TEST(WideTextTest, UnitsComeBackAsTheyWere) {
    const struct {
        const char* Name;
        std::u16string Units;
        std::string Utf8;
    } cases[] = {
        {"Empty", u"", ""},
        {"Ascii", u"plan.csv", "plan.csv"},
        {"CzechOutsideCodePage1252", u"přesun_ő.csv", "přesun_ő.csv"},
        {"Cyrillic", u"план.csv", "план.csv"},
        {"Cjk", u"計画.csv", "計画.csv"},
        {"AbovePlaneZero", u"\U0001F4C4.csv", "\xF0\x9F\x93\x84.csv"},
        {"HighSurrogateAlone", std::u16string{u'a', char16_t(0xD83D), u'b'},
         "a\xED\xA0\xBD"
         "b"},
        {"LowSurrogateAlone", std::u16string{char16_t(0xDC04), u'.'}, "\xED\xB0\x84."},
        {"HighSurrogateLast", std::u16string{u'x', char16_t(0xDBFF)}, "x\xED\xAF\xBF"},
        {"PairTheWrongWayRound", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "\xED\xB0\x80\xED\xA0\x80"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Utf8FromWide(Wide(testCase.Units)), testCase.Utf8) << testCase.Name;
        EXPECT_EQ(WideFromUtf8(testCase.Utf8), Wide(testCase.Units)) << testCase.Name;
    }
}

// Bytes that are no UTF-8 become U+FFFD, one for each longest start of a sequence, and never a
// letter that was not there.
TEST(WideTextTest, BytesThatAreNoUtf8BecomeReplacements) {
    const std::u16string bad(1, u'\uFFFD');
    const struct {
        const char* Name;
        std::string Utf8;
        std::u16string Units;
    } cases[] = {
        {"StrayContinuation",
         "a\x80"
         "b",
         u"a" + bad + u"b"},
        {"CutShortAtTheEnd", "a\xC5", u"a" + bad},
        {"CutShortByALetter", "\xE8\xA8r", bad + u"r"},
        {"OverlongSlash", "\xC0\xAF", bad + bad},
        {"OverlongThreeBytes", "\xE0\x80\x80", bad + bad + bad},
        {"AboveTheLastPoint", "\xF4\x90\x80\x80", bad + bad + bad + bad},
        {"NoSuchLead", "\xF5\xFF", bad + bad},
        {"LatinOneByte", "pl\xE1n", u"pl" + bad + u"n"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(WideFromUtf8(testCase.Utf8), Wide(testCase.Units)) << testCase.Name;
    }
}

TEST(WideTextTest, FilePathHoldsTheNameTheSystemTakes) {
    const std::string name = "přesun_計画.csv";
    EXPECT_EQ(test::Utf8Of(FilePath(name)), name);
}

}  // namespace
}  // namespace krt40

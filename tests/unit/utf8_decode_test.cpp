// SPDX-License-Identifier: MIT
// The reading of one UTF-8 sequence at the edges of what is well-formed: the shortest form of
// each length, the last point, surrogates, and sequences that break off.
#include "text/utf8_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace krt40 {
namespace {

struct TSequenceCase {
    const char* Name;
    std::string Bytes;
    std::size_t Length;
    std::uint32_t Point;
    bool WellFormed;
};

constexpr std::uint32_t Bad = 0xFFFD;

void ExpectRead(const TUtf8Sequence& sequence, const TSequenceCase& testCase) {
    EXPECT_EQ(sequence.Length, testCase.Length) << testCase.Name;
    EXPECT_EQ(sequence.Point, testCase.Point) << testCase.Name;
    EXPECT_EQ(sequence.WellFormed, testCase.WellFormed) << testCase.Name;
}

// The same whether surrogates are refused or taken. Each is read after a letter, so that a
// sequence that breaks off is told by where the text ends and not by its own length.
const TSequenceCase EitherWay[] = {
    {"StrayContinuation", "\x80", 1, Bad, false},
    {"OverlongTwoBytes", "\xC1\xBF", 1, Bad, false},
    {"FirstOfTwoBytes", "\xC2\x80", 2, 0x80, true},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", 1, Bad, false},
    {"FirstOfThreeBytes", "\xE0\xA0\x80", 3, 0x800, true},
    {"LastBeforeTheSurrogates", "\xED\x9F\xBF", 3, 0xD7FF, true},
    {"FirstAfterTheSurrogates", "\xEE\x80\x80", 3, 0xE000, true},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 1, Bad, false},
    {"FirstOfFourBytes", "\xF0\x90\x80\x80", 4, 0x10000, true},
    {"LastPoint", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, true},
    {"AboveTheLastPoint", "\xF4\x90\x80\x80", 1, Bad, false},
    {"LeadAboveTheLastPoint", "\xF5\x80\x80\x80", 1, Bad, false},
    {"CutShortAfterOneOfTwo", "\xC5", 1, Bad, false},
    {"CutShortAfterTwoOfFour", "\xF0\x9F", 2, Bad, false},
    {"CutShortAfterThreeOfFour", "\xF0\x9F\x93", 3, Bad, false},
    {"BrokenOffByALetter", "\xF0\x9F\x93r", 3, Bad, false},
    {"BrokenOffByALead", "\xE2\x82\xE2\x82\xAC", 2, Bad, false},
};

TEST(Utf8SequenceTest, EdgesOfWellFormedUtf8) {
    for (const TSurrogates surrogates : {TSurrogates::Refused, TSurrogates::Taken}) {
        for (const TSequenceCase& testCase : EitherWay) {
            ExpectRead(Utf8SequenceAt("a" + testCase.Bytes, 1, surrogates), testCase);
        }
    }
}

// A surrogate's three bytes are no character where UTF-8 is checked or shown, and are one
// where a file name comes back from Utf8FromWide.
TEST(Utf8SequenceTest, SurrogatesRefusedOrTaken) {
    const struct {
        TSurrogates Surrogates;
        TSequenceCase Case;
    } cases[] = {
        {TSurrogates::Refused, {"FirstRefused", "\xED\xA0\x80", 1, Bad, false}},
        {TSurrogates::Refused, {"LastRefused", "\xED\xBF\xBF", 1, Bad, false}},
        {TSurrogates::Taken, {"FirstTaken", "\xED\xA0\x80", 3, 0xD800, true}},
        {TSurrogates::Taken, {"LastTaken", "\xED\xBF\xBF", 3, 0xDFFF, true}},
        {TSurrogates::Taken, {"CutShortTaken", "\xED\xA0", 2, Bad, false}},
    };
    for (const auto& testCase : cases) {
        ExpectRead(Utf8SequenceAt(testCase.Case.Bytes, 0, testCase.Surrogates), testCase.Case);
    }
}

}  // namespace
}  // namespace krt40

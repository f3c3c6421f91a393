// SPDX-License-Identifier: MIT
#include "tools/setip/consent_question.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <sstream>
#include <string>

namespace krt40 {
namespace {

constexpr std::size_t Limit = 4096;
constexpr std::size_t Dropped = std::size_t{1} << 20;

struct TConsentCase {
    const char* Name;
    std::string Input;
    bool Terminal;
    bool Consent;
    // What the question leaves unread.
    std::string Rest;
    // The question's line is ended for a reader who typed no Enter.
    bool LineEnded;
};

// A consenting answer padded with blanks in front to the given length.
std::string PaddedYes(std::size_t length) {
    return std::string(length - 3, ' ') + "ano";
}

const TConsentCase ConsentCases[] = {
    {"Yes", "ano\nnext", false, true, "next", true},
    {"YesOnATerminal", "ano\nnext", true, true, "next", false},
    {"No", "ne\n", false, false, "", true},
    {"EndOfInput", "", true, false, "", true},
    {"UnendedLastLine", " Yes ", false, true, "", true},
    {"AtTheLimit", PaddedYes(Limit) + "\nnext", true, true, "next", false},
    {"OneOverTheLimit", PaddedYes(Limit + 1) + "\nnext", true, false, "next", false},
    {"HugeLineDroppedToItsEnd", std::string(Dropped, 'a') + "\nnext", false, false, "next", true},
    {"UnendedLongLine", PaddedYes(Limit + 1), false, false, "", true},
    // Reading stops after the limit and the dropped part, though the line goes on.
    {"LineWithNoEnd", std::string(Limit + 1 + Dropped, 'y') + "next", false, false, "next", true},
};

class ConsentQuestionTest : public ::testing::TestWithParam<TConsentCase> {};

TEST_P(ConsentQuestionTest, AnswersWithinTheLimitAndDropsTheRestOfALongerLine) {
    const TConsentCase& testCase = GetParam();
    std::istringstream in(testCase.Input);
    std::ostringstream out;
    std::ostringstream err;
    TConsole console{in, out, err, testCase.Terminal, false};
    EXPECT_EQ(AskConsent(console, "Opravdu?"), testCase.Consent);
    const std::string rest(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(rest, testCase.Rest);
    EXPECT_EQ(err.str(), std::string("Opravdu? [ano/ne] ") + (testCase.LineEnded ? "\n" : ""));
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentQuestionTest, ::testing::ValuesIn(ConsentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace krt40

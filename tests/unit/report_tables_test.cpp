// SPDX-License-Identifier: MIT
// The tables the reports are written by, each row through the writer and back through the
// reader: what one writes, the other reads as it was; and every outcome's note in the undo plan
// kept a comment.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "plan/report_format.h"
#include "plan/report_read.h"
#include "plan/undo_format.h"

namespace krt40 {

// A row as the test's parameter is shown: by its word.
static void PrintTo(const TAtNewRow& row, std::ostream* out) {
    *out << '"' << row.Word << '"';
}
static void PrintTo(const TOutcomeRow& row, std::ostream* out) {
    *out << '"' << row.Word << '"';
}

namespace {

// A row's word as a test's name: letters and digits only, "none" for the empty word.
std::string NameOf(std::string_view word) {
    std::string name;
    for (const char c : word) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name.empty() ? "none" : name;
}

const TPlanLine Line{1, "10.1.2.3", "10.1.3.3", TIPv4Address::FromBytes({10, 1, 2, 3}),
                     TIPv4Address::FromBytes({10, 1, 3, 3})};

TReportRead WrittenAndRead(const TLineResult& result) {
    return ReadReport(CsvHeader(';', TReportForm::WithCheck) +
                      CsvRow(';', Line, result, TCsvFields::Raw, TReportForm::WithCheck));
}

class VerdictReadBackTest : public ::testing::TestWithParam<TAtNewRow> {};

TEST_P(VerdictReadBackTest, AtNewReadsBackAsItsVerdict) {
    TLineResult result{TLineOutcome::Acknowledged, "Ano.", 1, 1, std::chrono::milliseconds(12)};
    result.AtNew = GetParam().Verdict;
    const TReportRead read = WrittenAndRead(result);
    ASSERT_EQ(read.Faults, std::vector<std::string>());
    ASSERT_EQ(read.Results.size(), 1U);
    EXPECT_EQ(read.Results.front().AtNew, GetParam().Verdict);
}

INSTANTIATE_TEST_SUITE_P(EveryVerdict, VerdictReadBackTest, ::testing::ValuesIn(AtNewTable),
                         [](const auto& info) { return NameOf(info.param.Word); });

class OutcomeReadBackTest : public ::testing::TestWithParam<TOutcomeRow> {
protected:
    // Three requests sent, the last answered or not, and a message of two lines.
    static TLineResult Result() {
        return {GetParam().Line, "Ne.\nznovu", 3, 3, std::chrono::milliseconds(40)};
    }
};

// The result reads back as the outcome it was, with the counts as they were where they are
// known.
TEST_P(OutcomeReadBackTest, ResultReadsBackAsItsOutcome) {
    const TReportRead read = WrittenAndRead(Result());
    ASSERT_EQ(read.Faults, std::vector<std::string>());
    ASSERT_EQ(read.Results.size(), 1U);
    const TLineResult& back = read.Results.front();
    EXPECT_EQ(back.Outcome, GetParam().Line);
    EXPECT_EQ(back.Message, LineMessage(Result()));
    const int count = GetParam().CountsKnown ? 3 : 0;
    EXPECT_EQ(back.Attempts, count);
    EXPECT_EQ(back.Sent, count);
}

// Whatever the line's message holds, its note stays a comment: the undo plan runs the way back
// of an acknowledged line and nothing else.
TEST_P(OutcomeReadBackTest, UndoNoteStaysAComment) {
    const std::string undo = BuildUndoPlan({Line}, {Result()}, ',', {});
    std::vector<std::string> run;
    std::istringstream in(undo);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with('#')) {
            run.push_back(line);
        }
    }
    std::vector<std::string> expected{"zařízení,nová adresa"};
    if (GetParam().Line == TLineOutcome::Acknowledged) {
        expected.emplace_back("10.1.3.3,10.1.2.3");
    }
    EXPECT_EQ(run, expected) << undo;
}

INSTANTIATE_TEST_SUITE_P(EveryOutcome, OutcomeReadBackTest, ::testing::ValuesIn(OutcomeTable),
                         [](const auto& info) { return NameOf(info.param.Word); });

}  // namespace
}  // namespace krt40

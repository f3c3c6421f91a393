// SPDX-License-Identifier: MIT
// The tables the reports are written by, each row through the writer and back through the
// reader: what one writes, the other reads as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_report.h"
#include "plan/report_read.h"

namespace krt40 {

// A row as the test's parameter is shown: by its word.
static void PrintTo(const TAtNewRow& row, std::ostream* out) {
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

const TPlanLine Line{1, "10.1.2.3", "10.1.3.3", 0x0302010A, 0x0303010A};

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

}  // namespace
}  // namespace krt40

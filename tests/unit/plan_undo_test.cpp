// SPDX-License-Identifier: MIT
#include "plan/plan_undo.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "plan/plan_file.h"

namespace krt40 {
namespace {

// Checks undo plans in two ways, against the exact text and by reading that text back as a plan.
// Read turns a plan text into lines, Ended makes a result to go with a line by position, and
// BuildUndoPlan joins the two into the undo text. Moves then reduces a plan to pairs that compare
// easily, so a test can tell which lines would run and which stayed comments. No device is
// contacted: outcomes are written by hand and the one host name comes from a fixed table.
TLineResult Ended(TLineOutcome outcome, std::string message, int attempts) {
    return {outcome, std::move(message), attempts, attempts, std::chrono::milliseconds(40)};
}

// A plan read from its text, with the result for each of its lines.
struct TRunPlan {
    std::string Text;
    // Matched to the plan's lines by index. There may be fewer results than lines, and a line past
    // the end counts as not acknowledged.
    std::vector<TLineResult> Results;
};

class PlanUndoTest : public ::testing::Test {
protected:
    static TPlan Read(const std::string& text) {
        const TNameResolver resolve = [](const std::vector<std::string>&) {
            return std::map<std::string, TIPv4Address>{
                {"tiskarna.hala2", IPv4AddressFromBytes({10, 1, 2, 9})}};
        };
        TPlan plan = ReadPlan(text, resolve, {});
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value. A fault fails the test but the plan is still returned.
        EXPECT_EQ(plan.Faults, std::vector<std::string>()) << text;
        return plan;
    }

    // Each line as "DEVICE>NEW", dotted.
    static std::vector<std::string> Moves(const TPlan& plan) {
        std::vector<std::string> moves;
        for (const TPlanLine& line : plan.Lines) {
            // Formats the resolved address, not the text of the line, so a device given by name
            // compares as its number.
            moves.push_back(FormatIPAddress(line.Device) + ">" + FormatIPAddress(line.NewAddress));
        }
        return moves;
    }
};

TEST_F(PlanUndoTest, EveryOutcomeAsWritten) {
    const TPlan plan = Read(
        "zařízení;nová adresa\n10.1.2.3;10.1.3.3\ntiskarna.hala2;10.1.3.9\n10.1.2.4;10.1.3.4\n"
        "10.1.2.5;10.1.3.5\n# přeskočeno\n10.1.2.6;10.1.3.6\n10.1.2.7;10.1.3.7\n");
    // One result for each plan line, in order. The line break inside the fourth message would end
    // the comment early if copied as it is, so a space is expected in its place. The last result
    // is left at its defaults and must read as a line not started.
    const std::vector<TLineResult> results = {
        Ended(TLineOutcome::Acknowledged, "Zařízení potvrdilo novou IP adresu 10.1.3.3.", 1),
        Ended(TLineOutcome::Acknowledged, "Zařízení potvrdilo novou IP adresu 10.1.3.9.", 2),
        Ended(TLineOutcome::NoReply, "Zařízení se nehlásí.", 3),
        Ended(TLineOutcome::SendFailed, "Chyba při odesílání dat.\nznovu", 1),
        Ended(TLineOutcome::SocketsFailed, "Nelze vytvořit soket.", 0),
        {},
    };
    // The named device goes back to its number, 10.1.2.9. Of the unconfirmed lines only the one
    // without a reply gets a way back, itself commented out.
    EXPECT_EQ(BuildUndoPlan(plan.Lines, results, plan.Separator),
              "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
              "# Vrací se 2 z 6 řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
              "zařízení;nová adresa\n"
              "10.1.3.3;10.1.2.3\n"
              "10.1.3.9;10.1.2.9\n"
              "# řádek 4, 10.1.2.4 → 10.1.3.4: nepotvrzeno (Zařízení se nehlásí.). Požadavky "
              "odešly, zařízení už může mít novou adresu; jestli ji má, odstraňte # na dalším "
              "řádku.\n"
              "# 10.1.3.4;10.1.2.4\n"
              "# řádek 5, 10.1.2.5 → 10.1.3.5: nepotvrzeno (Chyba při odesílání dat. znovu).\n"
              "# řádek 7, 10.1.2.6 → 10.1.3.6: nepotvrzeno (Nelze vytvořit soket.).\n"
              "# řádek 8, 10.1.2.7 → 10.1.3.7: nezahájeno, zařízení se neměnilo.\n");
}

// Plan, undo plan, back where it started: the undo plan reads back without faults, in the
// input's separator, and moves exactly the acknowledged devices back.
TEST_F(PlanUndoTest, RoundTripThroughThePlanReader) {
    // The inputs differ in form: commas without a heading, then semicolons with a byte order mark,
    // CRLF, quotes and stray blanks, then blanks as the separator. The last has a device whose new
    // address equals its old one, and only one result for two lines.
    const TRunPlan cases[] = {
        {"10.1.2.3,10.1.3.3\n10.1.2.4,10.1.3.4\ntiskarna.hala2,10.1.3.9\n",
         {Ended(TLineOutcome::Acknowledged, "", 1), Ended(TLineOutcome::Failed, "chyba", 1),
          Ended(TLineOutcome::Acknowledged, "", 3)}},
        {"\xEF\xBB\xBFzařízení;nová\r\n\"10.1.2.3\";\"10.1.3.3\"\r\n10.1.2.4 ; 10.1.3.4\r\n",
         {Ended(TLineOutcome::Acknowledged, "", 1), Ended(TLineOutcome::Acknowledged, "", 1)}},
        {"10.1.2.3 10.1.2.3\n10.1.2.4 10.1.3.4\n", {Ended(TLineOutcome::Acknowledged, "", 1)}},
    };
    for (const TRunPlan& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        const TPlan plan = Read(testCase.Text);
        const std::string undoText = BuildUndoPlan(plan.Lines, testCase.Results, plan.Separator);
        const TPlan undo = Read(undoText);
        EXPECT_EQ(undo.Separator, plan.Separator);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < plan.Lines.size(); ++i) {
            // The size is checked first because the last case has no result at index 1.
            if (i < testCase.Results.size() &&
                testCase.Results[i].Outcome == TLineOutcome::Acknowledged) {
                expected.push_back(FormatIPAddress(plan.Lines[i].NewAddress) + ">" +
                                   FormatIPAddress(plan.Lines[i].Device));
            }
        }
        // Compares order as well as content: the lines back must stand in the order of the plan.
        EXPECT_EQ(Moves(undo), expected) << undoText;
        // Undoing the undo gives the acknowledged part of the plan again.
        const std::vector<TLineResult> allAcknowledged(undo.Lines.size(),
                                                       Ended(TLineOutcome::Acknowledged, "", 1));
        const TPlan redo = Read(BuildUndoPlan(undo.Lines, allAcknowledged, undo.Separator));
        std::vector<std::string> forward;
        for (const std::string& move : expected) {
            const std::size_t arrow = move.find('>');
            forward.push_back(move.substr(arrow + 1) + ">" + move.substr(0, arrow));
        }
        EXPECT_EQ(Moves(redo), forward);
    }
}

// A line whose requests went unanswered, or whose device most likely moved all the same, comes
// back as a plan line once its # is taken away.
TEST_F(PlanUndoTest, UnansweredLineCanBeTakenBack) {
    const TPlan plan = Read("10.1.2.3,10.1.3.3\n10.1.2.4,10.1.3.4\n");
    for (const TLineOutcome outcome : {TLineOutcome::NoReply, TLineOutcome::ProbablyChanged}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        const std::string undoText = BuildUndoPlan(
            plan.Lines,
            {Ended(outcome, "Zařízení se nehlásí.", 3), Ended(TLineOutcome::Acknowledged, "", 1)},
            plan.Separator);
        // As written, only the acknowledged second line runs; the first is still behind its #.
        EXPECT_EQ(Moves(Read(undoText)), std::vector<std::string>{"10.1.3.4>10.1.2.4"});
        std::string taken;
        std::istringstream in(undoText);
        for (std::string line; std::getline(in, line);) {
            // Uncomments only the line that equals the expected way back and leaves the prose
            // notes alone. If that text ever changes, nothing is uncommented and the comparison
            // below fails. getline drops the line break, so it is added again.
            taken += (line == "# 10.1.3.3,10.1.2.3" ? line.substr(2) : line) + "\n";
        }
        EXPECT_EQ(Moves(Read(taken)),
                  (std::vector<std::string>{"10.1.3.3>10.1.2.3", "10.1.3.4>10.1.2.4"}));
    }
}

}  // namespace
}  // namespace krt40

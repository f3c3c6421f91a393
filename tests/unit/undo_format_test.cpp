// SPDX-License-Identifier: MIT
#include "plan/undo_format.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "plan/plan_file.h"
#include "plan/report_format.h"

namespace krt40 {
namespace {

TLineResult Ended(TLineOutcome outcome, std::string message, int attempts) {
    return {outcome, std::move(message), attempts, attempts, std::chrono::milliseconds(40)};
}

// A plan read from its text, with the result for each of its lines.
struct TRunPlan {
    std::string Text;
    std::vector<TLineResult> Results;
};

class PlanUndoTest : public ::testing::Test {
protected:
    static TPlan Read(const std::string& text, std::span<const TLocalNetwork> networks = {},
                      TEdgeOctet edge = TEdgeOctet::Refused) {
        TPlan plan = ReadWithFaults(text, networks, edge);
        EXPECT_EQ(plan.Faults, std::vector<std::string>()) << text;
        return plan;
    }

    static TPlan ReadWithFaults(const std::string& text, std::span<const TLocalNetwork> networks,
                                TEdgeOctet edge) {
        const TNameResolver resolve = [](const std::vector<std::string>&) {
            return TNamesFound{{{"tiskarna.hala2", TIPv4Address::FromBytes({10, 1, 2, 9})}}, {}};
        };
        return ReadPlan(text, resolve, networks, edge);
    }

    // Each line as "DEVICE>NEW", dotted.
    static std::vector<std::string> Moves(const TPlan& plan) {
        std::vector<std::string> moves;
        for (const TPlanLine& line : plan.Lines) {
            moves.push_back(FormatIPAddress(line.Device) + ">" + FormatIPAddress(line.NewAddress));
        }
        return moves;
    }
};

TEST_F(PlanUndoTest, EveryOutcomeAsWritten) {
    const TPlan plan = Read(
        "zařízení;nová adresa\n10.1.2.3;10.1.3.3\ntiskarna.hala2;10.1.3.9\n10.1.2.4;10.1.3.4\n"
        "10.1.2.5;10.1.3.5\n# přeskočeno\n10.1.2.6;10.1.3.6\n10.1.2.7;10.1.3.7\n");
    const std::vector<TLineResult> results = {
        Ended(TLineOutcome::Acknowledged, "Zařízení potvrdilo novou IP adresu 10.1.3.3.", 1),
        Ended(TLineOutcome::Acknowledged, "Zařízení potvrdilo novou IP adresu 10.1.3.9.", 2),
        Ended(TLineOutcome::NoReply, "Zařízení se nehlásí.", 3),
        Ended(TLineOutcome::SendFailed, "Chyba při odesílání dat.\nznovu", 1),
        Ended(TLineOutcome::SocketsFailed, "Nelze vytvořit soket.", 0),
        {},
    };
    EXPECT_EQ(BuildUndoPlan(plan.Lines, results, plan.Separator, {}),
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
        const std::string undoText =
            BuildUndoPlan(plan.Lines, testCase.Results, plan.Separator, {});
        const TPlan undo = Read(undoText);
        EXPECT_EQ(undo.Separator, plan.Separator);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < plan.Lines.size(); ++i) {
            if (i < testCase.Results.size() &&
                testCase.Results[i].Outcome == TLineOutcome::Acknowledged) {
                expected.push_back(FormatIPAddress(plan.Lines[i].NewAddress) + ">" +
                                   FormatIPAddress(plan.Lines[i].Device));
            }
        }
        EXPECT_EQ(Moves(undo), expected) << undoText;
        // Undoing the undo gives the acknowledged part of the plan again.
        const std::vector<TLineResult> allAcknowledged(undo.Lines.size(),
                                                       Ended(TLineOutcome::Acknowledged, "", 1));
        const TPlan redo = Read(BuildUndoPlan(undo.Lines, allAcknowledged, undo.Separator, {}));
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
            plan.Separator, {});
        EXPECT_EQ(Moves(Read(undoText)), std::vector<std::string>{"10.1.3.4>10.1.2.4"});
        std::string taken;
        std::istringstream in(undoText);
        for (std::string line; std::getline(in, line);) {
            taken += (line == "# 10.1.3.3,10.1.2.3" ? line.substr(2) : line) + "\n";
        }
        EXPECT_EQ(Moves(Read(taken)),
                  (std::vector<std::string>{"10.1.3.3>10.1.2.3", "10.1.3.4>10.1.2.4"}));
    }
}

// A way back that a plan would refuse is never a line to run: an address that may be a remote
// broadcast (refused whatever the run allowed), or the machine's own or loopback at the new end.
// Each such line says why; where only the option stands in the way, the way back is there to
// take by hand, and a plan then takes it with the option alone.
TEST_F(PlanUndoTest, WayBackThatAPlanWouldRefuseIsACommentSayingWhy) {
    const std::vector<TLocalNetwork> networks = {{TIPv4Address::FromBytes({10, 98, 0, 17}), 24},
                                                 {TIPv4Address::FromBytes({127, 0, 0, 1}), 8}};
    const TPlan plan = Read(
        "10.81.0.255;10.81.1.10\n127.0.0.2;10.1.3.2\n10.98.0.17;10.1.3.3\n10.1.2.4;10.82.0.0\n"
        "10.1.2.5;10.1.3.5\n10.1.2.6;10.1.3.6\n",
        networks, TEdgeOctet::Allowed);
    const std::vector<TLineResult> results = {
        Ended(TLineOutcome::Acknowledged, "", 1),
        Ended(TLineOutcome::Acknowledged, "", 1),
        Ended(TLineOutcome::Acknowledged, "", 1),
        Ended(TLineOutcome::NoReply, "Zařízení se nehlásí.", 3),
        Ended(TLineOutcome::ProbablyChanged, "Zařízení se nehlásí.", 3),
        Ended(TLineOutcome::Acknowledged, "", 2),
    };
    const std::string hint =
        " Je-li to adresa jednoho zařízení (třeba v podsíti /23), povolte ji volbou "
        "--allow-edge-octet.";
    const std::string undoText = BuildUndoPlan(plan.Lines, results, plan.Separator, networks);
    EXPECT_EQ(undoText,
              "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
              "# Vrací se 1 z 6 řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
              "zařízení;nová adresa\n"
              "# řádek 1, 10.81.0.255 → 10.81.1.10: potvrdilo, zpět se ale nevrací. Plán by "
              "řádek zpět 10.81.1.10;10.81.0.255 odmítl: NOVÁ 10.81.0.255 není v žádné podsíti "
              "tohoto počítače a končí na .255: za routerem může být broadcastem své podsítě; "
              "zařízení by na ní nebylo k zastižení." +
                  hint +
                  " Pro návrat odstraňte # na dalším řádku.\n"
                  "# 10.81.1.10;10.81.0.255\n"
                  "# řádek 2, 127.0.0.2 → 10.1.3.2: potvrdilo, zpět se ale nevrací. Plán by "
                  "řádek zpět 10.1.3.2;127.0.0.2 odmítl: NOVÁ 127.0.0.2 je z rozsahu "
                  "127.0.0.0/8, kde je jen tento počítač sám; zařízení by na ní nebylo k "
                  "zastižení.\n"
                  "# řádek 3, 10.98.0.17 → 10.1.3.3: potvrdilo, zpět se ale nevrací. Plán by "
                  "řádek zpět 10.1.3.3;10.98.0.17 odmítl: NOVÁ 10.98.0.17 je IP adresa tohoto "
                  "počítače; zařízení by na ní nebylo k zastižení, odpovídal by tento počítač.\n"
                  "# řádek 4, 10.1.2.4 → 10.82.0.0: nepotvrzeno (Zařízení se nehlásí.). "
                  "Požadavky odešly, zařízení už může mít novou adresu. Plán by řádek zpět "
                  "10.82.0.0;10.1.2.4 odmítl: ZAŘÍZENÍ 10.82.0.0 není v žádné podsíti tohoto "
                  "počítače a končí na .0: za routerem může být adresou své podsítě a oslovit "
                  "všechna zařízení v ní." +
                  hint +
                  " Pro návrat odstraňte # na dalším řádku.\n"
                  "# 10.82.0.0;10.1.2.4\n"
                  "# řádek 5, 10.1.2.5 → 10.1.3.5: nepotvrzeno, na nové adrese ale odpovídá; "
                  "zařízení ji nejspíš má, pro návrat odstraňte # na dalším řádku.\n"
                  "# 10.1.3.5;10.1.2.5\n"
                  "10.1.3.6;10.1.2.6\n");
    // As written, it reads without faults and runs the one line; run with the option, the
    // same.
    for (const TEdgeOctet edge : {TEdgeOctet::Refused, TEdgeOctet::Allowed}) {
        EXPECT_EQ(Moves(Read(undoText, networks, edge)),
                  std::vector<std::string>{"10.1.3.6>10.1.2.6"});
    }
    // A way back taken by hand: refused without the option, taken with it.
    std::string taken;
    std::istringstream in(undoText);
    for (std::string line; std::getline(in, line);) {
        taken += (line == "# 10.81.1.10;10.81.0.255" ? line.substr(2) : line) + "\n";
    }
    EXPECT_EQ(ReadWithFaults(taken, networks, TEdgeOctet::Refused).Faults,
              std::vector<std::string>{"Řádek 5: NOVÁ 10.81.0.255 není v žádné podsíti tohoto "
                                       "počítače a končí na .255: za routerem může být "
                                       "broadcastem své podsítě; zařízení by na ní nebylo k "
                                       "zastižení." +
                                       hint});
    EXPECT_EQ(Moves(Read(taken, networks, TEdgeOctet::Allowed)),
              (std::vector<std::string>{"10.81.1.10>10.81.0.255", "10.1.3.6>10.1.2.6"}));
}

// A named device is shown in the undo plan's notes as in the plan's table: its address, then its
// name; the name alone where a report read back does not say where it led.
TEST_F(PlanUndoTest, NamedDeviceShownAsInThePlanTable) {
    TPlan plan = Read("tiskarna.hala2;10.1.3.9\n");
    std::ostringstream table;
    WritePlanTable(table, plan.Lines);
    EXPECT_NE(table.str().find("  10.1.2.9 (tiskarna.hala2)  10.1.3.9\n"), std::string::npos)
        << table.str();
    const std::vector<TLineResult> results{Ended(TLineOutcome::Failed, "chyba", 1)};
    const std::string note =
        "# řádek 1, 10.1.2.9 (tiskarna.hala2) → 10.1.3.9: nepotvrzeno (chyba).\n";
    EXPECT_TRUE(BuildUndoPlan(plan.Lines, results, plan.Separator, {}).ends_with(note));
    plan.Lines.front().Device = TIPv4Address();
    EXPECT_TRUE(BuildUndoPlan(plan.Lines, results, plan.Separator, {})
                    .ends_with("# řádek 1, tiskarna.hala2 → 10.1.3.9: nepotvrzeno (chyba).\n"));
}

}  // namespace
}  // namespace krt40

// SPDX-License-Identifier: MIT
// The plan form of krt40-setip against the fake sockets layer, one exchange at a time (the fake
// serves one thread); side by side it runs against emulators in the net and netns tests.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "plan/report_file.h"
#include "plan/report_format.h"
#include "plan/undo_format.h"
#include "platform/files/file_path.h"
#include "tests/support/forwarding_sockets.h"
#include "tests/support/plan_cli_fixture.h"
#include "tests/support/row_name.h"
#include "tests/support/sockets_failure_test.h"
#include "tests/support/sockets_failures.h"
#include "tests/support/test_folder.h"
#include "tests/support/utf8_path.h"

namespace krt40 {
namespace {

class PlanCliTest : public test::TPlanCliFixture {};

using test::ReadFile;
using test::ShownPath;
using test::WithoutTimes;

// A stream whose every write fails, or one that takes writes and fails to hand them on, as
// standard output buffered before a full disk or a closed descriptor does.
class TFailingBuffer final : public std::streambuf {
public:
    explicit TFailingBuffer(bool failsEachWrite) : FailsEachWrite(failsEachWrite) {}

protected:
    int_type overflow(int_type c) override {
        return FailsEachWrite ? traits_type::eof() : traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override {
        return FailsEachWrite ? 0 : count;
    }
    int sync() override { return -1; }

private:
    bool FailsEachWrite;
};

// Times vary; everything else in the result table is fixed.
std::string TableWithoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9]+ ms"), "T ms");
}

struct TUsageCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
};

// The usage errors of a plan, for the plan and the folder a test has.
std::vector<TUsageCase> UsageCases(const std::string& plan, const std::filesystem::path& folder) {
    const std::string missing = (folder / "no-such-plan.csv").string();
    return {
        {"PlanWithoutValue",
         {"--plan"},
         "Volba --plan potřebuje hodnotu.\nNápověda: krt40-setip --help\n"},
        {"JobsWithoutValue",
         {"--plan", plan, "--jobs"},
         "Volba --jobs potřebuje hodnotu.\nNápověda: krt40-setip --help\n"},
        {"NoJobs",
         {"--plan", plan, "--jobs", "0"},
         "Volba --jobs potřebuje celé číslo 1 až 65536: 0\nNápověda: krt40-setip --help\n"},
        {"JobsAboveTheLimit",
         {"--plan", plan, "--jobs", "65537"},
         "Volba --jobs potřebuje celé číslo 1 až 65536: 65537\nNápověda: krt40-setip --help\n"},
        {"JobsNotANumber",
         {"--plan", plan, "--jobs", "8x"},
         "Volba --jobs potřebuje celé číslo 1 až 65536: 8x\nNápověda: krt40-setip --help\n"},
        {"JobsWithoutPlan",
         {"--jobs", "4", "10.1.2.3", "10.1.3.3"},
         "Volby --jobs, --report a --json patří k volbě --plan.\nNápověda: krt40-setip --help\n"},
        {"JsonWithoutPlan",
         {"--json", "10.1.2.3", "10.1.3.3"},
         "Volby --jobs, --report a --json patří k volbě --plan.\nNápověda: krt40-setip --help\n"},
        {"AddressesBesideThePlan",
         {"--plan", plan, "10.1.2.3", "10.1.3.3"},
         "S volbou --plan jsou adresy v plánu, ne na příkazovém řádku.\n"
         "Nápověda: krt40-setip --help\n"},
        {"PlanOnStandardInputWithoutYes",
         {"--plan", "-"},
         "Plán ze standardního vstupu potřebuje --yes: odpověď na otázku by nebylo odkud "
         "přečíst.\n"},
        {"MissingPlan",
         {"--yes", "--plan", missing},
         "Plán nelze přečíst: " + ShownPath(missing) + "\n"},
        {"FolderAsPlan",
         {"--yes", "--plan", folder.string()},
         "Plán nelze přečíst: " + ShownPath(folder) + "\n"},
        {"ReportInAMissingFolder",
         {"--yes", "--plan", plan, "--report", (folder / "no-folder" / "r.csv").string()},
         "Zprávu nelze zapsat: " + (folder / "no-folder" / "r.csv").string().substr(0, 40) +
             "…\nNic nebylo odesláno.\n"},
        {"EmptyReportName",
         {"--yes", "--plan", plan, "--report", ""},
         "Volba --report potřebuje jméno souboru, ne prázdný text.\n"
         "Nápověda: krt40-setip --help\n"},
        {"EmptyUndoName",
         {"--yes", "--plan", plan, "--undo", ""},
         "Volba --undo potřebuje jméno souboru, ne prázdný text.\n"
         "Nápověda: krt40-setip --help\n"},
        {"JsonAndReportBothOnStandardOutput",
         {"--yes", "--plan", plan, "--report", "-", "--json"},
         "Volby --json a --report - obě píší na standardní výstup.\n"
         "Nápověda: krt40-setip --help\n"},
    };
}

// Each row is named by its name alone: its places are the test's own.
class PlanCliNamedRowTest : public PlanCliTest,
                            public ::testing::WithParamInterface<std::string> {};

class PlanCliUsageTest : public PlanCliNamedRowTest {};

TEST_P(PlanCliUsageTest, UsageErrorsSendNothing) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n");
    const TUsageCase testCase = test::RowNamed(UsageCases(plan, Folder), GetParam());
    EXPECT_EQ(Run(testCase.Args, "10.1.2.3 10.1.3.3\n"), 2) << testCase.Err;
    EXPECT_EQ(Err.str(), testCase.Err);
    EXPECT_EQ(Out.str(), "");
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Arguments, PlanCliUsageTest,
                         ::testing::ValuesIn(test::RowNames(UsageCases("", ""))),
                         test::TNameParam{});

TEST_F(PlanCliTest, FaultyPlanListsEveryFaultAndSendsNothing) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.3\nx\n");
    EXPECT_EQ(Run({"--yes", "--plan", plan}), 2);
    EXPECT_EQ(Err.str(),
              "Řádek 2: nová IP adresa 10.1.3.3 je už na řádku 1.\n"
              "Řádek 3: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: x\n"
              "Plán nebyl proveden, nic nebylo odesláno.\n");
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

struct TPlanAnswerCase {
    const char* Name;
    const char* Input;
    int Exit;
};

const TPlanAnswerCase PlanAnswerCases[] = {
    {"Ano", "ano\n", 0}, {"YWithBlanks", " Y \r\n", 0}, {"Ne", "ne\n", 3},
    {"NoAnswer", "", 3}, {"AnoAndMore", "anoo\n", 3},
};

class PlanCliAnswerTest : public PlanCliTest,
                          public ::testing::WithParamInterface<TPlanAnswerCase> {};

TEST_P(PlanCliAnswerTest, OneQuestionForTheWholePlanAfterItsTable) {
    const TPlanAnswerCase& testCase = GetParam();
    const std::string plan = WritePlan("zařízení;nová\n10.1.2.3;10.1.3.3\ntiskarna;10.1.3.4\n");
    Sockets.Hosts["tiskarna"] = TIPv4Address::FromBytes({10, 1, 2, 9});
    EXPECT_EQ(Run({"--jobs", "1", "--plan", plan}, testCase.Input), testCase.Exit);
    const std::string table =
        "řádek  zařízení             nová IP adresa\n"
        "2      10.1.2.3             10.1.3.3\n"
        "3      10.1.2.9 (tiskarna)  10.1.3.4\n"
        "Opravdu provést změnu IP adresy u 2 zařízení podle plánu ? [ano/ne] \n";
    EXPECT_EQ(Err.str(), testCase.Exit == 0 ? table : table + "IP adresy nebyly nastaveny.\n");
    EXPECT_EQ(Sockets.Sends, testCase.Exit == 0 ? 2 : 0);
    ExpectNothingHeld();
    if (testCase.Exit == 0) {
        ASSERT_FALSE(Sockets.SentTo.empty());
        EXPECT_EQ(Sockets.SentTo.back(),
                  (TSocketAddress{TIPv4Address::FromBytes({10, 1, 2, 9}), 8738}))
            << "the name goes to the address the table was checked with";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PlanCliAnswerTest, ::testing::ValuesIn(PlanAnswerCases),
                         test::TRowName{});

TEST_F(PlanCliTest, ResultsInPlanOrderAsTableJsonAndCsv) {
    const std::string plan = WritePlan("10.1.2.3;10.1.3.3\n10.1.2.4;\"10.1.3.4\"\n");
    EXPECT_EQ(Run({"--yes", "--jobs", "1", "--plan", plan, "--report", Report}), 0);
    EXPECT_EQ(TableWithoutTimes(Out.str()),
              "řádek  zařízení  nová IP adresa  výsledek\n"
              "1      10.1.2.3  10.1.3.3        potvrdilo (pokus 1, T ms)\n"
              "2      10.1.2.4  10.1.3.4        potvrdilo (pokus 1, T ms)\n"
              "Potvrdilo 2 z 2 zařízení.\n");
    EXPECT_EQ(
        WithoutTimes(ReadReport()),
        "line;device;new;result;message;attempts;ms;sent\n"
        "1;10.1.2.3;10.1.3.3;acknowledged;Zařízení potvrdilo novou IP adresu 10.1.3.3.;1;T;1\n"
        "2;10.1.2.4;10.1.3.4;acknowledged;Zařízení potvrdilo novou IP adresu 10.1.3.4.;1;T;1\n");

    EXPECT_EQ(Run({"--yes", "--json", "--plan", "-"}, "10.1.2.5 \"10.1.3.5\"\n"), 0);
    EXPECT_EQ(WithoutTimes(Out.str()),
              "{\"line\":1,\"device\":\"10.1.2.5\",\"new\":\"10.1.3.5\",\"result\":"
              "\"acknowledged\",\"message\":\"Zařízení potvrdilo novou IP adresu 10.1.3.5.\","
              "\"attempts\":1,\"ms\":T,\"sent\":1}\n");
    EXPECT_EQ(Err.str(), "");
    ExpectNothingHeld();
}

// A device name that resolves yet holds a quote, a backslash and a control character: each
// report keeps its own form valid, and the terminal sees no control character.
TEST_F(PlanCliTest, HostileDeviceNameKeepsEachReportWellFormed) {
    const std::string name = "x\"y\x01\\z";
    Sockets.Hosts[name] = TIPv4Address::FromBytes({10, 1, 2, 9});
    const std::string plan = WritePlan(name + ";10.1.3.3\n");
    EXPECT_EQ(Run({"--yes", "--jobs", "1", "--plan", plan, "--report", Report}), 0);
    EXPECT_EQ(TableWithoutTimes(Out.str()),
              "řádek  zařízení  nová IP adresa  výsledek\n"
              "1      x\"y?\\z    10.1.3.3        potvrdilo (pokus 1, T ms)\n"
              "Potvrdilo 1 z 1 zařízení.\n");
    EXPECT_EQ(WithoutTimes(ReadReport()),
              "line;device;new;result;message;attempts;ms;sent\n"
              "1;\"x\"\"y\x01\\z\";10.1.3.3;acknowledged;Zařízení potvrdilo novou IP adresu "
              "10.1.3.3.;1;T;1\n");

    EXPECT_EQ(Run({"--yes", "--json", "--jobs", "1", "--plan", plan}), 0);
    EXPECT_EQ(WithoutTimes(Out.str()),
              "{\"line\":1,\"device\":\"x\\\"y\\u0001\\\\z\",\"new\":\"10.1.3.3\","
              "\"result\":\"acknowledged\",\"message\":\"Zařízení potvrdilo novou IP adresu "
              "10.1.3.3.\",\"attempts\":1,\"ms\":T,\"sent\":1}\n");
    ExpectNothingHeld();
}

struct TCsvOutCase {
    const char* Name;
    bool OutIsTerminal;
    std::string Device;
};

const TCsvOutCase CsvOutCases[] = {
    {"ForAScript", false,
     "\"a\x1b[2J\xc2\x9b"
     "b\"\"c\x7f\""},
    {"OnATerminal", true, "\"a?[2J?b\"\"c?\""},
};

class PlanCliCsvOutTest : public PlanCliTest, public ::testing::WithParamInterface<TCsvOutCase> {};

// CSV on standard output is data for a script, byte for byte; a person reading it on a terminal
// gets every field whole but terminal-safe, as the table shows names.
TEST_P(PlanCliCsvOutTest, CsvOnStandardOutputIsRawForScriptsAndTerminalSafeOnATerminal) {
    const TCsvOutCase& testCase = GetParam();
    const std::string name =
        "a\x1b[2J\xc2\x9b"
        "b\"c\x7f";
    Sockets.Hosts[name] = TIPv4Address::FromBytes({10, 1, 2, 9});
    const std::string plan = WritePlan(name + ";10.1.3.3\n");
    Console.OutIsTerminal = testCase.OutIsTerminal;
    EXPECT_EQ(Run({"--yes", "--jobs", "1", "--plan", plan, "--report", "-"}), 0) << Err.str();
    EXPECT_EQ(WithoutTimes(Out.str()),
              "line;device;new;result;message;attempts;ms;sent\n1;" + testCase.Device +
                  ";10.1.3.3;acknowledged;Zařízení potvrdilo novou IP adresu 10.1.3.3.;1;T;1\n");
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Readers, PlanCliCsvOutTest, ::testing::ValuesIn(CsvOutCases),
                         test::TRowName{});

using PlanCliFailureTest = test::TSocketsFailureTest<PlanCliTest>;

TEST_P(PlanCliFailureTest, FailuresEndTheirLineWithTheExchangesMessage) {
    const test::TSocketsFailure& failure = GetParam();
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.4\n");
    failure.MakeFail(Sockets);
    EXPECT_EQ(Run({"--yes", "--json", "--jobs", "1", "--plan", plan}), failure.PlanExit);
    ExpectNothingHeld();
    if (failure.PlanResult == nullptr) {
        // The plan starts the sockets layer to check itself: it stops before any line.
        EXPECT_EQ(Err.str(), failure.Message + "\n");
        EXPECT_EQ(Out.str(), "");
        EXPECT_EQ(Sockets.Sends, 0);
        return;
    }
    // A failed send is attempt 1, and nothing went out.
    const int attempts = failure.FailsASend() ? 1 : 0;
    std::string expected;
    for (const char* line : {"1,\"device\":\"10.1.2.3\",\"new\":\"10.1.3.3\"",
                             "2,\"device\":\"10.1.2.4\",\"new\":\"10.1.3.4\""}) {
        expected += std::string("{\"line\":") + line + ",\"result\":\"" + failure.PlanResult +
                    "\",\"message\":\"" + failure.Message +
                    "\",\"attempts\":" + std::to_string(attempts) +
                    ",\"ms\":" + (attempts > 0 ? "T" : "null") + ",\"sent\":0}\n";
    }
    EXPECT_EQ(WithoutTimes(Out.str()), expected);
}

INSTANTIATE_TEST_SUITE_P(Sockets, PlanCliFailureTest, ::testing::ValuesIn(test::SocketsFailures()),
                         test::TRowName{});

TEST_F(PlanCliTest, VerboseShowsEachSendAndDatagramInHexWithItsLine) {
    EXPECT_EQ(Run({"--yes", "-v", "--jobs", "1", "--plan", WritePlan("10.1.2.3 10.1.3.3\n")}), 0);
    EXPECT_EQ(Err.str(),
              "řádek 1: požadavek (1049 B):\n"
              "řádek 1:   0000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "řádek 1:   0010: 33 00 00 00 00 00 07 00 00 00 0a 01 03 03 ee 00\n"
              "řádek 1:   0020: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "řádek 1:   *\n"
              "řádek 1:   0410: 00 00 00 00 00 00 00 00 c6\n"
              "řádek 1: odesílám požadavek 1/3\n"
              "řádek 1: přijato (4 B):\n"
              "řádek 1:   0000: 00 00 07 00\n");

    // The tag is the line's number in the file, on every line of its exchange.
    EXPECT_EQ(Run({"--yes", "-v", "--jobs", "1", "--plan",
                   WritePlan("10.1.2.3 10.1.3.3\n# druhý\n10.1.2.4 10.1.3.4\n")}),
              0);
    std::istringstream err(Err.str());
    std::map<std::string, int> linesByTag;
    for (std::string line; std::getline(err, line);) {
        ++linesByTag[line.substr(0, line.find(": ") + 2)];
    }
    EXPECT_EQ(linesByTag, (std::map<std::string, int>{{"řádek 1: ", 9}, {"řádek 3: ", 9}}));
}

TEST_F(PlanCliTest, TerminalShowsLiveProgress) {
    Console.ErrIsTerminal = true;
    EXPECT_EQ(Run({"--yes", "--jobs", "1", "--plan",
                   WritePlan("10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.4\n")}),
              0);
    EXPECT_EQ(Err.str(),
              "\rhotovo 0/2, potvrdilo 0, selhalo 0"
              "\rhotovo 1/2, potvrdilo 1, selhalo 0"
              "\rhotovo 2/2, potvrdilo 2, selhalo 0\n");
}

// A plan, and the places beside it that a report must not take: a hard and a symbolic link to
// the plan, and a folder.
class PlanCliReportPlaceTest : public PlanCliTest {
protected:
    const std::string PlanText = "10.1.2.3 10.1.3.3\n";
    std::string Plan;
    // Set where the system makes no symbolic link.
    std::error_code NoLinks;

    void SetUp() override {
        PlanCliTest::SetUp();
        Plan = WritePlan(PlanText);
        std::filesystem::create_hard_link(Plan, Folder / "hard.csv");
        std::filesystem::create_symlink(Plan, Folder / "link.csv", NoLinks);
        std::filesystem::create_directories(Folder / "folder.csv");
    }

    // What the folder holds besides the plan before anything is written.
    std::vector<std::string> PlacesBeside() const {
        if (NoLinks) {
            return {"folder.csv", "hard.csv"};
        }
        return {"folder.csv", "hard.csv", "link.csv"};
    }
};

struct TReportPlaceCase {
    const char* Name;
    std::filesystem::path Report;
    std::string Err;
};

std::vector<TReportPlaceCase> ReportPlaceCases(const std::string& plan,
                                               const std::filesystem::path& folder) {
    const std::filesystem::path symbolic = folder / "link.csv";
    const std::filesystem::path hard = folder / "hard.csv";
    return {
        {"ThePlan", plan, "Zpráva by přepsala plán: " + ShownPath(plan)},
        {"HardLinkToThePlan", hard, "Zpráva by přepsala plán: " + ShownPath(hard)},
        {"SymbolicLinkToThePlan", symbolic, "Zpráva by přepsala plán: " + ShownPath(symbolic)},
        {"Folder", folder / "folder.csv",
         "Zpráva nemůže být složka: " + ShownPath(folder / "folder.csv")},
    };
}

class PlanCliReportPlaceRowTest : public PlanCliReportPlaceTest,
                                  public ::testing::WithParamInterface<std::string> {};

// The report is checked where it is to go before the question, and never takes the plan's
// place, whatever name it is given.
TEST_P(PlanCliReportPlaceRowTest, ReportThatCannotBeRefusedBeforeTheQuestion) {
    const TReportPlaceCase testCase = test::RowNamed(ReportPlaceCases(Plan, Folder), GetParam());
    if (NoLinks && testCase.Report == Folder / "link.csv") {
        GTEST_SKIP() << "no symbolic link: " << NoLinks.message();
    }
    EXPECT_EQ(Run({"--plan", Plan, "--report", testCase.Report.string()}, "ano\n"), 2);
    EXPECT_EQ(Err.str(), testCase.Err + "\nNic nebylo odesláno.\n");
    EXPECT_EQ(ReadFile(Plan), PlanText);
    EXPECT_EQ(FilesBesideThePlan(), PlacesBeside()) << "nothing left beside the report";
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Places, PlanCliReportPlaceRowTest,
                         ::testing::ValuesIn(test::RowNames(ReportPlaceCases("", ""))),
                         test::TNameParam{});

// A refusal leaves a previous report as it was, and nothing beside it.
TEST_F(PlanCliReportPlaceTest, RefusalLeavesAPreviousReportAsItWas) {
    std::ofstream(Report, std::ios::binary) << "previous\n";
    EXPECT_EQ(Run({"--plan", Plan, "--report", Report}, "ne\n"), 3);
    EXPECT_EQ(ReadReport(), "previous\n") << "kept when nothing was sent";
    std::vector<std::string> expected{"folder.csv", "hard.csv", "report.csv"};
    if (!NoLinks) {
        expected.insert(expected.begin() + 2, "link.csv");
    }
    EXPECT_EQ(FilesBesideThePlan(), expected) << "nothing left beside the report";
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

using TKinds = std::map<std::string, std::string>;

struct TBesideCase {
    const char* Name;
    std::string PlanName;
    std::vector<std::string> Args;
    std::string Answer;
    int Exit;
    TKinds After;
};

const TBesideCase BesideCases[] = {
    {"PlanBesideTheReportDeclined",
     "r.csv.tmp",
     {"--report", "r.csv"},
     "ne\n",
     3,
     {{"r.csv.tmp", "plan"}}},
    {"PlanBesideTheReport",
     "r.csv.tmp",
     {"--report", "r.csv"},
     "ano\n",
     0,
     {{"r.csv.tmp", "plan"}, {"r.csv", "report"}}},
    {"PlanBesideTheUndoPlanDeclined",
     "u.csv.tmp",
     {"--undo", "u.csv"},
     "ne\n",
     3,
     {{"u.csv.tmp", "plan"}}},
    {"PlanBesideTheUndoPlan",
     "u.csv.tmp",
     {"--undo", "u.csv"},
     "ano\n",
     0,
     {{"u.csv.tmp", "plan"}, {"u.csv", "undo"}}},
    {"UsersFileBesideTheReportDeclined",
     "plan.csv",
     {"--report", "mine.csv"},
     "ne\n",
     3,
     {{"plan.csv", "plan"}, {"mine.csv.tmp", "mine"}}},
    {"UsersFileBesideTheReport",
     "plan.csv",
     {"--report", "mine.csv"},
     "ano\n",
     0,
     {{"plan.csv", "plan"}, {"mine.csv.tmp", "mine"}, {"mine.csv", "report"}}},
    {"UsersFileBesideTheUndoPlan",
     "plan.csv",
     {"--undo", "mine.csv"},
     "ano\n",
     0,
     {{"plan.csv", "plan"}, {"mine.csv.tmp", "mine"}, {"mine.csv", "undo"}}},
    {"ReportBesideTheUndoPlan",
     "plan.csv",
     {"--report", "a.csv.tmp", "--undo", "a.csv"},
     "ano\n",
     0,
     {{"plan.csv", "plan"}, {"a.csv.tmp", "report"}, {"a.csv", "undo"}}},
    {"UndoPlanBesideTheReport",
     "plan.csv",
     {"--undo", "a.csv.tmp", "--report", "a.csv"},
     "ano\n",
     0,
     {{"plan.csv", "plan"}, {"a.csv.tmp", "undo"}, {"a.csv", "report"}}},
};

class PlanCliBesideTest : public PlanCliTest, public ::testing::WithParamInterface<TBesideCase> {};

// The files written beside the report and the undo plan until they take their places are this
// run's own: a plan, a report or a file of the user's named like one of them is neither
// overwritten nor removed, whether the question is answered yes or no.
TEST_P(PlanCliBesideTest, FilesBesideTheOutputsNeverTakeAnotherFile) {
    const TBesideCase& testCase = GetParam();
    const std::string planText = "10.1.2.3;10.1.3.3\n";
    const std::string mine = "mine\n";
    // What each file holds: the plan, the user's own, a report, an undo plan.
    const auto kind = [&](const std::string& text) -> std::string {
        if (text == planText) {
            return "plan";
        }
        if (text == mine) {
            return "mine";
        }
        if (text.starts_with("line;device;new;")) {
            return "report";
        }
        if (text.starts_with("# Plán zpět")) {
            return "undo";
        }
        return "other: " + text;
    };
    std::ofstream(Folder / testCase.PlanName, std::ios::binary) << planText;
    std::ofstream(Folder / "mine.csv.tmp", std::ios::binary) << mine;
    std::vector<std::string> args{"--jobs", "1", "--plan", (Folder / testCase.PlanName).string()};
    for (std::size_t i = 0; i < testCase.Args.size(); ++i) {
        args.push_back(i % 2 == 0 ? testCase.Args[i] : (Folder / testCase.Args[i]).string());
    }
    EXPECT_EQ(Run(args, testCase.Answer), testCase.Exit) << Err.str();
    TKinds after;
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
        after[entry.path().filename().string()] = kind(ReadFile(entry.path()));
    }
    TKinds expected = testCase.After;
    expected.emplace("mine.csv.tmp", "mine");
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Places, PlanCliBesideTest, ::testing::ValuesIn(BesideCases),
                         test::TRowName{});

// A run killed at any send leaves the previous report and undo plan whole and nothing beside
// them: the files beside are made only to be written and moved into place at once.
TEST_F(PlanCliTest, KilledRunLeavesNothingBesideItsOutputs) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.4\n");
    const std::string undo = (Folder / "undo.csv").string();
    std::ofstream(Report, std::ios::binary) << "previous\n";
    std::ofstream(undo, std::ios::binary) << "previous\n";
    std::vector<std::vector<std::string>> seen;
    test::TSendWatch watch(Sockets, [&] { seen.push_back(FilesBesideThePlan()); });
    In.str("");
    EXPECT_EQ(
        RunSetIpCli({"--yes", "--jobs", "1", "--plan", plan, "--report", Report, "--undo", undo},
                    Console, watch),
        0)
        << Err.str();
    const std::vector<std::string> outputs{"report.csv", "undo.csv"};
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{outputs, outputs}));
    EXPECT_EQ(FilesBesideThePlan(), outputs);
    EXPECT_EQ(ReadFile(undo).rfind("# Plán zpět", 0), 0U);
}

struct TAnsiCase {
    const char* Name;
    std::string Plan;
    std::string Report;
    std::string Undo;
};

const TAnsiCase AnsiCases[] = {
    {"Czech", "přesun.csv", "ř_zpráva.csv", "ő_zpět.csv"},
    {"Cyrillic", "план.csv", "отчёт.csv", "назад.csv"},
    {"Cjk", "計画.csv", "報告.csv", "元に戻す.csv"},
};

class PlanCliAnsiTest : public PlanCliTest, public ::testing::WithParamInterface<TAnsiCase> {};

// A name with letters outside the ANSI code page names its own file: the plan read is the one
// named, and the report and the undo plan go where they are named; the files that a Western
// code page would take those names for keep what they held.
TEST_P(PlanCliAnsiTest, NamesOutsideTheAnsiCodePageNameTheirOwnFiles) {
    const TAnsiCase& testCase = GetParam();
    const std::map<std::string, std::string> lookAlikes{{"presun.csv", "10.1.2.9 10.1.3.9\n"},
                                                        {"r_zpráva.csv", "mine\n"},
                                                        {"o_zpet.csv", "mine\n"}};
    const auto at = [&](const std::string& name) {
        return FilePath(test::Utf8Of(Folder) + "/" + name);
    };
    for (const auto& [name, text] : lookAlikes) {
        std::ofstream(at(name), std::ios::binary) << text;
    }
    std::ofstream(at(testCase.Plan), std::ios::binary) << "10.1.2.3 10.1.3.3\n";
    const std::string folder = test::Utf8Of(Folder) + "/";
    EXPECT_EQ(Run({"--yes", "--plan", folder + testCase.Plan, "--report", folder + testCase.Report,
                   "--undo", folder + testCase.Undo}),
              0)
        << Err.str();
    EXPECT_NE(Out.str().find("10.1.3.3"), std::string::npos);
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
        const std::string text = ReadFile(entry.path());
        after[test::Utf8Of(entry.path().filename())] = text.substr(0, text.find('\n') + 1);
    }
    std::map<std::string, std::string> expected = lookAlikes;
    expected[testCase.Plan] = "10.1.2.3 10.1.3.3\n";
    expected[testCase.Report] = "line,device,new,result,message,attempts,ms,sent\n";
    expected[testCase.Undo] =
        "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n";
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Sockets.Sends, 1);
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlanCliAnsiTest, ::testing::ValuesIn(AnsiCases),
                         test::TRowName{});

#ifdef _WIN32
struct THeldPlaceCase {
    const char* Name;
    const char* Option;
    bool Held;
    std::string Starts;
};

const THeldPlaceCase HeldPlaceCases[] = {
    {"ReportHeld", "--report", true, "Zprávu nelze nahradit, soubor drží otevřený jiný program"},
    {"UndoHeld", "--undo", true, "Plán zpět nelze nahradit, soubor drží otevřený jiný program"},
    {"ReportReadOnly", "--report", false, "Zprávu nelze nahradit, soubor je jen pro čtení: "},
    {"UndoReadOnly", "--undo", false, "Plán zpět nelze nahradit, soubor je jen pro čtení: "},
};

class PlanCliHeldPlaceTest : public PlanCliTest,
                             public ::testing::WithParamInterface<THeldPlaceCase> {};

// Windows replaces no file that another program holds open without letting it be deleted (a
// spreadsheet showing the last report), and none that is read-only: either is refused before the
// question, and once let go the same place takes the output.
TEST_P(PlanCliHeldPlaceTest, PlaceHeldOrReadOnlyIsRefusedBeforeTheQuestion) {
    const THeldPlaceCase& testCase = GetParam();
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n");
    const std::string place = (Folder / "previous.csv").string();
    const std::wstring wide = (Folder / "previous.csv").wstring();
    std::ofstream(place, std::ios::binary) << "previous\n";
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (testCase.Held) {
        holder = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    } else {
        ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(Run({"--yes", "--plan", plan, testCase.Option, place}), 2);
    const std::string err = Err.str();
    EXPECT_EQ(err.rfind(testCase.Starts, 0), 0U) << err;
    EXPECT_TRUE(err.ends_with(": " + ShownPath(place) + "\nNic nebylo odesláno.\n")) << err;
    EXPECT_EQ(Sockets.Sends, 0);
    if (testCase.Held) {
        ::CloseHandle(holder);
    } else {
        ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
    }
    EXPECT_EQ(ReadFile(place), "previous\n");
    EXPECT_EQ(Run({"--yes", "--plan", plan, testCase.Option, place}), 0) << Err.str();
    EXPECT_NE(ReadFile(place), "previous\n");
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Places, PlanCliHeldPlaceTest, ::testing::ValuesIn(HeldPlaceCases),
                         test::TRowName{});
#endif

#ifndef _WIN32
struct TPipeCase {
    const char* Name;
    const char* Option;
    std::string Err;
    const char* Starts;
};

const TPipeCase PipeCases[] = {
    {"Report", "--report", "Zpráva by šla do roury, kterou nikdo nečte: ", "line,device,"},
    {"Undo", "--undo", "Plán zpět by šel do roury, kterou nikdo nečte: ", "# Plán zpět"},
};

class PlanCliPipeTest : public PlanCliTest, public ::testing::WithParamInterface<TPipeCase> {};

// A named pipe that no one reads is refused before the question, where opening it would wait for
// ever; one with a reader gets the whole report, or the undo plan.
TEST_P(PlanCliPipeTest, PipeThatNoOneReadsIsRefusedBeforeTheQuestion) {
    const TPipeCase& testCase = GetParam();
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n");
    const std::string pipe = (Folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Run({"--plan", plan, testCase.Option, pipe}, "ano\n"), 2);
    EXPECT_EQ(Err.str(), testCase.Err + ShownPath(pipe) + "\nNic nebylo odesláno.\n");
    EXPECT_EQ(Sockets.Sends, 0);

    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Run({"--yes", "--plan", plan, testCase.Option, pipe}), 0) << Err.str();
    std::string got(4096, '\0');
    const ssize_t size = ::read(reader, got.data(), got.size());
    ::close(reader);
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    EXPECT_EQ(got.rfind(testCase.Starts, 0), 0U) << got;
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Outputs, PlanCliPipeTest, ::testing::ValuesIn(PipeCases),
                         test::TRowName{});
#endif

// What the report and the undo plan hold as each request goes out: nothing of the previous run
// from the first send on; a row saying that a line is being sent, naming where its request goes,
// before its first request, and its own row after it as it ends; an undo plan that runs nothing
// until the end. At the end every line in plan order, once.
TEST_F(PlanCliTest, RecordHoldsEachLineBeforeItsFirstRequest) {
    Sockets.Hosts["tiskarna"] = TIPv4Address::FromBytes({10, 1, 2, 9});
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\ntiskarna 10.1.3.4\n10.1.2.5 10.1.3.5\n");
    const std::string undo = (Folder / "undo.csv").string();
    std::ofstream(Report, std::ios::binary) << "previous\n";
    std::ofstream(undo, std::ios::binary) << "previous\n";
    std::vector<std::string> seen;
    std::vector<std::string> undoSeen;
    test::TSendWatch watch(Sockets, [&] {
        seen.push_back(WithoutTimes(ReadReport()));
        undoSeen.push_back(ReadFile(undo));
    });
    In.str("");
    const int exit =
        RunSetIpCli({"--yes", "--jobs", "1", "--plan", plan, "--report", Report, "--undo", undo},
                    Console, watch);
    EXPECT_EQ(exit, 0) << Err.str();
    const std::string header = "line,device,new,result,message,attempts,ms,sent\n";
    const std::string devices[] = {"10.1.2.3", "tiskarna", "10.1.2.5"};
    const std::string addresses[] = {"10.1.2.3", "10.1.2.9", "10.1.2.5"};
    const auto sending = [&](int line) {
        return std::to_string(line) + "," + devices[line - 1] + ",10.1.3." +
               std::to_string(line + 2) + ",sending,Odesílá se na " + addresses[line - 1] +
               ". Bez výsledku níže mohlo zařízení požadavek přijmout a už mít novou adresu.,,,\n";
    };
    const auto row = [&](int line) {
        const std::string n = std::to_string(line + 2);
        return std::to_string(line) + "," + devices[line - 1] + ",10.1.3." + n +
               ",acknowledged,Zařízení potvrdilo novou IP adresu 10.1.3." + n + ".,1,T,1\n";
    };
    EXPECT_EQ(seen, (std::vector<std::string>{
                        header + sending(1), header + sending(1) + row(1) + sending(2),
                        header + sending(1) + row(1) + sending(2) + row(2) + sending(3)}));
    EXPECT_EQ(undoSeen, std::vector<std::string>(3, IncompleteUndoPlan()));
    EXPECT_EQ(WithoutTimes(ReadReport()), header + row(1) + row(2) + row(3));
    EXPECT_EQ(ReadFile(undo).rfind("# Plán zpět: vrátí", 0), 0U);
    EXPECT_EQ(FilesBesideThePlan(), (std::vector<std::string>{"report.csv", "undo.csv"}));
    ExpectNothingHeld();
}

TEST_F(PlanCliTest, ReportDashIsCsvOnStandardOutputInPlaceOfTheTable) {
    EXPECT_EQ(Run({"--yes", "--plan", WritePlan("10.1.2.3;10.1.3.3\n"), "--report", "-"}), 0);
    EXPECT_EQ(
        WithoutTimes(Out.str()),
        "line;device;new;result;message;attempts;ms;sent\n"
        "1;10.1.2.3;10.1.3.3;acknowledged;Zařízení potvrdilo novou IP adresu 10.1.3.3.;1;T;1\n");
    EXPECT_EQ(Err.str(), "");
    EXPECT_EQ(FilesBesideThePlan(), std::vector<std::string>{});
}

// Rows come in the order the lines end, after the header that replaced the previous report;
// the report ends in plan order all the same, and the lines that lack their own rows by then are
// named. A stream whose header cannot be written says so before anything could be sent.
TEST_F(PlanCliTest, ReportFileKeepsEndingOrderUntilItIsWhole) {
    const std::vector<TPlanLine> lines{
        {1, "10.1.2.3", "10.1.3.3", TIPv4Address::FromBytes({10, 1, 2, 3}),
         TIPv4Address::FromBytes({10, 1, 3, 3})},
        {2, "10.1.2.4", "10.1.3.4", TIPv4Address::FromBytes({10, 1, 2, 4}),
         TIPv4Address::FromBytes({10, 1, 3, 4})}};
    const std::vector<TLineResult> results{
        {TLineOutcome::NoReply, "Zařízení se nehlásí.", 3, 3, std::chrono::milliseconds(6000)},
        {TLineOutcome::Acknowledged, "Zařízení potvrdilo novou IP adresu 10.1.3.4.", 1, 1,
         std::chrono::milliseconds(12)}};
    const std::string header = "line;device;new;result;message;attempts;ms;sent\n";
    const std::string first = "1;10.1.2.3;10.1.3.3;no-reply;Zařízení se nehlásí.;3;6000;3\n";
    const std::string second =
        "2;10.1.2.4;10.1.3.4;acknowledged;Zařízení potvrdilo novou IP adresu 10.1.3.4.;1;12;1\n";
    std::ofstream(Report, std::ios::binary) << "previous\n";
    {
        TReportFile report(Report, ';');
        ASSERT_EQ(report.Prepare("-"), std::nullopt);
        EXPECT_EQ(ReadReport(), "previous\n") << "kept until the run begins";
        ASSERT_TRUE(report.Begin());
        EXPECT_EQ(ReadReport(), header);
        report.AddRow(lines[1], results[1]);
        EXPECT_EQ(ReadReport(), header + second);
        EXPECT_EQ(report.LinesMissing(lines, results), std::vector<std::size_t>{1});
        report.AddRow(lines[0], results[0]);
        EXPECT_EQ(ReadReport(), header + second + first);
        EXPECT_TRUE(report.Finish(lines, results));
        EXPECT_EQ(ReadReport(), header + first + second);
        EXPECT_EQ(report.LinesMissing(lines, results), std::vector<std::size_t>{});
        EXPECT_GE(report.Syncs(), 1U);
        EXPECT_EQ(FilesBesideThePlan(), std::vector<std::string>{"report.csv"});
    }
    EXPECT_EQ(FilesBesideThePlan(), std::vector<std::string>{"report.csv"});
#ifndef _WIN32
    TReportFile full("/dev/full", ';');
    ASSERT_EQ(full.Prepare("-"), std::nullopt);
    EXPECT_FALSE(full.Begin()) << "a full device takes no header";
    EXPECT_FALSE(full.Sending(lines[0])) << "nor a line's row, which then must not be sent";
    EXPECT_FALSE(full.Finish(lines, results));
    EXPECT_EQ(full.LinesMissing(lines, results), (std::vector<std::size_t>{1, 2}));
#endif
}

// An acknowledgement from another address than the line's device, as from devices behind a
// directed broadcast: the line is not acknowledged, the table, the report and the JSON name the
// address, the undo plan has no way back for it, and the plan exits 7 above the silent line's 1.
TEST_F(PlanCliTest, AcknowledgementFromElsewhereIsNamedAndNeverUndone) {
    Sockets.ReplyToEachSend.reset();
    Sockets.Arrivals = {{0,
                         {0, 0, 7, 0},
                         test::TArrival{}.Socket,
                         {TIPv4Address::FromBytes({10, 1, 2, 11}), 8738}}};
    const std::string plan = WritePlan("10.1.2.3;10.1.3.3\n10.1.2.4;10.1.3.4\n");
    const std::string undo = (Folder / "undo.csv").string();
    EXPECT_EQ(Run({"--yes", "--jobs", "1", "--plan", plan, "--report", Report, "--undo", undo}), 7);
    const std::string message =
        "Zařízení nepotvrdilo, potvrzení přišla z jiných adres: 10.1.2.11. Novou IP adresu "
        "10.1.3.3 mohla převzít tato zařízení.";
    EXPECT_EQ(TableWithoutTimes(Out.str()),
              "řádek  zařízení  nová IP adresa  výsledek\n"
              "1      10.1.2.3  10.1.3.3        " +
                  message +
                  "\n"
                  "2      10.1.2.4  10.1.3.4        Zařízení se nehlásí. (odesláno 3×)\n"
                  "Potvrdilo 0 z 2 zařízení.\n"
                  "U 1 řádků odpověděla jiná zařízení než to, kterému požadavky patřily: novou IP "
                  "adresu mohla převzít ona.\n"
                  "U zařízení, která se nehlásí, požadavky odešly a mohly dojít: tato zařízení už "
                  "mohou mít novou IP adresu.\n");
    EXPECT_NE(WithoutTimes(ReadReport())
                  .find("1;10.1.2.3;10.1.3.3;answered-elsewhere;" + message + ";3;T;3\n"),
              std::string::npos)
        << ReadReport();
    const std::string undoText = ReadFile(undo);
    EXPECT_NE(undoText.find("# Vrací se 0 z 2 řádků plánu"), std::string::npos) << undoText;
    EXPECT_NE(undoText.find("# řádek 1, 10.1.2.3 → 10.1.3.3: " + message +
                            " Zpět se nevrací; zařízení na nové adrese zjistěte a vraťte ručně.\n"),
              std::string::npos)
        << undoText;
    EXPECT_EQ(undoText.find("\n10.1.3.3"), std::string::npos) << "no way back to run";
    ExpectNothingHeld();
}

// The table says which devices kept silent although their requests went out; the CSV and JSON
// results stay no-reply and give the requests sent.
TEST_F(PlanCliTest, SilentDevicesAreToldToMayHaveTheirAddress) {
    const std::vector<TPlanLine> lines{
        {1, "10.1.2.3", "10.1.3.3", TIPv4Address::FromBytes({10, 1, 2, 3}),
         TIPv4Address::FromBytes({10, 1, 3, 3})},
        {2, "10.1.2.4", "10.1.3.4", TIPv4Address::FromBytes({10, 1, 2, 4}),
         TIPv4Address::FromBytes({10, 1, 3, 4})}};
    const TLineResult silent{TLineOutcome::NoReply, "Zařízení se nehlásí.", 3, 3,
                             std::chrono::milliseconds(6012)};
    const TLineResult sendFailed{TLineOutcome::SendFailed, "send vrací -1", 1, 0,
                                 std::chrono::milliseconds(0)};
    const TLineResult notAttempted{};
    const struct {
        const char* Name;
        TLineResult Second;
        std::string SecondCell;
        bool Told;
    } cases[] = {
        {"BothSilent", silent, "Zařízení se nehlásí. (odesláno 3×)", true},
        {"SendFailed", sendFailed, "send vrací -1", false},
        {"NotAttempted", notAttempted, "nezahájeno", false},
    };
    for (const auto& testCase : cases) {
        for (const bool firstSilent : {true, false}) {
            const std::vector<TLineResult> results{firstSilent ? silent : testCase.Second,
                                                   testCase.Second};
            const std::string firstCell =
                firstSilent ? "Zařízení se nehlásí. (odesláno 3×)" : testCase.SecondCell;
            std::ostringstream table;
            WriteResultTable(table, lines, results);
            const std::string text = table.str();
            EXPECT_NE(text.find("10.1.3.3        " + firstCell + "\n"), std::string::npos)
                << testCase.Name << text;
            EXPECT_NE(text.find("10.1.3.4        " + testCase.SecondCell + "\n"), std::string::npos)
                << testCase.Name << text;
            const bool told = firstSilent || testCase.Told;
            EXPECT_EQ(text.substr(text.find("Potvrdilo 0 z 2 zařízení.\n")),
                      std::string("Potvrdilo 0 z 2 zařízení.\n") +
                          (told ? "U zařízení, která se nehlásí, požadavky odešly a mohly dojít: "
                                  "tato zařízení už mohou mít novou IP adresu.\n"
                                : ""))
                << testCase.Name << firstSilent;
        }
    }
    std::ostringstream json;
    WriteJsonReport(json, lines, {silent, sendFailed});
    EXPECT_EQ(
        json.str(),
        "{\"line\":1,\"device\":\"10.1.2.3\",\"new\":\"10.1.3.3\",\"result\":\"no-reply\","
        "\"message\":\"Zařízení se nehlásí.\",\"attempts\":3,\"ms\":6012,\"sent\":3}\n"
        "{\"line\":2,\"device\":\"10.1.2.4\",\"new\":\"10.1.3.4\",\"result\":"
        "\"send-failed\",\"message\":\"send vrací -1\",\"attempts\":1,\"ms\":0,\"sent\":0}\n");
}

// With the option, an address outside the machine's subnets that ends in .255 is one device's:
// the request goes there and is acknowledged; the undo plan still leaves the way back to it
// for the user to take, with the option again.
TEST_F(PlanCliTest, EdgeOctetAllowedIsSentAndItsWayBackLeftToTheUser) {
    Sockets.Networks = std::vector<TLocalNetwork>{{TIPv4Address::FromBytes({10, 0, 0, 1}), 24}};
    const std::string plan = WritePlan("10.81.0.255;10.81.1.10\n");
    const std::string undo = (Folder / "undo.csv").string();
    EXPECT_EQ(Run({"--yes", "--allow-edge-octet", "--plan", plan, "--undo", undo}), 0) << Err.str();
    EXPECT_EQ(Sockets.SentTo,
              (std::vector<TSocketAddress>{{TIPv4Address::FromBytes({10, 81, 0, 255}), 8738}}));
    EXPECT_EQ(ReadFile(undo),
              "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
              "# Vrací se 0 z 1 řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
              "zařízení;nová adresa\n"
              "# řádek 1, 10.81.0.255 → 10.81.1.10: potvrdilo, zpět se ale nevrací. Plán by "
              "řádek zpět 10.81.1.10;10.81.0.255 odmítl: NOVÁ 10.81.0.255 není v žádné podsíti "
              "tohoto počítače a končí na .255: za routerem může být broadcastem své podsítě; "
              "zařízení by na ní nebylo k zastižení. Je-li to adresa jednoho zařízení (třeba v "
              "podsíti /23), povolte ji volbou --allow-edge-octet. Pro návrat odstraňte # na "
              "dalším řádku.\n"
              "# 10.81.1.10;10.81.0.255\n");
    ExpectNothingHeld();
}

// Every control a terminal acts on is escaped in JSON: C0, DEL and C1, whether the character
// stands alone or among others, and the bidirectional embeddings, overrides and isolates; their
// neighbours in UTF-8 are kept as they are.
TEST_F(PlanCliTest, JsonEscapesEveryControlCharacter) {
    const struct {
        std::string Text;
        std::string Escaped;
    } cases[] = {
        {"a\x01"
         "b",
         "a\\u0001b"},
        {"\x1b[2J", "\\u001b[2J"},
        {"\x7f", "\\u007f"},
        {"\xc2\x80", "\\u0080"},
        {"x\xc2\x9b"
         "2J",
         "x\\u009b2J"},
        {"\xc2\x9f\xc2\x9f", "\\u009f\\u009f"},
        {"\xc2\xa0č\xc2", "\xc2\xa0č\xc2"},
        {"tiskárna-hala2", "tiskárna-hala2"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\xe2\x80\xae"
         "cba",
         "\\u202ecba"},
        {"\xe2\x80\xaa\xe2\x81\xa6x\xe2\x81\xa9", "\\u202a\\u2066x\\u2069"},
        {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
    };
    for (const auto& testCase : cases) {
        std::ostringstream json;
        WriteJsonReport(json,
                        {{7, testCase.Text, "10.1.3.3", TIPv4Address::FromBytes({10, 1, 2, 3}),
                          TIPv4Address::FromBytes({10, 1, 3, 3})}},
                        {TLineResult{}});
        EXPECT_EQ(json.str(), "{\"line\":7,\"device\":\"" + testCase.Escaped +
                                  "\",\"new\":\"10.1.3.3\",\"result\":\"not-attempted\","
                                  "\"message\":\"nezahájeno\",\"attempts\":0,\"ms\":null,"
                                  "\"sent\":0}\n")
            << testCase.Escaped;
    }
}

struct TOutputCase {
    const char* Name;
    std::vector<std::string> Args;
};

std::vector<TOutputCase> OutputCases(const std::string& plan) {
    return {
        {"Single", {"--yes", "10.1.2.3", "10.1.3.3"}},
        {"PlanTable", {"--yes", "--plan", plan}},
        {"PlanJson", {"--yes", "--json", "--plan", plan}},
        {"PlanCsv", {"--yes", "--report", "-", "--plan", plan}},
        {"Help", {"--help"}},
    };
}

// A row by its name, and whether the stream refuses each write or only fails to hand the text
// on.
class PlanCliOutputTest : public PlanCliTest,
                          public ::testing::WithParamInterface<std::tuple<std::string, bool>> {};

// A result that cannot be written is a failure of its own in both forms, told on standard
// error, whether the stream refuses each write or only fails to hand the text on.
TEST_P(PlanCliOutputTest, OutputThatCannotBeWrittenExitsFive) {
    const auto& [name, failsEachWrite] = GetParam();
    const TOutputCase testCase =
        test::RowNamed(OutputCases(WritePlan("10.1.2.3 10.1.3.3\n")), name);
    TFailingBuffer buffer(failsEachWrite);
    std::ostream out(&buffer);
    TConsole console{In, out, Err, false, false};
    EXPECT_EQ(RunSetIpCli(testCase.Args, console, Sockets), 5);
    EXPECT_EQ(Err.str(), "Výsledek nelze zapsat na standardní výstup.\n");
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Outputs, PlanCliOutputTest,
                         ::testing::Combine(::testing::ValuesIn(test::RowNames(OutputCases(""))),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "EachWriteFails" : "HandingOnFails");
                         });

#ifndef _WIN32
// A report that cannot be kept is no record: nothing is sent.
TEST_F(PlanCliTest, ReportThatCannotBeKeptSendsNothing) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n");
    EXPECT_EQ(Run({"--yes", "--plan", plan, "--report", "/dev/full"}), 5);
    EXPECT_EQ(Err.str(), "Zprávu nelze zapsat: /dev/full\nNic nebylo odesláno.\n");
    EXPECT_EQ(Out.str(), "");
    EXPECT_EQ(Sockets.Sends, 0);
}
#endif

}  // namespace
}  // namespace krt40

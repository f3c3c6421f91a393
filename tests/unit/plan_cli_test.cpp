// SPDX-License-Identifier: MIT
// The plan form of krt40-setip against the fake sockets layer, one exchange at a time (the fake
// serves one thread); side by side it runs against emulators in the net and netns tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/setip_cli_fixture.h"

namespace krt40 {
namespace {

using testing::TSocketsCall;

class PlanCliTest : public testing::TSetIpCliFixture {
protected:
    const std::filesystem::path Folder =
        std::filesystem::path(::testing::TempDir()) /
        ("krt40-plan-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    void SetUp() override {
        TSetIpCliFixture::SetUp();
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    std::string WritePlan(const std::string& text) {
        const std::string path = (Folder / "plan.csv").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Where --report writes, and what it wrote.
    const std::string Report = (Folder / "report.csv").string();
    std::string ReadReport() const {
        std::ifstream written(Report, std::ios::binary);
        std::stringstream text;
        text << written.rdbuf();
        return text.str();
    }

    void ExpectNothingHeld() {
        EXPECT_EQ(Sockets.Startups, 0);
        EXPECT_EQ(Sockets.OpenSockets, 0);
    }
};

// Times vary; everything else in the result table is fixed.
std::string TableWithoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9]+ ms"), "T ms");
}

// Times vary; everything else in a report is fixed.
std::string WithoutTimes(const std::string& text) {
    return std::regex_replace(std::regex_replace(text, std::regex(R"("ms":[0-9]+)"), "\"ms\":T"),
                              std::regex(R"(;[0-9]*;([0-9]+)\n)"), ";T;$1\n");
}

TEST_F(PlanCliTest, UsageErrorsSendNothing) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n");
    const std::string missing = (Folder / "no-such-plan.csv").string();
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {{"--plan"}, "Volba --plan potřebuje hodnotu.\nNápověda: krt40-setip --help\n"},
        {{"--plan", plan, "--jobs"},
         "Volba --jobs potřebuje hodnotu.\nNápověda: krt40-setip --help\n"},
        {{"--plan", plan, "--jobs", "0"},
         "Volba --jobs potřebuje celé číslo 1 až 256: 0\nNápověda: krt40-setip --help\n"},
        {{"--plan", plan, "--jobs", "257"},
         "Volba --jobs potřebuje celé číslo 1 až 256: 257\nNápověda: krt40-setip --help\n"},
        {{"--plan", plan, "--jobs", "8x"},
         "Volba --jobs potřebuje celé číslo 1 až 256: 8x\nNápověda: krt40-setip --help\n"},
        {{"--jobs", "4", "10.1.2.3", "10.1.3.3"},
         "Volby --jobs, --report a --json patří k volbě --plan.\nNápověda: krt40-setip --help\n"},
        {{"--json", "10.1.2.3", "10.1.3.3"},
         "Volby --jobs, --report a --json patří k volbě --plan.\nNápověda: krt40-setip --help\n"},
        {{"--plan", plan, "10.1.2.3", "10.1.3.3"},
         "S volbou --plan jsou adresy v plánu, ne na příkazovém řádku.\n"
         "Nápověda: krt40-setip --help\n"},
        {{"--plan", "-"},
         "Plán ze standardního vstupu potřebuje --yes: odpověď na otázku by nebylo odkud "
         "přečíst.\n"},
        {{"--yes", "--plan", missing},
         "Plán nelze přečíst: " + missing.substr(0, 40) + (missing.size() > 40 ? "…" : "") + "\n"},
        {{"--yes", "--plan", Folder.string()},
         "Plán nelze přečíst: " + Folder.string().substr(0, 40) +
             (Folder.string().size() > 40 ? "…" : "") + "\n"},
        {{"--yes", "--plan", plan, "--report", (Folder / "no-folder" / "r.csv").string()},
         "Zprávu nelze zapsat: " + (Folder / "no-folder" / "r.csv").string().substr(0, 40) +
             "…\nNic nebylo odesláno.\n"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Run(testCase.Args, "10.1.2.3 10.1.3.3\n"), 2) << testCase.Err;
        EXPECT_EQ(Err.str(), testCase.Err);
        EXPECT_EQ(Out.str(), "");
    }
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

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

TEST_F(PlanCliTest, OneQuestionForTheWholePlanAfterItsTable) {
    const std::string plan = WritePlan("zařízení;nová\n10.1.2.3;10.1.3.3\ntiskarna;10.1.3.4\n");
    Sockets.Hosts["tiskarna"] = 0x0902010A;
    const struct {
        const char* Input;
        int Exit;
    } cases[] = {{"ano\n", 0}, {" Y \r\n", 0}, {"ne\n", 3}, {"", 3}, {"anoo\n", 3}};
    for (const auto& testCase : cases) {
        Sockets.Sends = 0;
        EXPECT_EQ(Run({"--jobs", "1", "--plan", plan}, testCase.Input), testCase.Exit)
            << testCase.Input;
        const std::string table =
            "řádek  zařízení  nová IP adresa\n"
            "2      10.1.2.3  10.1.3.3\n"
            "3      tiskarna  10.1.3.4\n"
            "Opravdu provést změnu IP adresy u 2 zařízení podle plánu ? [ano/ne] \n";
        EXPECT_EQ(Err.str(), testCase.Exit == 0 ? table : table + "IP adresy nebyly nastaveny.\n");
        EXPECT_EQ(Sockets.Sends, testCase.Exit == 0 ? 2 : 0) << testCase.Input;
        ExpectNothingHeld();
    }
    EXPECT_EQ(Sockets.SentTo.back(), (TSocketAddress{0x0902010A, 8738}))
        << "the name goes to the address the table was checked with";
}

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
    Sockets.Hosts[name] = 0x0902010A;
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

TEST_F(PlanCliTest, FailuresEndTheirLineWithTheExchangesMessage) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.4\n");
    const struct {
        const char* Name;
        std::optional<TSocketsCall> Failing;
        std::optional<std::ptrdiff_t> SendResult;
        int Exit;
        const char* Result;
        const char* Message;
        int Attempts;
    } cases[] = {
        // The failed send is attempt 1, and nothing went out.
        {"Send", {}, 17, 1, "send-failed", "send vrací 17", 1},
        {"Socket",
         TSocketsCall::CreateUdpSocket,
         {},
         4,
         "sockets-failed",
         "Nelze pridelit socket.",
         0},
        {"Bind", TSocketsCall::Bind, {}, 4, "sockets-failed", "bind", 0},
    };
    for (const auto& testCase : cases) {
        Sockets.Failing.clear();
        if (testCase.Failing) {
            Sockets.Failing.insert(*testCase.Failing);
        }
        Sockets.SendResult = testCase.SendResult;
        EXPECT_EQ(Run({"--yes", "--json", "--jobs", "1", "--plan", plan}), testCase.Exit)
            << testCase.Name;
        std::string expected;
        for (const char* line : {"1,\"device\":\"10.1.2.3\",\"new\":\"10.1.3.3\"",
                                 "2,\"device\":\"10.1.2.4\",\"new\":\"10.1.3.4\""}) {
            expected += std::string("{\"line\":") + line + ",\"result\":\"" + testCase.Result +
                        "\",\"message\":\"" + testCase.Message +
                        "\",\"attempts\":" + std::to_string(testCase.Attempts) +
                        ",\"ms\":" + (testCase.Attempts > 0 ? "T" : "null") + ",\"sent\":0}\n";
        }
        EXPECT_EQ(WithoutTimes(Out.str()), expected) << testCase.Name;
        ExpectNothingHeld();
    }
}

TEST_F(PlanCliTest, SocketsLayerThatCannotStartRefusesBeforeChecking) {
    Sockets.Failing.insert(TSocketsCall::Startup);
    EXPECT_EQ(Run({"--yes", "--plan", WritePlan("10.1.2.3 10.1.3.3\n")}), 4);
    EXPECT_EQ(Err.str(), "Winsock nelze inicializovat.\n");
    EXPECT_EQ(Sockets.Sends, 0);
}

TEST_F(PlanCliTest, VerboseNotesEachSendAndDatagramWithItsLine) {
    EXPECT_EQ(Run({"--yes", "-v", "--jobs", "1", "--plan", WritePlan("10.1.2.3 10.1.3.3\n")}), 0);
    EXPECT_EQ(Err.str(), "řádek 1: odesílám požadavek 1/3\nřádek 1: přijato 4 B\n");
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

}  // namespace
}  // namespace krt40

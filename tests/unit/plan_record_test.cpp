// SPDX-License-Identifier: MIT
// The record a plan keeps where its place is no plain file: the standard streams and inherited
// descriptors, a stream that takes nothing, a terminal, a plan that is waited for; and the undo
// plan made from a report afterwards, also one a run cut short.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plan/report_read.h"
#include "plan/undo_format.h"
#include "platform/files/stream_out.h"
#include "platform/process/interrupt_catch.h"
#include "tests/support/forwarding_sockets.h"
#include "tests/support/plan_cli_fixture.h"
#include "tests/support/row_name.h"

namespace krt40 {
namespace {

class PlanRecordTest : public test::TPlanCliFixture {
protected:
    const std::string Header = "line,device,new,result,message,attempts,ms,sent\n";

    // The row saying that a line is being sent, as this fixture's plans number them.
    static std::string SendingRow(int line, const std::string& device) {
        return std::to_string(line) + "," + device + ",10.1.3." + std::to_string(line + 2) +
               ",sending,Odesílá se na " + device +
               ". Bez výsledku níže mohlo zařízení požadavek přijmout a už mít novou adresu.,,,\n";
    }
    static std::string AcknowledgedRow(int line, const std::string& device) {
        const std::string address = "10.1.3." + std::to_string(line + 2);
        return std::to_string(line) + "," + device + "," + address +
               ",acknowledged,Zařízení potvrdilo novou IP adresu " + address + ".,1,T,1\n";
    }
};

using test::ReadFile;
using test::ShownPath;
using test::WithoutTimes;

TLineResult ResultOf(TLineOutcome outcome, std::string message = {}) {
    TLineResult result;
    result.Outcome = outcome;
    result.Message = std::move(message);
    return result;
}

// Each row is named by its name alone: its places are the test's own.
class PlanRecordNamedRowTest : public PlanRecordTest,
                               public ::testing::WithParamInterface<std::string> {};

#ifndef _WIN32
// Points one of this process's descriptors elsewhere while it lives, as a shell's redirection
// does for the program it starts.
class TRedirected {
public:
    TRedirected(int descriptor, const std::filesystem::path& path, int flags)
        : Descriptor(descriptor), Saved(::dup(descriptor)) {
        std::fflush(nullptr);
        const int opened = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
        EXPECT_GE(opened, 0) << path;
        ::dup2(opened, descriptor);
        ::close(opened);
    }
    ~TRedirected() {
        std::fflush(nullptr);
        ::dup2(Saved, Descriptor);
        ::close(Saved);
    }
    TRedirected(const TRedirected&) = delete;
    TRedirected& operator=(const TRedirected&) = delete;

private:
    int Descriptor;
    int Saved;
};

struct TStandardInputCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
};

// Where a plan from standard input or from another file would send its outputs, for the plan
// on standard input and the other file.
std::vector<TStandardInputCase> StandardInputCases(const std::string& plan,
                                                   const std::string& other) {
    return {
        {"ReportIsThePlansFile",
         {"--plan", "-", "--report", plan},
         "Zpráva by přepsala plán: " + ShownPath(plan)},
        {"UndoIsThePlansFile",
         {"--plan", "-", "--undo", plan},
         "Plán zpět by přepsal plán: " + ShownPath(plan)},
        {"ReportIsDescriptorZero",
         {"--plan", "-", "--report", "/proc/self/fd/0"},
         "Zpráva by přepsala plán: /proc/self/fd/0"},
        {"ReportIsDevStdin",
         {"--plan", "-", "--report", "/dev/stdin"},
         "Zpráva by přepsala plán: /dev/stdin"},
        {"UndoIsDevFdZero",
         {"--plan", "-", "--undo", "/dev/fd/0"},
         "Plán zpět by přepsal plán: /dev/fd/0"},
        {"PlanFromAFileReportOnStandardInput",
         {"--plan", other, "--report", "/dev/stdin"},
         "Zpráva nemůže jít na standardní vstup: /dev/stdin"},
        {"PlanFromAFileUndoOnStandardInputsFile",
         {"--plan", other, "--undo", plan},
         "Plán zpět nemůže jít na standardní vstup: " + ShownPath(plan)},
    };
}

class StandardInputTest : public PlanRecordNamedRowTest {};

// A plan read from standard input is never overwritten by its own report or undo plan, by
// whatever name: the same file is found by what it is, not by its path. Standard input is no
// output even when the plan comes from elsewhere.
TEST_P(StandardInputTest, StandardInputIsNeverAnOutput) {
    const std::string planText = "10.1.2.3 10.1.3.3\n";
    const std::string plan = WritePlan(planText);
    const std::string other = (Folder / "other.csv").string();
    std::ofstream(other, std::ios::binary) << planText;
    const TStandardInputCase testCase = test::RowNamed(StandardInputCases(plan, other), GetParam());
    std::vector<std::string> args{"--yes"};
    args.insert(args.end(), testCase.Args.begin(), testCase.Args.end());
    int exit = 0;
    {
        const TRedirected input(0, plan, O_RDONLY);
        exit = Run(args, planText);
    }
    EXPECT_EQ(exit, 2);
    EXPECT_EQ(Err.str(), testCase.Err + "\nNic nebylo odesláno.\n");
    EXPECT_EQ(ReadFile(plan), planText);
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Places, StandardInputTest,
                         ::testing::ValuesIn(test::RowNames(StandardInputCases("", ""))),
                         test::TNameParam{});

struct TStandardOutputCase {
    const char* Name;
    int Descriptor;
    const char* Option;
    std::string Path;
};

// The names of standard output and error, and the file they go to.
std::vector<TStandardOutputCase> StandardOutputCases(const std::filesystem::path& log) {
    return {
        {"DevStderr", 2, "--report", "/dev/stderr"},
        {"DevFdTwo", 2, "--report", "/dev/fd/2"},
        {"ProcSelfFdTwo", 2, "--report", "/proc/self/fd/2"},
        {"TheFileErrorGoesTo", 2, "--report", log.string()},
        {"UndoOnDevStdout", 1, "--undo", "/dev/stdout"},
        {"UndoOnTheFileOutputGoesTo", 1, "--undo", log.string()},
    };
}

class StandardOutputTest : public PlanRecordNamedRowTest {};

// Standard output and error, by any of their names or by the path of the file the shell
// appends them to, get the report or the undo plan after what they hold, in order: the file is
// never replaced.
TEST_P(StandardOutputTest, StandardOutputAndErrorAreWrittenAfterWhatTheyHold) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n");
    const std::filesystem::path log = Folder / "log";
    const TStandardOutputCase testCase = test::RowNamed(StandardOutputCases(log), GetParam());
    std::ofstream(log, std::ios::binary | std::ios::trunc) << "earlier\n";
    int exit = 0;
    {
        const TRedirected output(testCase.Descriptor, log, O_WRONLY | O_APPEND);
        exit = Run({"--yes", "--plan", plan, testCase.Option, testCase.Path});
    }
    EXPECT_EQ(exit, 0) << Err.str();
    const std::string written = WithoutTimes(ReadFile(log));
    if (std::string(testCase.Option) == "--report") {
        EXPECT_EQ(written, "earlier\n" + Header + SendingRow(1, "10.1.2.3") +
                               AcknowledgedRow(1, "10.1.2.3"));
    } else {
        EXPECT_EQ(written,
                  "earlier\n" + BuildUndoPlan({{1, "10.1.2.3", "10.1.3.3",
                                                TIPv4Address::FromBytes({10, 1, 2, 3}),
                                                TIPv4Address::FromBytes({10, 1, 3, 3})}},
                                              {ResultOf(TLineOutcome::Acknowledged)}, ',', {}));
    }
    EXPECT_EQ(FilesBesideThePlan(), std::vector<std::string>{"log"});
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Names, StandardOutputTest,
                         ::testing::ValuesIn(test::RowNames(StandardOutputCases(""))),
                         test::TNameParam{});

// A report whose reader goes away: the line whose record cannot be written is not sent, no
// further line starts, and what the report lacks is named.
TEST_F(PlanRecordTest, LineWhoseRecordCannotBeWrittenIsNotSent) {
    const std::string plan = WritePlan("10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.4\n10.1.2.5 10.1.3.5\n");
    const std::filesystem::path pipe = Folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    test::TSendWatch watch(Sockets, [&reader] {
        if (reader >= 0) {
            ::close(reader);
            reader = -1;
        }
    });
    In.str("");
    const int exit = RunSetIpCli(
        {"--yes", "--jobs", "1", "--plan", plan, "--report", pipe.string()}, Console, watch);
    EXPECT_EQ(exit, 5);
    EXPECT_EQ(Sockets.Sends, 1) << "only the line whose record was written";
    EXPECT_EQ(Err.str(),
              "Do zprávy nelze zapisovat, další zařízení se proto nezahájí; běžící výměny "
              "doběhnou.\n"
              "Zprávu nelze zapsat: " +
                  ShownPath(pipe) +
                  "\n"
                  "Ve zprávě chybí výsledek 3 řádků plánu (1, 2, 3); všechny výsledky jsou na "
                  "standardním výstupu.\n");
    EXPECT_NE(Out.str().find("10.1.3.4        nezahájeno\n"), std::string::npos) << Out.str();
    EXPECT_NE(Out.str().find("Potvrdilo 1 z 3 zařízení.\n"), std::string::npos) << Out.str();
    ExpectNothingHeld();
}

// Who reads the stream the report goes to: no one, though the end stays open; no one any more;
// or a reader that takes everything.
enum class TReader { Idle, Gone, Drains };

// A request to end the program that comes once the write has begun: the count is asked first
// as it begins, then only while it waits.
std::function<unsigned()> RequestWhileWaiting() {
    return [asked = 0U]() mutable { return asked++ == 0 ? 0U : 1U; };
}

struct TStreamCase {
    const char* Name;
    TReader Reader;
    std::function<unsigned()> Requests;
    std::chrono::milliseconds Stall;
    TStreamWrite Expected;
};

const TStreamCase StreamCases[] = {
    {"RequestToEnd", TReader::Idle, RequestWhileWaiting(), std::chrono::hours(1),
     TStreamWrite::Stopped},
    {"Stall", TReader::Idle, nullptr, std::chrono::milliseconds(0), TStreamWrite::Stalled},
    {"ReaderGone", TReader::Gone, nullptr, std::chrono::hours(1), TStreamWrite::Failed},
    {"ReaderDrains", TReader::Drains, nullptr, std::chrono::hours(1), TStreamWrite::Whole},
};

class StreamPatienceTest : public ::testing::TestWithParam<TStreamCase> {};

// A write to a stream that takes nothing waits only as long as allowed: until a request to end
// the program comes while it waits, or the stall limit; a reader that went away fails it, and
// one that reads gets all of it.
TEST_P(StreamPatienceTest, StreamThatTakesNothingIsWaitedForOnlyAsAllowed) {
    const TStreamCase& testCase = GetParam();
    const TBrokenPipeIgnore brokenPipe;
    const std::string text(std::size_t{1} << 20, 'x');
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::optional<TStreamOut> out = TStreamOut::OfDescriptor(ends[1]);
    ::close(ends[1]);
    ASSERT_TRUE(out);
    std::size_t drained = 0;
    std::jthread drainer;
    if (testCase.Reader == TReader::Gone) {
        ::close(std::exchange(ends[0], -1));
    } else if (testCase.Reader == TReader::Drains) {
        drainer = std::jthread([&drained, reader = ends[0]] {
            std::vector<char> buffer(65536);
            for (ssize_t got; (got = ::read(reader, buffer.data(), buffer.size())) > 0;) {
                drained += static_cast<std::size_t>(got);
            }
        });
    }
    TStreamPatience patience;
    patience.Requests = testCase.Requests;
    patience.Stall = testCase.Stall;
    EXPECT_EQ(out->Write(text, patience), testCase.Expected);
    out.reset();
    if (drainer.joinable()) {
        drainer.join();
        EXPECT_EQ(drained, text.size());
    }
    if (ends[0] >= 0) {
        ::close(ends[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, StreamPatienceTest, ::testing::ValuesIn(StreamCases),
                         test::TRowName{});

// A terminal named as the report gets every row terminal-safe, so that a device name cannot
// steer it.
TEST_F(PlanRecordTest, TerminalGetsTerminalSafeRows) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string device = ::ptsname(terminal);
    const std::string name =
        "a\x1b[2J\xc2\x9b"
        "b";
    Sockets.Hosts[name] = TIPv4Address::FromBytes({10, 1, 2, 3});
    EXPECT_EQ(Run({"--yes", "--plan", WritePlan(name + " 10.1.3.3\n"), "--report", device}), 0)
        << Err.str();
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    std::vector<char> buffer(4096);
    for (ssize_t got; (got = ::read(terminal, buffer.data(), buffer.size())) > 0;) {
        shown.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(terminal);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1,a?[2J?b,10.1.3.3,sending,"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1,a?[2J?b,10.1.3.3,acknowledged,"), std::string::npos) << shown;
}

// Where the plan comes from a terminal or a named pipe, the program says that it waits for it
// before it does.
TEST_F(PlanRecordTest, PlanFromATerminalOrANamedPipeIsSaidToBeWaitedFor) {
    Console.InIsTerminal = true;
    EXPECT_EQ(Run({"--yes", "--plan", "-"}, "10.1.2.3 10.1.3.3\n"), 0);
    EXPECT_EQ(Err.str().substr(0, Err.str().find('\n') + 1),
              "Čekám na plán ze standardního vstupu; čte se do konce vstupu, Ctrl+C čekání "
              "ukončí.\n");
    Console.InIsTerminal = false;

    const std::filesystem::path pipe = Folder / "plan-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening to write waits for the program to open it to read, as a person's writer would.
    std::jthread writer(
        [&pipe] { std::ofstream(pipe, std::ios::binary) << "10.1.2.4 10.1.3.4\n"; });
    EXPECT_EQ(Run({"--yes", "--plan", pipe.string()}), 0);
    EXPECT_EQ(Err.str(), "Čekám na plán z " + ShownPath(pipe) +
                             "; čte se do konce vstupu, Ctrl+C čekání ukončí.\n");
    EXPECT_EQ(Sockets.SentTo.back(),
              (TSocketAddress{TIPv4Address::FromBytes({10, 1, 2, 4}), 8738}));
}
#endif

// A line of the report read back, in one line: its number, device and address, its new address,
// and its last result.
std::string Described(const TReportRead& read) {
    std::string text;
    for (const std::string& fault : read.Faults) {
        text += "fault: " + fault + "\n";
    }
    for (std::size_t i = 0; i < read.Lines.size(); ++i) {
        const TPlanLine& line = read.Lines[i];
        const TLineResult& result = read.Results[i];
        text += std::to_string(line.LineNumber) + " " + line.DeviceText + " @" +
                FormatIPAddress(line.Device) + " → " + FormatIPAddress(line.NewAddress) + " " +
                std::string(OutcomeOfLine(result.Outcome).Word) + " [" + result.Message + "] " +
                std::to_string(result.Attempts) + "/" + std::to_string(result.Elapsed.count()) +
                "/" + std::to_string(result.Sent) + "\n";
    }
    return text + (read.CutShort ? "cut short\n" : "");
}

// A report read back: a later row of a line stands for its earlier ones, a name takes its
// address from its row `sending`, the row a run left half written is left out, and anything
// this program does not write is a fault that names its line.
TEST(ReportReadTest, LastRowOfEachLineStands) {
    const std::string header = "line,device,new,result,message,attempts,ms,sent\n";
    const std::string sending =
        ". Bez výsledku níže mohlo zařízení požadavek přijmout a už mít novou adresu.";
    const std::string withCheck = "line;device;new;result;message;attempts;ms;sent;at_new\r\n";
    const struct {
        const char* Name;
        std::string Report;
        std::string Read;
    } cases[] = {
        {"CutShortRun",
         header + "1,10.1.2.3,10.1.3.3,sending,Odesílá se na 10.1.2.3" + sending + ",,,\n" +
             "2,tiskarna,10.1.3.4,sending,Odesílá se na 10.1.2.9" + sending + ",,,\n" +
             "1,10.1.2.3,10.1.3.3,acknowledged,Hotovo.,1,12,1\n" +
             "3,10.1.2.5,10.1.3.5,sending,Odesílá se na 10.1.2.5" + sending + ",,,\n" +
             "4,10.1.2.6,10.1.3.6,sending,Odesílá se na 10.1.2.6. Bez výsledku",
         "1 10.1.2.3 @10.1.2.3 → 10.1.3.3 acknowledged [Hotovo.] 1/12/1\n"
         "2 tiskarna @10.1.2.9 → 10.1.3.4 sending [Odesílá se na 10.1.2.9" +
             sending +
             "] 0/0/0\n"
             "3 10.1.2.5 @10.1.2.5 → 10.1.3.5 sending [Odesílá se na 10.1.2.5" +
             sending + "] 0/0/0\ncut short\n"},
        {"WholeWithCheckAndCrLf",
         "\xEF\xBB\xBF" + withCheck + "1;10.1.2.3;10.1.3.3;acknowledged;Ano.;2;300;2;answers\r\n" +
             "2;\"x\"\"y;z\";10.1.3.4;no-reply;Ne.;3;6000;3;silent\r\n" +
             "3;10.1.2.5;10.1.3.5;not-attempted;nezahájeno;0;;0;\r\n",
         "1 10.1.2.3 @10.1.2.3 → 10.1.3.3 acknowledged [Ano.] 2/300/2\n"
         "2 x\"y;z @0.0.0.0 → 10.1.3.4 no-reply [Ne.] 3/6000/3\n"
         "3 10.1.2.5 @10.1.2.5 → 10.1.3.5 not-attempted [nezahájeno] 0/0/0\n"},
        {"HeaderAlone", header, ""},
        {"Empty", "", "fault: Zpráva je prázdná nebo nemá ani celý řádek záhlaví.\n"},
        {"OtherHeader", "zařízení;nová\n10.1.2.3;10.1.3.3\n",
         "fault: Řádek 1 zprávy: čekám záhlaví, jak ho píše krt40-setip (line, device, new, "
         "result, message, attempts, ms, sent): zařízení;nová\n"},
        {"RowFaults",
         header + "1,10.1.2.3,10.1.3.3,acknowledged,Ano.,1,12\n" +
             "0,10.1.2.3,10.1.3.3,acknowledged,Ano.,1,12,1\n" +
             "x,10.1.2.3,10.1.3.3,acknowledged,Ano.,1,12,1\n" +
             "4,10.1.2.3,10.1.3,acknowledged,Ano.,1,12,1\n" +
             "5,10.1.2.3,10.1.3.5,maybe,Ano.,1,12,1\n" +
             "6,10.1.2.3,10.1.3.6,acknowledged,Ano.,-1,12,1\n" +
             "7,,10.1.3.7,acknowledged,Ano.,1,12,1\n" +
             "8,10.1.2.8,10.1.3.8,acknowledged,Ano.,1,12,1\n" +
             "8,10.1.2.9,10.1.3.8,acknowledged,Ano.,1,12,1\n",
         "fault: Řádek 2 zprávy: má 7 polí, záhlaví 8.\n"
         "fault: Řádek 3 zprávy: číslo řádku plánu není kladné celé číslo: 0\n"
         "fault: Řádek 4 zprávy: číslo řádku plánu není kladné celé číslo: x\n"
         "fault: Řádek 5 zprávy: nová IP adresa není ve tvaru a.b.c.d: 10.1.3\n"
         "fault: Řádek 6 zprávy: neznámý výsledek: maybe\n"
         "fault: Řádek 7 zprávy: attempts, ms a sent musejí být celá čísla nebo prázdné.\n"
         "fault: Řádek 8 zprávy: chybí zařízení.\n"
         "fault: Řádek 10 zprávy: řádek plánu 8 tu má jiné zařízení nebo novou IP adresu než "
         "dřív.\n"},
        {"UnknownAtNew", withCheck + "1;10.1.2.3;10.1.3.3;acknowledged;Ano.;1;12;1;loud\r\n",
         "fault: Řádek 2 zprávy: neznámá hodnota at_new: loud\n"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Described(ReadReport(testCase.Report)), testCase.Read) << testCase.Name;
    }
}

// --undo-from on the report of a whole run gives the undo plan --undo gave; on a report cut
// short, the lines still being sent get their ways back as comments.
TEST_F(PlanRecordTest, UndoFromReport) {
    const std::string plan = WritePlan("10.1.2.3;10.1.3.3\n10.1.2.4;10.1.3.4\n");
    const std::string undo = (Folder / "undo.csv").string();
    const std::string fromReport = (Folder / "from-report.csv").string();
    ASSERT_EQ(Run({"--yes", "--jobs", "1", "--plan", plan, "--report", Report, "--undo", undo}), 0);
    EXPECT_EQ(Run({"--undo-from", Report, fromReport}), 0) << Err.str();
    EXPECT_EQ(ReadFile(fromReport), ReadFile(undo));
    EXPECT_EQ(Err.str(), "Plán zpět je zapsán: vrací se 2 z 2 řádků zprávy.\n");

    const std::string cut =
        "line;device;new;result;message;attempts;ms;sent\n"
        "1;10.1.2.3;10.1.3.3;sending;Odesílá se na 10.1.2.3.;;;\n"
        "2;10.1.2.4;10.1.3.4;sending;Odesílá se na 10.1.2.4.;;;\n"
        "1;10.1.2.3;10.1.3.3;acknowledged;Ano.;1;12;1\n";
    EXPECT_EQ(Run({"--undo-from", "-", fromReport}, cut), 0) << Err.str();
    EXPECT_EQ(ReadFile(fromReport),
              BuildUndoPlan({{1, "10.1.2.3", "10.1.3.3", TIPv4Address::FromBytes({10, 1, 2, 3}),
                              TIPv4Address::FromBytes({10, 1, 3, 3})},
                             {2, "10.1.2.4", "10.1.3.4", TIPv4Address::FromBytes({10, 1, 2, 4}),
                              TIPv4Address::FromBytes({10, 1, 3, 4})}},
                            {ResultOf(TLineOutcome::Acknowledged, "Ano."),
                             ResultOf(TLineOutcome::Sending, "Odesílá se na 10.1.2.4.")},
                            ';', {}));
    EXPECT_NE(ReadFile(fromReport).find("\n# 10.1.3.4;10.1.2.4\n"), std::string::npos);
    EXPECT_EQ(Err.str(),
              "Plán zpět je zapsán: vrací se 1 z 2 řádků zprávy; u řádků, které se odesílaly bez "
              "výsledku (1), je cesta zpět poznámkou.\n");
}

// A report typed on a terminal is said to be waited for, as a plan is.
TEST_F(PlanRecordTest, ReportFromATerminalIsSaidToBeWaitedFor) {
    Console.InIsTerminal = true;
    const std::string fromReport = (Folder / "from-report.csv").string();
    EXPECT_EQ(Run({"--undo-from", "-", fromReport},
                  "line;device;new;result;message;attempts;ms;sent\n"
                  "1;10.1.2.3;10.1.3.3;acknowledged;Ano.;1;12;1\n"),
              0);
    EXPECT_EQ(Err.str(),
              "Čekám na zprávu ze standardního vstupu; čte se do konce vstupu, Ctrl+C čekání "
              "ukončí.\nPlán zpět je zapsán: vrací se 1 z 1 řádků zprávy.\n");
}

// The report of a whole run, for --undo-from to be refused on.
class UndoFromRefusedTest : public PlanRecordNamedRowTest {
protected:
    void SetUp() override {
        PlanRecordNamedRowTest::SetUp();
        const std::string plan = WritePlan("10.1.2.3;10.1.3.3\n10.1.2.4;10.1.3.4\n");
        const std::string undo = (Folder / "undo.csv").string();
        ASSERT_EQ(Run({"--yes", "--jobs", "1", "--plan", plan, "--report", Report, "--undo", undo}),
                  0);
    }
};

struct TUndoFromCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
};

std::vector<TUndoFromCase> UndoFromRefusedCases(const std::string& report,
                                                const std::filesystem::path& folder) {
    const std::string fromReport = (folder / "from-report.csv").string();
    const std::string missing = (folder / "missing.csv").string();
    return {
        {"OntoTheReport",
         {"--undo-from", report, report},
         "Plán zpět by přepsal zprávu: " + ShownPath(report) + "\nPlán zpět nebyl zapsán.\n"},
        {"NoReport",
         {"--undo-from", missing, fromReport},
         "Zprávu nelze přečíst: " + ShownPath(missing) + "\n"},
        {"FolderAsReport",
         {"--undo-from", folder.string(), fromReport},
         "Zprávu nelze přečíst: " + ShownPath(folder) + "\n"},
    };
}

// The undo plan never takes the report's place, and a report that cannot be read gives none.
TEST_P(UndoFromRefusedTest, UndoFromReportRefused) {
    const TUndoFromCase testCase = test::RowNamed(UndoFromRefusedCases(Report, Folder), GetParam());
    const std::string report = ReadReport();
    EXPECT_EQ(Run(testCase.Args), 2);
    EXPECT_EQ(Err.str(), testCase.Err);
    EXPECT_EQ(ReadReport(), report) << "the report stays as it was";
}

INSTANTIATE_TEST_SUITE_P(Reports, UndoFromRefusedTest,
                         ::testing::ValuesIn(test::RowNames(UndoFromRefusedCases("", ""))),
                         test::TNameParam{});

}  // namespace
}  // namespace krt40

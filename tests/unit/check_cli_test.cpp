// SPDX-License-Identifier: MIT
// --check and --undo of krt40-setip against the fake sockets layer and a probe in memory: what
// is probed and when, what refuses a line before anything is sent, what the probe after the
// exchange makes of a line, and the undo plan's file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "plan/new_address_probe.h"
#include "tests/support/dotted.h"
#include "tests/support/forwarding_sockets.h"
#include "tests/support/row_name.h"
#include "tests/support/setip_cli_fixture.h"
#include "tests/support/sockets_failures.h"
#include "tests/support/test_folder.h"

namespace krt40 {
namespace {

using TAnswers = std::vector<TEchoFound>;
// Before the change this reads as a taken address, unless it is the device's own; after the change
// it reads as answering.
constexpr TEchoFound Answered = TEchoFound::EchoReply;
// Reads as free before the change and as silent after it. An address with no entry in the fake's
// Answers is read the same way.
constexpr TEchoFound Silent = TEchoFound::NoEchoReply;
// Reads as unknown before the change and as cannot-probe after it, never as free.
constexpr TEchoFound NoProbe = TEchoFound::NotProbed;

// Given to the fake as its reason and compared with what the program tells, so the text has to
// pass through the check unaltered.
constexpr char ClosedReason[] =
    "Odezvu adres nelze zjistit: systém tomuto programu nedovolí soket ICMP. Povolte skupinu.";

using test::Dotted;

// Four lines' changes, the last to the device's own address.
const TAddressChange FourChanges[] = {
    {Dotted("10.1.2.1"), Dotted("10.1.3.1")},
    {Dotted("10.1.2.2"), Dotted("10.1.3.2")},
    {Dotted("10.1.2.3"), Dotted("10.1.3.3")},
    {Dotted("10.1.2.4"), Dotted("10.1.2.4")},
};

TEST(NewAddressCheckTest, BeforeTheChangeOnlyAnAnswerFromAnotherHostIsTaken) {
    std::vector<std::string> log;
    test::TFakeEchoProbe probe(log);
    probe.Answers = {{"10.1.3.1", {Answered}}, {"10.1.3.3", {NoProbe}}, {"10.1.2.4", {Answered}}};
    // An empty list says that the machine's subnets are known and there are none. It differs from
    // std::nullopt, subnets unknown, with which nothing would be probed.
    const TBeforeChange check = ProbeBeforeChange(FourChanges, std::vector<TLocalNetwork>{}, probe);
    EXPECT_FALSE(check.Closed);
    EXPECT_EQ(check.Lines, (std::vector{TNewAddressBefore::Taken, TNewAddressBefore::Free,
                                        TNewAddressBefore::Unknown, TNewAddressBefore::TheDevice}));
    // The probe's own reason is carried to the line it belongs to, at the same index as the
    // finding.
    EXPECT_EQ(check.Reasons[2], probe.CannotProbeReason);
    // A single entry shows that the four addresses went out in one run, in the order of the
    // changes.
    EXPECT_EQ(log,
              std::vector<std::string>{"echo 12/2000+arp12 10.1.3.1 10.1.3.2 10.1.3.3 10.1.2.4"})
        << "every new address side by side, three tries in a second";
}

// What the four lines' findings before the change decide, and what is told of them.
struct TJudgementCase {
    // Becomes part of the test's name through TRowName, so it has to be unique in the table and
    // made of letters, digits or underscores.
    const char* Name;
    // Matched by index with FourChanges. A row may give fewer findings than there are changes, and
    // then only the first changes are judged.
    std::vector<TNewAddressBefore> Lines;
    // Sways only an unknown finding; a taken address refuses the run either way.
    bool GoOnUnchecked;
    TBeforeDecision Decision;
    // The findings in line order, then the hint about --check-optional where the run stops for
    // want of a check.
    std::vector<std::string> Told;
};

// In the second row a taken address outranks an unknown one although going on was allowed, and the
// unknown one is still told in its place. Free addresses and the device's own leave no message, so
// the first row tells nothing.
const TJudgementCase JudgementCases[] = {
    {"AllFree",
     {TNewAddressBefore::Free, TNewAddressBefore::TheDevice},
     false,
     TBeforeDecision::GoOn,
     {}},
    {"TakenWinsOverUnknownAndGoingOn",
     {TNewAddressBefore::Unknown, TNewAddressBefore::Taken, TNewAddressBefore::Free,
      TNewAddressBefore::Taken},
     true,
     TBeforeDecision::Taken,
     {"Řádek 1: nelze ověřit, že je nová IP adresa 10.1.3.1 volná. důvod 1",
      "Řádek 2: nová IP adresa 10.1.3.2 je obsazená: důvod 2",
      "Řádek 6: nová IP adresa 10.1.2.4 je obsazená: něco na ní odpovídá na ping."}},
    {"UnknownStops",
     {TNewAddressBefore::Free, TNewAddressBefore::Unknown},
     false,
     TBeforeDecision::CannotCheck,
     {"Řádek 2: nelze ověřit, že je nová IP adresa 10.1.3.2 volná. důvod 2",
      "Bez ověření pokračuje jen volba --check-optional."}},
    {"UnknownIsToldWhenGoingOn",
     {TNewAddressBefore::Unknown},
     true,
     TBeforeDecision::GoOn,
     {"Řádek 1: nelze ověřit, že je nová IP adresa 10.1.3.1 volná. důvod 1"}},
};

class JudgeBeforeChangeTest : public ::testing::TestWithParam<TJudgementCase> {};

// Judges findings made by hand, without a probe, so that the decision is tested apart from the
// probing.
TEST_P(JudgeBeforeChangeTest, TakenRefusesAndUnknownStopsUnlessGoingOn) {
    const TJudgementCase& testCase = GetParam();
    const std::string places[] = {"Řádek 1: ", "Řádek 2: ", "Řádek 5: ", "Řádek 6: "};
    const std::string echo = "něco na ní odpovídá na ping.";
    // The run is not closed and so has no reason for the whole of it. The third line's reason is
    // empty because no row of the table makes that line taken or unknown.
    const TBeforeChange given{false, "", testCase.Lines, {"důvod 1", "důvod 2", "", echo}};
    const TBeforeJudgement judgement =
        JudgeBeforeChange(given, FourChanges, places, testCase.GoOnUnchecked);
    EXPECT_EQ(judgement.Decision, testCase.Decision);
    EXPECT_EQ(judgement.Told, testCase.Told);
}

INSTANTIATE_TEST_SUITE_P(Findings, JudgeBeforeChangeTest, ::testing::ValuesIn(JudgementCases),
                         test::TRowName{});

// The probe's findings by name, for the names of the table's rows.
const std::map<TEchoFound, std::string> FoundNames{
    {TEchoFound::EchoReply, "EchoReply"},     {TEchoFound::ErrorFromAddress, "ErrorFromAddress"},
    {TEchoFound::ArpAnswer, "ArpAnswer"},     {TEchoFound::NoEchoReply, "NoEchoReply"},
    {TEchoFound::NoArpAnswer, "NoArpAnswer"}, {TEchoFound::NotProbed, "NotProbed"},
    {TEchoFound::RouterError, "RouterError"},
};

// A row of the finding table, with its finding's name.
struct TFindingCase {
    // A string, not a pointer to a literal, since a name made from a row's position is put
    // together at run time.
    std::string Name;
    TFindingRow Row;
};

// Makes one test of each row of FindingTable. A finding that FoundNames lacks is still tested,
// under its position counted from zero: the eighth row would be called Row7.
std::vector<TFindingCase> FindingCases() {
    std::vector<TFindingCase> cases;
    for (const TFindingRow& row : FindingTable) {
        const auto named = FoundNames.find(row.Found);
        cases.push_back(
            {named != FoundNames.end() ? named->second : "Row" + std::to_string(cases.size()),
             row});
    }
    return cases;
}

class FindingTableTest : public ::testing::TestWithParam<TFindingCase> {};

// Every finding of the table, through the probe: what it makes of the new address before the
// change (the device's own address answering is no fault) and after it.
TEST_P(FindingTableTest, EachFindingOfTheTableBeforeAndAfter) {
    const TFindingRow& row = GetParam().Row;
    std::vector<std::string> log;
    test::TFakeEchoProbe probe(log);
    // The same finding is scripted for two addresses, one new to its device and one that its
    // device already has. The single entry serves the run before the change and the run after it.
    probe.Answers = {{"10.1.3.1", {row.Found}}, {"10.1.2.2", {row.Found}}};
    const TAddressChange changes[] = {{Dotted("10.1.2.1"), Dotted("10.1.3.1")},
                                      {Dotted("10.1.2.2"), Dotted("10.1.2.2")}};
    const TBeforeChange check = ProbeBeforeChange(changes, std::vector<TLocalNetwork>{}, probe);
    // Only an answer tells the two lines apart. Silence or a failed probe gives the device's own
    // address the same result as any other.
    const bool taken = AnswerOf(row.Found) == TEchoAnswer::Answered;
    EXPECT_EQ(check.Lines[0], row.Before);
    EXPECT_EQ(check.Lines[1], taken ? TNewAddressBefore::TheDevice : row.Before);
    // Every finding except a free address has to come with a reason, as the messages are built
    // from it.
    EXPECT_EQ(check.Reasons[0].empty(), row.Before == TNewAddressBefore::Free);
    // Ties the table's Before column to AnswerOf: a finding counts as an answer exactly where it
    // makes the address taken.
    EXPECT_EQ(taken, row.Before == TNewAddressBefore::Taken);
    EXPECT_EQ(ProbeAfterChange(std::vector{Dotted("10.1.3.1")}, probe), std::vector{row.After});
}

INSTANTIATE_TEST_SUITE_P(Findings, FindingTableTest, ::testing::ValuesIn(FindingCases()),
                         test::TRowName{});

// A broadcast or a group is answered from other hosts' own addresses, which the probe takes for
// silence; such an address is never asked about, before or after, and never free.
TEST(NewAddressCheckTest, AddressesNoSingleHostAnswersForAreNeverProbed) {
    const std::vector<TLocalNetwork> networks{{Dotted("10.98.0.17"), 24},
                                              {Dotted("10.99.0.1"), 31}};
    const struct {
        const char* Address;
        std::string Reason;
    } cases[] = {
        {"255.255.255.255", "Ping se na ni neposílá: je broadcast všech zařízení v síti."},
        {"224.0.0.1", "Ping se na ni neposílá: je adresa skupiny (multicast)."},
        {"239.255.255.250", "Ping se na ni neposílá: je adresa skupiny (multicast)."},
        {"240.0.0.1",
         "Ping se na ni neposílá: je z vyhrazeného rozsahu 240.0.0.0/4, kde žádné zařízení není."},
        {"0.1.2.3", "Ping se na ni neposílá: je z rozsahu 0.0.0.0/8, kde žádné zařízení není."},
        {"10.98.0.255",
         "Ping se na ni neposílá: je broadcast podsítě 10.98.0.0/24 tohoto počítače."},
        {"10.98.0.0",
         "Ping se na ni neposílá: je adresa podsítě 10.98.0.0/24 tohoto počítače, ne zařízení."},
        {"10.99.0.0", ""},
        {"223.255.255.255", ""},
    };
    const std::string answering = "něco na ní odpovídá na ping.";
    std::vector<std::string> log;
    test::TFakeEchoProbe probe(log);
    std::vector<TAddressChange> changes;
    std::vector<TIPv4Address> addresses;
    for (const auto& testCase : cases) {
        // Were they asked about, all would read as taken, and as answering after the change.
        probe.Answers[testCase.Address] = {Answered};
        changes.push_back({Dotted("10.1.2.1"), Dotted(testCase.Address)});
        addresses.push_back(Dotted(testCase.Address));
    }
    // Both functions get the whole list, unfit addresses included, and have to return one result
    // for each at the same index, although fewer are probed.
    const TBeforeChange check = ProbeBeforeChange(changes, networks, probe);
    const std::vector<TAtNewAddress> after = ProbeAfterChange(addresses, probe, networks);
    EXPECT_FALSE(check.Closed);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A probed address has to come out as taken with the answer as its reason, and every other
        // one as unknown with the reason of its own row.
        const bool probed = cases[i].Reason.empty();
        EXPECT_EQ(check.Lines[i], probed ? TNewAddressBefore::Taken : TNewAddressBefore::Unknown)
            << cases[i].Address;
        EXPECT_EQ(check.Reasons[i], probed ? answering : cases[i].Reason) << cases[i].Address;
        EXPECT_EQ(after[i], probed ? TAtNewAddress::Answers : TAtNewAddress::CannotProbe)
            << cases[i].Address;
    }
    // Each run names just the two rows with an empty reason, so the others reached the probe
    // neither before the change nor after it.
    EXPECT_EQ(log, (std::vector<std::string>{"echo 12/2000+arp12 10.99.0.0 223.255.255.255",
                                             "echo 10/5000 10.99.0.0 223.255.255.255"}));

    // Nothing left to ask: the probe is not run at all, and that is no closed method.
    log.clear();
    const TAddressChange group[] = {{Dotted("10.1.2.1"), Dotted("224.0.0.1")}};
    // A run of the probe would now come back closed. That Closed stays false and the log empty
    // shows that the probe was not called for a list with nothing left in it.
    probe.ClosedReason = ClosedReason;
    const TBeforeChange none = ProbeBeforeChange(group, networks, probe);
    EXPECT_FALSE(none.Closed);
    EXPECT_EQ(none.Lines, std::vector{TNewAddressBefore::Unknown});
    EXPECT_EQ(log, std::vector<std::string>{});

    // Without the machine's subnets a subnet's broadcast cannot be told: nothing is asked.
    probe.ClosedReason.reset();
    const TAddressChange plain[] = {{Dotted("10.1.2.1"), Dotted("10.1.3.1")}};
    // The address is an ordinary one that was probed in other tests; only the missing list of
    // subnets makes it unknown here.
    const TBeforeChange unknown = ProbeBeforeChange(plain, std::nullopt, probe);
    EXPECT_EQ(unknown.Lines, std::vector{TNewAddressBefore::Unknown});
    EXPECT_EQ(unknown.Reasons[0],
              "Podsítě tohoto počítače nelze zjistit, a tak ani to, zda adresa není broadcastem "
              "některé z nich; ping se na ni neposílá.");
    EXPECT_EQ(ProbeAfterChange(std::vector{Dotted("10.1.3.1")}, probe, std::nullopt),
              std::vector{TAtNewAddress::CannotProbe});
    EXPECT_EQ(log, std::vector<std::string>{});
}

// Two new addresses checked with no probing method open to the process.
class NoProbeMethodTest : public ::testing::Test {
protected:
    // Declared before Probe, whose initialiser takes it, as members are initialised in the order
    // of their declaration.
    std::vector<std::string> Log;
    test::TFakeEchoProbe Probe{Log};
    const TAddressChange Changes[2] = {{Dotted("10.1.2.1"), Dotted("10.1.3.1")},
                                       {Dotted("10.1.2.2"), Dotted("10.1.3.2")}};
    // Filled by SetUp, so the tests on this fixture and on the one derived from it start from the
    // same finished check.
    TBeforeChange Check;

    void SetUp() override {
        // Set before the check runs, since the check reads it from the probe; set later it would
        // leave Check with two free addresses.
        Probe.ClosedReason = ClosedReason;
        Check = ProbeBeforeChange(Changes, std::vector<TLocalNetwork>{}, Probe);
    }
};

// Closed holds for the whole run, yet each line is still marked unknown, so code that reads only
// the lines cannot take an address for free. After the change the result is CannotProbe, not
// Silent.
TEST_F(NoProbeMethodTest, NoMethodIsToldOnceAndNeverCountsAsFree) {
    EXPECT_TRUE(Check.Closed);
    EXPECT_EQ(Check.Lines, std::vector(2, TNewAddressBefore::Unknown));
    EXPECT_EQ(ProbeAfterChange(std::vector{Dotted("10.1.3.1")}, Probe),
              std::vector{TAtNewAddress::CannotProbe});
}

// Whether the run goes on unchecked, as --check-optional asks.
class NoProbeMethodJudgementTest : public NoProbeMethodTest,
                                   public ::testing::WithParamInterface<bool> {};

// Two changes are checked but the reason is told once, without a line's place before it, because
// it is the same for all of them.
TEST_P(NoProbeMethodJudgementTest, TheReasonIsToldOnceThenWhetherTheRunGoesOn) {
    const bool goOn = GetParam();
    const std::string places[] = {"Řádek 1: ", "Řádek 2: "};
    const TBeforeJudgement judgement = JudgeBeforeChange(Check, Changes, places, goOn);
    EXPECT_EQ(judgement.Decision, goOn ? TBeforeDecision::GoOn : TBeforeDecision::CannotCheck);
    // Stops the test here on another size, because the lines below read both elements.
    ASSERT_EQ(judgement.Told.size(), 2u);
    EXPECT_EQ(judgement.Told[0], ClosedReason);
    EXPECT_EQ(judgement.Told[1], goOn ? "Nové IP adresy se neověří (--check-optional)."
                                      : "Bez ověření nových IP adres pokračuje jen volba "
                                        "--check-optional.");
}

// The parameter is a plain bool with no Name field for TRowName to read, so a lambda names the two
// tests.
INSTANTIATE_TEST_SUITE_P(CheckOptional, NoProbeMethodJudgementTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "GoesOnWhenAsked" : "Stops"; });

// The result is true only with no acknowledgement, at least one request sent, the address free
// before and an answer from it after. The first two rows meet all four; each later row breaks just
// one of them.
TEST(NewAddressCheckTest, MostLikelyChangedOnlyWhenFreeBeforeAndAnsweringAfterRequestsWent) {
    using B = TNewAddressBefore;
    using A = TAtNewAddress;
    const struct {
        bool Acknowledged;
        int Sent;
        B Before;
        A After;
        bool Changed;
    } cases[] = {
        {false, 3, B::Free, A::Answers, true},     {false, 1, B::Free, A::Answers, true},
        {true, 1, B::Free, A::Answers, false},     {false, 0, B::Free, A::Answers, false},
        {false, 3, B::Free, A::Silent, false},     {false, 3, B::Free, A::CannotProbe, false},
        {false, 3, B::Unknown, A::Answers, false}, {false, 3, B::TheDevice, A::Answers, false},
        {false, 3, B::Taken, A::Answers, false},
    };
    for (const auto& c : cases) {
        // The enumerators are printed as numbers, so that a failure tells which row it came from.
        EXPECT_EQ(MostLikelyChanged(c.Acknowledged, c.Sent, c.Before, c.After), c.Changed)
            << c.Acknowledged << ' ' << c.Sent << ' ' << static_cast<int>(c.Before) << ' '
            << static_cast<int>(c.After);
    }
}

// Adds to the fixture a view of the shared log, in which the fakes of the echo probe and of the
// sockets write side by side; that is what lets a test see a probe come before a send.
class CheckCliTest : public test::TSetIpCliFixture {
protected:
    // Which echo runs and sends happened, in order.
    std::vector<std::string> EchoesAndSends() const {
        std::vector<std::string> seen;
        for (const std::string& entry : Log) {
            // rfind with position 0 tests for a prefix. Echo entries stay whole, as the tests
            // compare the probed addresses, while a send is cut to one word, so its destination is
            // not compared here.
            if (entry.rfind("echo", 0) == 0 || entry.rfind("SendTo", 0) == 0) {
                seen.push_back(entry.rfind("SendTo", 0) == 0 ? "send" : entry);
            }
        }
        return seen;
    }
};

// The single device's new address, probed before the change and after it.
const std::string ProbeBefore = "echo 12/2000+arp12 10.1.2.100";
// The run after the change is logged with other settings than the one before it, and without the
// ARP part, so a test can tell the two apart.
const std::string ProbeAfter = "echo 10/5000 10.1.2.100";

struct TSingleDeviceCase {
    const char* Name;
    std::vector<std::string> Args;
    // The findings of successive echo runs, by address: {Silent, Answered} is free before the
    // change and answering after it. A single finding serves both runs, and an address left out is
    // silent in both.
    std::map<std::string, TAnswers> Answers;
    // Whether the probe has no method open to it; Answers then play no part.
    bool Closed;
    // In these rows 0 is an acknowledged change, 2 a taken address, and 4 an address that could
    // not be checked without leave to go on.
    int Exit;
    // The probes and sends in order. A refused row has no "send", and a row whose address is never
    // probed has no echo entry.
    std::vector<std::string> Seen;
    std::string Out;
    std::string Err;
};

// The probe decides whether a request goes out, but not whether the change succeeded: an
// acknowledged change exits with 0 even when the new address is silent or cannot be probed
// afterwards. Messages of a refusal go to the error stream, and those about the result to the
// output.
const TSingleDeviceCase SingleDeviceCases[] = {
    {"FreeThenAnswers",
     {"-y", "--check", "10.1.2.250", "10.1.2.100"},
     {{"10.1.2.100", {Silent, Answered}}},
     false,
     0,
     {ProbeBefore, "send", ProbeAfter},
     "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n"
     "Zařízení odpovídá na nové IP adrese 10.1.2.100.\n",
     ""},
    {"AcknowledgedButSilentAfterwardsStaysAcknowledged",
     {"-y", "--check", "10.1.2.250", "10.1.2.100"},
     {},
     false,
     0,
     {ProbeBefore, "send", ProbeAfter},
     "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n"
     "Na nové IP adrese 10.1.2.100 zatím nic neodpovídá na ping; zařízení změnu potvrdilo a "
     "ne každé na ping odpovídá.\n",
     ""},
    {"TakenSendsNothing",
     {"-y", "--check", "10.1.2.250", "10.1.2.100"},
     {{"10.1.2.100", {Answered}}},
     false,
     2,
     {ProbeBefore},
     "",
     "Nová IP adresa 10.1.2.100 je obsazená: něco na ní odpovídá na ping.\n"
     "IP adresa nebyla nastavena. Nic nebylo odesláno.\n"},
    {"TakenByTheDeviceItselfIsNoFault",
     {"-y", "--check", "10.1.2.100", "10.1.2.100"},
     {{"10.1.2.100", {Answered}}},
     false,
     0,
     {ProbeBefore, "send", ProbeAfter},
     "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n"
     "Zařízení odpovídá na nové IP adrese 10.1.2.100.\n",
     ""},
    {"NotProbedStops",
     {"-y", "--check", "10.1.2.250", "10.1.2.100"},
     {{"10.1.2.100", {NoProbe}}},
     false,
     4,
     {ProbeBefore},
     "",
     "Nelze ověřit, že je nová IP adresa 10.1.2.100 volná. Odezvu adresy nelze zjistit: do "
     "sítě adresy nevede žádná cesta.\n"
     "Bez ověření pokračuje jen volba --check-optional.\n"
     "IP adresa nebyla nastavena. Nic nebylo odesláno.\n"},
    {"NotProbedGoesOnWhenAsked",
     {"-y", "--check", "--check-optional", "10.1.2.250", "10.1.2.100"},
     {{"10.1.2.100", {NoProbe}}},
     false,
     0,
     {ProbeBefore, "send", ProbeAfter},
     "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n"
     "Odezvu nové IP adresy 10.1.2.100 nelze zjistit.\n",
     "Nelze ověřit, že je nová IP adresa 10.1.2.100 volná. Odezvu adresy nelze zjistit: do "
     "sítě adresy nevede žádná cesta.\n"},
    {"NoMethodStops",
     {"-y", "--check", "10.1.2.250", "10.1.2.100"},
     {},
     true,
     4,
     {"echo closed"},
     "",
     std::string(ClosedReason) +
         "\nBez ověření nových IP adres pokračuje jen volba --check-optional.\n"
         "IP adresa nebyla nastavena. Nic nebylo odesláno.\n"},
    {"NoMethodGoesOnWhenAsked",
     {"-y", "--check-optional", "--check", "10.1.2.250", "10.1.2.100"},
     {},
     true,
     0,
     {"echo closed", "send", "echo closed"},
     "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n"
     "Odezvu nové IP adresy 10.1.2.100 nelze zjistit.\n",
     std::string(ClosedReason) + "\nNové IP adresy se neověří (--check-optional).\n"},
    // Answered from other hosts' own addresses, a group or broadcast would read as free.
    {"GroupIsNeverProbed",
     {"-y", "--check", "10.1.2.250", "224.0.0.1"},
     {{"224.0.0.1", {Answered}}},
     false,
     4,
     {},
     "",
     "Nelze ověřit, že je nová IP adresa 224.0.0.1 volná. Ping se na ni neposílá: je adresa "
     "skupiny (multicast).\n"
     "Bez ověření pokračuje jen volba --check-optional.\n"
     "IP adresa nebyla nastavena. Nic nebylo odesláno.\n"},
    {"SubnetBroadcastIsNeverProbedBeforeOrAfter",
     {"-y", "--check", "--check-optional", "127.0.0.2", "127.255.255.255"},
     {{"127.255.255.255", {Answered}}},
     false,
     0,
     {"send"},
     "Zařízení potvrdilo novou IP adresu 127.255.255.255.\n"
     "Odezvu nové IP adresy 127.255.255.255 nelze zjistit.\n",
     "Nelze ověřit, že je nová IP adresa 127.255.255.255 volná. Ping se na ni neposílá: je "
     "broadcast podsítě 127.0.0.0/8 tohoto počítače.\n"},
    {"LimitedBroadcastIsNeverProbed",
     {"-y", "--check", "10.1.2.250", "255.255.255.255"},
     {{"255.255.255.255", {Answered}}},
     false,
     4,
     {},
     "",
     "Nelze ověřit, že je nová IP adresa 255.255.255.255 volná. Ping se na ni neposílá: je "
     "broadcast všech zařízení v síti.\n"
     "Bez ověření pokračuje jen volba --check-optional.\n"
     "IP adresa nebyla nastavena. Nic nebylo odesláno.\n"},
    {"ReservedIsNeverProbed",
     {"-y", "--check", "10.1.2.250", "240.0.0.1"},
     {{"240.0.0.1", {Answered}}},
     false,
     4,
     {},
     "",
     "Nelze ověřit, že je nová IP adresa 240.0.0.1 volná. Ping se na ni neposílá: je z "
     "vyhrazeného rozsahu 240.0.0.0/4, kde žádné zařízení není.\n"
     "Bez ověření pokračuje jen volba --check-optional.\n"
     "IP adresa nebyla nastavena. Nic nebylo odesláno.\n"},
    {"WithoutCheckNothingIsProbed",
     {"-y", "10.1.2.250", "10.1.2.100"},
     {{"10.1.2.100", {Answered}}},
     false,
     0,
     {"send"},
     "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n",
     ""},
};

class SingleDeviceCheckTest : public CheckCliTest,
                              public ::testing::WithParamInterface<TSingleDeviceCase> {};

TEST_P(SingleDeviceCheckTest, SingleDeviceIsProbedBeforeAndAfterAndRefusedWhenTaken) {
    const TSingleDeviceCase& testCase = GetParam();
    Sockets.Networks = std::vector<TLocalNetwork>{{Dotted("127.0.0.1"), 8}};
    Echo.Answers = testCase.Answers;
    // The type is spelled out because a conditional needs it to join a text with std::nullopt.
    Echo.ClosedReason = testCase.Closed ? std::optional<std::string>(ClosedReason) : std::nullopt;
    EXPECT_EQ(Run(testCase.Args), testCase.Exit);
    EXPECT_EQ(EchoesAndSends(), testCase.Seen);
    EXPECT_EQ(Out.str(), testCase.Out);
    EXPECT_EQ(Err.str(), testCase.Err);
    // Each start of the sockets layer has been given back, also in the rows that stop before any
    // send.
    EXPECT_EQ(Sockets.Startups, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SingleDeviceCheckTest, ::testing::ValuesIn(SingleDeviceCases),
                         test::TRowName{});

// A device that cannot be used, by its address or by a failure of the sockets layer.
struct TUnusableCase {
    std::string Name;
    std::string Device;
    // Whether the new address is probed before the fault shows. It is false where the device is
    // found unusable first.
    bool Probed;
    // Null where the device's address is at fault. Otherwise it points into the table of
    // SocketsFailures, which outlives the tests.
    const test::TSocketsFailure* Failure;
};

// Two rows have a bad address; the rest come from the sockets layer's own table, so a failure
// added there is tested here too. Of those, only a failed startup comes before the probe;
// creating, setting up and binding the socket and sending come after it.
std::vector<TUnusableCase> UnusableCases() {
    std::vector<TUnusableCase> cases{{"UnknownHost", "nosuchhost.invalid", false, nullptr},
                                     {"Zero", "0.0.0.0", false, nullptr}};
    for (const test::TSocketsFailure& failure : test::SocketsFailures()) {
        cases.push_back(
            {failure.Name, "10.1.2.250", failure.Step != TFailureStep::SocketsStartup, &failure});
    }
    return cases;
}

class UnusableDeviceCheckTest : public CheckCliTest,
                                public ::testing::WithParamInterface<TUnusableCase> {};

// A DEVICE that cannot be used ends the command before the new address is probed, with what
// the command says without --check; every other failure of the sockets layer comes after the
// probe, as the command's own, and is told the same way too.
TEST_P(UnusableDeviceCheckTest, UnusableDeviceEndsAsWithoutTheCheckBeforeAnyProbe) {
    const TUnusableCase& testCase = GetParam();
    test::MakeFail(testCase.Failure, Sockets);
    // The run without --check gives the expected exit code and text, so this test holds no wording
    // of its own and cannot drift from the plain command.
    const int plainExit = Run({"-y", testCase.Device, "127.0.0.77"});
    const std::string plainErr = Err.str();
    // Drops the plain run's entries, whose sends would otherwise be counted as the checked run's.
    Log.clear();
    Echo.Runs = 0;
    // Where the device cannot be used, a probe would have found the address taken.
    if (!testCase.Probed) {
        Echo.Answers["127.0.0.77"] = {Answered};
    }
    // The fake still fails the same way as in the plain run, since MakeFail's settings stay until
    // they are changed.
    EXPECT_EQ(Run({"-y", "--check", testCase.Device, "127.0.0.77"}), plainExit);
    const std::vector<std::string> seen = EchoesAndSends();
    if (testCase.Probed) {
        // Ends the test on an empty list, on which front() would be undefined.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "echo 12/2000+arp12 127.0.0.77");
    } else {
        EXPECT_EQ(seen, std::vector<std::string>{});
    }
    // What the probe after a send finds follows the command's own message.
    EXPECT_EQ(Err.str().substr(0, plainErr.size()), plainErr);
    EXPECT_EQ(Sockets.Startups, 0);
    EXPECT_EQ(Sockets.OpenSockets, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, UnusableDeviceCheckTest, ::testing::ValuesIn(UnusableCases()),
                         test::TRowName{});

// The device's name is looked up once, before the probe, and the request goes where it led.
TEST_F(CheckCliTest, DeviceNameResolvesOnceAndTheRequestGoesThere) {
    // The name leads to the very address asked for as the new one. The answer there is no obstacle
    // only if the check compares the resolved address and not the name as typed.
    Sockets.Hosts = {{"zarizeni.hala2", Dotted("10.1.2.250")}};
    Echo.Answers = {{"10.1.2.250", {Answered}}};
    EXPECT_EQ(Run({"-y", "--check", "zarizeni.hala2", "10.1.2.250"}), 0) << Err.str();
    // One entry means one lookup: the check and the request share its result, so they cannot end
    // up at different addresses.
    EXPECT_EQ(Sockets.LookedUp, std::vector<std::string>{"zarizeni.hala2"});
    EXPECT_EQ(Sockets.SentTo, (std::vector<TSocketAddress>{{Dotted("10.1.2.250"), 8738}}))
        << "the device itself answers at its own address";
    EXPECT_EQ(Out.str(),
              "Zařízení potvrdilo novou IP adresu 10.1.2.250.\n"
              "Zařízení odpovídá na nové IP adrese 10.1.2.250.\n");
}

// The acknowledgement lost (the fake device never answers: three sends, 6 s): the new address,
// free before, answers now, so the device most likely moved; had nothing answered, the command
// says no more than before.
TEST_F(CheckCliTest, SingleDeviceSilentButAnsweringAtItsNewAddressHasMostLikelyChanged) {
    // Takes back the acknowledgement that the base fixture sets for each send.
    Sockets.ReplyToEachSend.reset();
    Echo.Answers = {{"10.1.2.100", {Silent, Answered}}};
    // An exit code of its own, as the change is neither confirmed nor plainly failed: both the
    // silence before and the answer after are needed for it.
    EXPECT_EQ(Run({"-y", "--check", "10.1.2.250", "10.1.2.100"}), ExitProbablyChanged);
    // The second probe comes once, after the last of the three sends, and not after each attempt.
    EXPECT_EQ(EchoesAndSends(),
              (std::vector<std::string>{"echo 12/2000+arp12 10.1.2.100", "send", "send", "send",
                                        "echo 10/5000 10.1.2.100"}));
    EXPECT_EQ(Out.str(), "");
    EXPECT_EQ(Err.str(),
              "Zařízení se nehlásí.\n"
              "Požadavky odešly (3×) a mohly dojít: zařízení už může mít novou IP adresu "
              "10.1.2.100.\n"
              "Na nové IP adrese 10.1.2.100 teď něco odpovídá, před změnou neodpovídalo nic: "
              "zařízení ji nejspíš převzalo, ztratilo se jen potvrzení.\n");
}

class PlanCheckCliTest : public CheckCliTest {
protected:
    // Declared before Plan and Undo, which are built from it during initialisation.
    const std::filesystem::path Folder = test::TestFolder("krt40-check-");
    const std::string Plan = (Folder / "plan.csv").string();
    const std::string Undo = (Folder / "undo.csv").string();

    // The base SetUp has to be called, as it sets the acknowledgement to each send; without it the
    // devices would be silent.
    void SetUp() override {
        CheckCliTest::SetUp();
        std::filesystem::create_directories(Folder);
        // The stream is a temporary, closed at the end of the statement, so the whole plan is on
        // disk before a run reads it. Binary mode keeps the line ends as written on every system.
        std::ofstream(Plan, std::ios::binary) << "10.1.2.3;10.1.3.3\n10.1.2.4;10.1.3.4\n"
                                                 "10.1.2.5;10.1.3.5\n";
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Times vary; everything else is fixed.
    static std::string WithoutTimes(const std::string& text) {
        // Three passes, one for each form of the results: "12 ms" in the table, "ms":12 in JSON,
        // and ;1;12;1 in the report. The last one matches only a line with one attempt and one
        // request sent; a line with other counts would keep its time.
        return std::regex_replace(
            std::regex_replace(std::regex_replace(text, std::regex("[0-9]+ ms"), "T ms"),
                               std::regex(R"("ms":[0-9]+)"), "\"ms\":T"),
            std::regex(R"(;1;[0-9]+;1)"), ";1;T;1");
    }
};

TEST_F(PlanCheckCliTest, EveryTakenLineIsListedAndThePlanIsRefusedWhole) {
    Echo.Answers = {{"10.1.3.3", {Answered}}, {"10.1.3.5", {Answered}}};
    EXPECT_EQ(Run({"--yes", "--check", "--jobs", "1", "--plan", Plan, "--undo", Undo}), 2);
    EXPECT_EQ(EchoesAndSends(),
              std::vector<std::string>{"echo 12/2000+arp12 10.1.3.3 10.1.3.4 10.1.3.5"});
    EXPECT_EQ(Err.str(),
              "Řádek 1: nová IP adresa 10.1.3.3 je obsazená: něco na ní odpovídá na ping.\n"
              "Řádek 3: nová IP adresa 10.1.3.5 je obsazená: něco na ní odpovídá na ping.\n"
              "Plán nebyl proveden, nic nebylo odesláno.\n");
    EXPECT_EQ(Out.str(), "");
    // A plan refused by the check leaves neither the undo plan nor a file of that name with .tmp
    // added.
    EXPECT_FALSE(std::filesystem::exists(Undo));
    EXPECT_FALSE(std::filesystem::exists(Undo + ".tmp"));

    // The same plan with one address that could not be probed: the exit is 4 instead of 2, and the
    // hint about --check-optional is added.
    Echo.Answers = {{"10.1.3.4", {NoProbe}}};
    // The fake picks findings by the number of runs so far, so the count starts again for a new
    // scenario.
    Echo.Runs = 0;
    Log.clear();
    EXPECT_EQ(Run({"--yes", "--check", "--jobs", "1", "--plan", Plan}), 4);
    EXPECT_EQ(EchoesAndSends(),
              std::vector<std::string>{"echo 12/2000+arp12 10.1.3.3 10.1.3.4 10.1.3.5"});
    EXPECT_EQ(Err.str(),
              "Řádek 2: nelze ověřit, že je nová IP adresa 10.1.3.4 volná. Odezvu adresy nelze "
              "zjistit: do sítě adresy nevede žádná cesta.\n"
              "Bez ověření pokračuje jen volba --check-optional.\n"
              "Plán nebyl proveden, nic nebylo odesláno.\n");

    // With no method open, the reason is told once for the whole plan and no line is named.
    Echo.ClosedReason = ClosedReason;
    Log.clear();
    EXPECT_EQ(Run({"--yes", "--check", "--jobs", "1", "--plan", Plan}), 4);
    EXPECT_EQ(EchoesAndSends(), std::vector<std::string>{"echo closed"});
    EXPECT_EQ(Err.str(), std::string(ClosedReason) +
                             "\nBez ověření nových IP adres pokračuje jen volba "
                             "--check-optional.\nPlán nebyl proveden, nic nebylo odesláno.\n");
    // None of the three refused runs has sent a request.
    EXPECT_EQ(Sockets.Sends, 0);
}

struct TCapCase {
    const char* Name;
    TEchoFound Answer;
    int Exit;
    // The end of each line's message, after the address; the test builds the beginning from the
    // line's number.
    std::string Line;
    // What stands between the count of the rest and the closing line: the hint where nothing could
    // be probed, empty where the addresses are taken.
    std::string Ending;
};

const TCapCase CapCases[] = {
    {"AllTaken", Answered, 2, "je obsazená: něco na ní odpovídá na ping.", ""},
    {"NoneProbed", NoProbe, 4,
     "volná. Odezvu adresy nelze zjistit: do sítě adresy nevede žádná cesta.",
     "Bez ověření pokračuje jen volba --check-optional.\n"},
};

class PlanCheckCapTest : public PlanCheckCliTest, public ::testing::WithParamInterface<TCapCase> {};

// Many taken or unprobed addresses cost the same few lines as the plan's own faults: the first
// twenty in line order, then a count of the rest.
TEST_P(PlanCheckCapTest, WhatTheCheckFindsIsCappedAsThePlansFaultsAre) {
    const TCapCase& testCase = GetParam();
    // The heading takes the first line of the file, so the device with last number i stands on
    // line i + 1.
    std::string plan = "ZARIZENI;NOVA\n";
    for (int i = 1; i <= 64; ++i) {
        plan += "10.1.2." + std::to_string(i) + ";10.1.3." + std::to_string(i) + "\n";
    }
    // Opening the file for writing empties it, so the three lines from SetUp are gone.
    std::ofstream(Plan, std::ios::binary) << plan;
    for (int i = 1; i <= 64; ++i) {
        Echo.Answers["10.1.3." + std::to_string(i)] = {testCase.Answer};
    }
    std::string expected;
    for (int i = 1; i <= 20; ++i) {
        const std::string address = "10.1.3." + std::to_string(i);
        expected +=
            "Řádek " + std::to_string(i + 1) + ": " +
            (testCase.Answer == Answered ? "nová IP adresa " + address + " "
                                         : "nelze ověřit, že je nová IP adresa " + address + " ") +
            testCase.Line + "\n";
    }
    // Of the 64 addresses 20 are told, which leaves 44 for the count.
    expected += "… a ještě 44 další chyby.\n" + testCase.Ending +
                "Plán nebyl proveden, nic nebylo odesláno.\n";
    EXPECT_EQ(Run({"--yes", "--check", "--plan", Plan}), testCase.Exit);
    EXPECT_EQ(Err.str(), expected);
    EXPECT_EQ(Sockets.Sends, 0);
}

INSTANTIATE_TEST_SUITE_P(Findings, PlanCheckCapTest, ::testing::ValuesIn(CapCases),
                         test::TRowName{});

// Free before, then one new address answers and one does not: both stay acknowledged, and
// every form of the results says what answered where; the undo plan puts both back.
TEST_F(PlanCheckCliTest, ResultsTellWhatAnswersAtEachNewAddress) {
    Echo.Answers = {{"10.1.3.3", {Silent, Answered}}, {"10.1.3.5", {Silent, NoProbe}}};
    const std::string report = (Folder / "report.csv").string();
    // One job at a time keeps the order of the exchanges fixed. The exit is 0 because all three
    // devices acknowledged, whatever the probe found afterwards.
    EXPECT_EQ(Run({"--yes", "--check", "--jobs", "1", "--plan", Plan, "--report", report, "--undo",
                   Undo}),
              0);
    // The new addresses are probed together after the last exchange, not one by one after each
    // send.
    EXPECT_EQ(EchoesAndSends(), (std::vector<std::string>{
                                    "echo 12/2000+arp12 10.1.3.3 10.1.3.4 10.1.3.5", "send", "send",
                                    "send", "echo 10/5000 10.1.3.3 10.1.3.4 10.1.3.5"}));
    EXPECT_EQ(WithoutTimes(Out.str()),
              "řádek  zařízení  nová IP adresa  na nové adrese  výsledek\n"
              "1      10.1.2.3  10.1.3.3        odpovídá        potvrdilo (pokus 1, T ms)\n"
              "2      10.1.2.4  10.1.3.4        neodpovídá      potvrdilo (pokus 1, T ms)\n"
              "3      10.1.2.5  10.1.3.5        nelze zjistit   potvrdilo (pokus 1, T ms)\n"
              "Potvrdilo 3 z 3 zařízení.\n");
    const std::string message = "Zařízení potvrdilo novou IP adresu ";
    EXPECT_EQ(WithoutTimes(test::ReadFile(report)),
              "line;device;new;result;message;attempts;ms;sent;at_new\n"
              "1;10.1.2.3;10.1.3.3;acknowledged;" +
                  message +
                  "10.1.3.3.;1;T;1;answers\n"
                  "2;10.1.2.4;10.1.3.4;acknowledged;" +
                  message +
                  "10.1.3.4.;1;T;1;silent\n"
                  "3;10.1.2.5;10.1.3.5;acknowledged;" +
                  message + "10.1.3.5.;1;T;1;cannot-probe\n");
    EXPECT_EQ(test::ReadFile(Undo),
              "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
              "# Vrací se 3 z 3 řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
              "zařízení;nová adresa\n10.1.3.3;10.1.2.3\n10.1.3.4;10.1.2.4\n10.1.3.5;10.1.2.5\n");
    EXPECT_EQ(Err.str(), "");

    Echo.Runs = 0;
    // Here "-" takes the plan from standard input, where a space parts the two addresses as well
    // as a semicolon does.
    EXPECT_EQ(Run({"--yes", "--check", "--json", "--plan", "-"}, "10.1.2.3 10.1.3.3\n"), 0);
    EXPECT_EQ(WithoutTimes(Out.str()),
              "{\"line\":1,\"device\":\"10.1.2.3\",\"new\":\"10.1.3.3\",\"result\":"
              "\"acknowledged\",\"message\":\"" +
                  message +
                  "10.1.3.3.\",\"attempts\":1,"
                  "\"ms\":T,\"sent\":1,\"at_new\":\"answers\"}\n");
}

// Every finding that makes a new address taken or not probed is told in its own words, and
// refuses the plan before anything is sent.
TEST_F(PlanCheckCliTest, EachFindingIsToldInItsOwnWords) {
    // A fourth line is added so that each of the four findings scripted below has an address.
    std::ofstream(Plan, std::ios::binary) << "10.1.2.3;10.1.3.3\n10.1.2.4;10.1.3.4\n"
                                             "10.1.2.5;10.1.3.5\n10.1.2.6;10.1.3.6\n";
    Echo.Answers = {{"10.1.3.3", {TEchoFound::ErrorFromAddress}},
                    {"10.1.3.4", {TEchoFound::ArpAnswer}},
                    {"10.1.3.5", {TEchoFound::RouterError}},
                    {"10.1.3.6", {TEchoFound::NoArpAnswer}}};
    Echo.ErrorCode = 13;
    EXPECT_EQ(Run({"--yes", "--check", "--check-optional", "--plan", Plan}), 2);
    EXPECT_EQ(Err.str(),
              "Řádek 1: nová IP adresa 10.1.3.3 je obsazená: na ping z ní přišla chybová zpráva "
              "ICMP (komunikace zakázaná správcem).\n"
              "Řádek 2: nová IP adresa 10.1.3.4 je obsazená: na ping neodpovídá, na dotaz ARP ale "
              "ano.\n"
              "Řádek 3: nelze ověřit, že je nová IP adresa 10.1.3.5 volná. Odezvu adresy nelze "
              "zjistit: směrovač 10.1.0.1 odpověděl chybou ICMP (komunikace zakázaná správcem).\n"
              "Plán nebyl proveden, nic nebylo odesláno.\n");
    EXPECT_EQ(Sockets.Sends, 0);
}

// A silent device on a link of ours that ARP failed for got no request: its line says so,
// counts none sent, is not probed afterwards and has no way back in the undo plan; the single
// device says so after its message.
TEST_F(PlanCheckCliTest, ASilentDeviceThatNeverAnsweredArpGotNoRequest) {
    std::ofstream(Plan, std::ios::binary) << "10.1.2.4;10.1.3.4\n";
    Sockets.ReplyToEachSend.reset();
    // Successive looks at the neighbours: the first finds no entry for the device, the second one
    // whose ARP has failed.
    Neighbours.Looks = {{}, {{"10.1.2.4", TNeighbourState::Failed}}};
    // Marks the device as directly on one of the machine's links, where a failed ARP means that no
    // request could reach it.
    Neighbours.OnLink = {"10.1.2.4"};
    const std::string said =
        "Na adrese 10.1.2.4 nic neodpovídá na ARP: žádný požadavek nedošel k žádnému zařízení.";
    EXPECT_EQ(Run({"--yes", "--check", "--json", "--plan", Plan, "--undo", Undo}), 1);
    // The three attempts are still counted, but sent is 0 and at_new is null, which is not the
    // same as an address that was probed in vain.
    EXPECT_EQ(WithoutTimes(Out.str()),
              "{\"line\":1,\"device\":\"10.1.2.4\",\"new\":\"10.1.3.4\",\"result\":"
              "\"no-reply\",\"message\":\"Zařízení se nehlásí. " +
                  said + "\",\"attempts\":3,\"ms\":T,\"sent\":0,\"at_new\":null}\n");
    // No echo run follows the sends, since a device that got no request cannot have moved.
    EXPECT_EQ(EchoesAndSends(),
              (std::vector<std::string>{"echo 12/2000+arp12 10.1.3.4", "send", "send", "send"}));
    // The line is kept as a note that starts with #, so the undo plan has no change in it and says
    // 0 of 1.
    EXPECT_EQ(test::ReadFile(Undo),
              "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
              "# Vrací se 0 z 1 řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
              "zařízení;nová adresa\n# řádek 1, 10.1.2.4 → 10.1.3.4: nepotvrzeno (Zařízení se "
              "nehlásí. " +
                  said + ").\n");

    // Lets the second run see the same two looks from the first one on.
    Neighbours.LooksTaken = 0;
    // Without --check the ARP finding is still told, so it does not hang on the probe.
    EXPECT_EQ(Run({"--yes", "10.1.2.4", "10.1.3.4"}), 1);
    EXPECT_EQ(Err.str(), "Zařízení se nehlásí.\n" + said + "\n");
}

// Ctrl+C during the exchanges: the exchange running ends, the probe after them asks nothing
// more, every line says its new address could not be told, and that is said once. Windows
// tells a console program of Ctrl+C otherwise than by a signal.
#ifndef _WIN32
TEST_F(PlanCheckCliTest, InterruptEndsTheProbeAfterTheExchanges) {
    // Both addresses would answer after the change, so the cannot-probe results below can only
    // come from the interrupt.
    Echo.Answers = {{"10.1.3.3", {Silent, Answered}}, {"10.1.3.4", {Silent, Answered}}};
    int sends = 0;
    // The signal is raised at the second send, before the send is passed on. That exchange is then
    // running and still gets its acknowledgement, while the third has not begun.
    test::TSendWatch interrupting(Sockets, [&] {
        if (++sends == 2) {
            std::raise(SIGINT);
        }
    });
    // Run would pass the fixture's own sockets, so this test calls RunSetIpCli itself with the
    // watching ones and has to empty the streams first, as Run does.
    In.str("");
    Out.str("");
    Err.str("");
    const int exit =
        RunSetIpCli({"--yes", "--check", "--jobs", "1", "--plan", Plan, "--report", "-"}, Console,
                    interrupting, Echo);
    // The exit is 1 because the third line was not attempted, though the first two were
    // acknowledged.
    EXPECT_EQ(exit, 1) << Err.str();
    // The probe after the exchanges is still started, but only for the two devices that got a
    // request.
    EXPECT_EQ(EchoesAndSends(),
              (std::vector<std::string>{"echo 12/2000+arp12 10.1.3.3 10.1.3.4 10.1.3.5", "send",
                                        "send", "echo 10/5000 10.1.3.3 10.1.3.4"}));
    const std::string message = "Zařízení potvrdilo novou IP adresu ";
    // The line that never started has zero attempts and zero sent, with its time and at_new left
    // empty.
    EXPECT_EQ(WithoutTimes(Out.str()),
              "line;device;new;result;message;attempts;ms;sent;at_new\n"
              "1;10.1.2.3;10.1.3.3;acknowledged;" +
                  message +
                  "10.1.3.3.;1;T;1;cannot-probe\n"
                  "2;10.1.2.4;10.1.3.4;acknowledged;" +
                  message +
                  "10.1.3.4.;1;T;1;cannot-probe\n"
                  "3;10.1.2.5;10.1.3.5;not-attempted;nezahájeno;0;;0;\n");
    EXPECT_EQ(Err.str(),
              "Přerušeno: další zařízení se nezahájí; běžící výměny (1) doběhnou.\n"
              "Přerušeno: ověřování nových IP adres skončilo; co se nestihlo, je uvedeno jako "
              "nelze zjistit.\n");
}
#endif

// An undo plan's place that a plan refuses; each name but "-" is one in the test's folder.
struct TUndoPlaceCase {
    const char* Name;
    // Given as plain names; the test puts its folder before each one that does not begin with a
    // hyphen, and so leaves the options and the lone "-" as they are.
    std::vector<std::string> Args;
    // Only the beginning of the message, as the path after it differs from run to run.
    std::string Fault;
};

const TUndoPlaceCase UndoPlaceCases[] = {
    {"ThePlan", {"--undo", "plan.csv"}, "Plán zpět by přepsal plán: "},
    {"TheReport",
     {"--report", "report.csv", "--undo", "report.csv"},
     "Plán zpět by přepsal zprávu: "},
    {"TheReportSpelledOtherwise",
     {"--report", "report.csv", "--undo", "./report.csv"},
     "Plán zpět by přepsal zprávu: "},
    {"Folder", {"--undo", "folder"}, "Plán zpět nemůže být složka: "},
    {"StandardOutput", {"--undo", "-"}, "Plán zpět potřebuje soubor, „-“ nelze."},
};

class PlanCheckUndoPlaceTest : public PlanCheckCliTest,
                               public ::testing::WithParamInterface<TUndoPlaceCase> {};

// The undo plan's place is checked before the question, as the report's is, and a refusal
// leaves the plan as it was.
TEST_P(PlanCheckUndoPlaceTest, UndoFileThatCannotBeRefusedBeforeTheQuestion) {
    const TUndoPlaceCase& testCase = GetParam();
    // Made for every row, though only the row called Folder names it.
    std::filesystem::create_directories(Folder / "folder");
    std::vector<std::string> args{"--jobs", "1", "--plan", Plan};
    for (const std::string& arg : testCase.Args) {
        // Joining paths does not tidy them, so "./report.csv" stays a different spelling of the
        // same file, which a comparison of plain texts would miss.
        args.push_back(arg.starts_with("-") ? arg : (Folder / arg).string());
    }
    // The input agrees to the question, so a check that came too late would show as sent requests.
    EXPECT_EQ(Run(args, "ano\n"), 2);
    EXPECT_EQ(Err.str().rfind(testCase.Fault, 0), 0u) << Err.str();
    EXPECT_NE(Err.str().find("\nNic nebylo odesláno.\n"), std::string::npos);
    // Compared byte for byte, which matters most in the row where the undo plan is aimed at the
    // plan itself.
    EXPECT_EQ(test::ReadFile(Plan), "10.1.2.3;10.1.3.3\n10.1.2.4;10.1.3.4\n10.1.2.5;10.1.3.5\n");
    EXPECT_EQ(Sockets.Sends, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, PlanCheckUndoPlaceTest, ::testing::ValuesIn(UndoPlaceCases),
                         test::TRowName{});

// A "no" leaves a previous undo plan as it was, with nothing beside it; one that cannot be
// written is a failure of the output.
TEST_F(PlanCheckCliTest, NoLeavesAPreviousUndoPlanAsItWas) {
    std::ofstream(Undo, std::ios::binary) << "previous\n";
    // The answer "ne" ends the run with 3, different from the codes for a refused or an unchecked
    // plan.
    EXPECT_EQ(Run({"--jobs", "1", "--plan", Plan, "--undo", Undo}, "ne\n"), 3);
    EXPECT_EQ(test::ReadFile(Undo), "previous\n");
    EXPECT_FALSE(std::filesystem::exists(Undo + ".tmp"));
    EXPECT_EQ(Sockets.Sends, 0);

    // /dev/full can be opened but fails each write for lack of space, so the fault shows at the
    // writing and not when the place is checked. The answer is "ano" here, so the run gets past
    // the question.
    EXPECT_EQ(Run({"--jobs", "1", "--plan", Plan, "--undo", "/dev/full"}, "ano\n"),
              ExitOutputFailed);
    EXPECT_NE(Err.str().find("Plán zpět nelze zapsat: /dev/full\n"), std::string::npos)
        << Err.str();
}

}  // namespace
}  // namespace krt40

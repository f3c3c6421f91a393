// SPDX-License-Identifier: MIT
// The reading of what probing one address saw: any answer is someone there, silence is free only
// where the probes are known to have left, and everything else is not probed.
#include "platform/echo/echo_evidence.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/ipv4_address.h"
#include "tests/support/dotted.h"

namespace krt40 {
namespace {

using test::Dotted;

// Checks how the sightings of one probed address become a finding, a reason in words and a count
// of tries. Seen gives a sighting in which nothing answered, and each test sets only the fields
// that matter to it. JudgeEchoSeen takes one sighting and the number of ARP requests wanted.
// MarkSilenceBehindErrors works across a whole list and sets a mark that JudgeEchoSeen reads, so
// it has to run before the judging. The path decides what silence is worth, since each kind of
// path has its own sign that the probes left.
TEchoSeen Seen(TEchoPath path, int tries = 12) {
    TEchoSeen seen;
    seen.Path = path;
    seen.Tries = tries;
    seen.Gateway = path == TEchoPath::Gateway ? Dotted("10.6.0.254") : TIPv4Address();
    return seen;
}

TEST(EchoEvidenceTest, EachSightingAddsUpToOneFinding) {
    // The fields are type, code and sender. This error comes from the probed address itself, the
    // next one from the gateway that Seen fills in, which is why the reasons below name
    // 10.6.0.254.
    const TIcmpError portUnreachable{3, 3, Dotted("10.5.0.4")};
    const TIcmpError netUnreachable{3, 0, Dotted("10.6.0.254")};
    const struct {
        const char* Name;
        TEchoSeen Seen;
        TEchoFound Found;
        std::string Reason;
    } cases[] = {
        {"EchoReplyWinsOverEverythingElse",
         [&] {
             // Holds a reply and a router's error together. The reply decides, and no reason is
             // given.
             TEchoSeen seen = Seen(TEchoPath::Gateway);
             seen.Replied = true;
             seen.FromRouter = netUnreachable;
             return seen;
         }(),
         TEchoFound::EchoReply, ""},
        {"AnErrorFromTheAddressItselfIsSomeoneThere",
         [&] {
             TEchoSeen seen = Seen(TEchoPath::OnLink);
             seen.FromAddress = portUnreachable;
             return seen;
         }(),
         TEchoFound::ErrorFromAddress, ""},
        {"AnArpAnswerIsSomeoneThereThoughEchoIsDropped",
         [&] {
             // A host may drop pings, but on its own link it still has to answer ARP to be
             // reached, so that answer is enough.
             TEchoSeen seen = Seen(TEchoPath::OnLink);
             seen.ArpAnswered = true;
             return seen;
         }(),
         TEchoFound::ArpAnswer, ""},
        {"OnLinkFreeOnlyAfterEveryArpRequestWentUnanswered",
         [&] {
             // Tries and ARP requests are counted apart. Of 15 tries 12 led to an ARP request,
             // which meets the 12 wanted, so the silence counts as free.
             TEchoSeen seen = Seen(TEchoPath::OnLink, 15);
             seen.ArpRequests = 12;
             return seen;
         }(),
         TEchoFound::NoArpAnswer, ""},
        {"OnLinkKnownFromBeforeWithoutArpAskingAgainTellsNothing",
         [&] {
             // Has the same 12 requests as the row above. NeighbourKnown alone turns the finding
             // from free to not probed.
             TEchoSeen seen = Seen(TEchoPath::OnLink);
             seen.NeighbourKnown = true;
             seen.ArpRequests = 12;
             return seen;
         }(),
         TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: systém adresu zná z nedávna a ARP se jí znovu nezeptal, na "
         "ping nic neodpovídá; za minutu to půjde ověřit."},
        {"OnLinkWithTooFewArpRequestsIsNotProbed",
         [&] {
             // The 15 tries do not make up for the missing requests: 6 is below 12, and the reason
             // quotes both numbers.
             TEchoSeen seen = Seen(TEchoPath::OnLink, 15);
             seen.ArpRequests = 6;
             return seen;
         }(),
         TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: systém poslal jen 6 z 12 dotazů ARP, které ověření chce."},
        {"OnLinkWithoutArpAtAllIsNotProbed",
         [&] {
             // The ARP count is zero here too, but the reason names the missing ARP and not a
             // shortfall of 0 out of 12.
             TEchoSeen seen = Seen(TEchoPath::OnLink);
             seen.ArpUnavailable = true;
             return seen;
         }(),
         TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: systém neumí dotaz ARP, a bez něj nelze poznat, zda dotazy "
         "odešly."},
        {"RoutedSilenceIsFreeOnceTheGatewayAnswered",
         [&] {
             // Behind a gateway, ARP can speak only for the gateway. Its answer shows that the
             // probes could leave, and without it the next row is not probed.
             TEchoSeen seen = Seen(TEchoPath::Gateway);
             seen.GatewayAnswered = true;
             return seen;
         }(),
         TEchoFound::NoEchoReply, ""},
        {"AGatewayThatNeverAnsweredArpLetNothingOut", Seen(TEchoPath::Gateway),
         TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: žádný dotaz neodešel, brána 10.6.0.254 neodpovídá na ARP."},
        {"ARoutersErrorIsNoAnswerForTheAddress",
         [&] {
             // The router's error shows neither that someone is at the address nor that it is
             // free, so it gets a finding of its own even though the gateway answered.
             TEchoSeen seen = Seen(TEchoPath::Gateway);
             seen.GatewayAnswered = true;
             seen.FromRouter = netUnreachable;
             return seen;
         }(),
         TEchoFound::RouterError,
         "Odezvu adresy nelze zjistit: směrovač 10.6.0.254 odpověděl chybou ICMP (síť "
         "nedosažitelná)."},
        {"SilenceBehindARouterThatSentErrorsTellsNothing",
         [&] {
             // This address drew no error itself. The mark overrides GatewayAnswered, which alone
             // would make the silence free.
             TEchoSeen seen = Seen(TEchoPath::Gateway);
             seen.GatewayAnswered = true;
             seen.ErrorsBehindGateway = true;
             return seen;
         }(),
         TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: za bránou 10.6.0.254 odpověděl směrovač za jiné adresy "
         "chybou ICMP a další chyby mohl zadržet, ticho tu tedy nic neříká."},
        {"NothingTakenIsNotProbed",
         [&] {
             // With no try accepted, the 12 ARP requests count for nothing. The refusal's text
             // becomes the reason, between the usual opening words and a full stop.
             TEchoSeen seen = Seen(TEchoPath::OnLink, 0);
             seen.Refused = "do sítě adresy nevede žádná cesta";
             seen.ArpRequests = 12;
             return seen;
         }(),
         TEchoFound::NotProbed, "Odezvu adresy nelze zjistit: do sítě adresy nevede žádná cesta."},
        {"NothingTakenWithoutARefusalSaysSo", Seen(TEchoPath::Direct, 0), TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: systém nepřijal žádný dotaz k odeslání."},
        {"AStoppedRunIsNotProbed",
         [&] {
             // The same sighting without Stopped is the next row, where it counts as free. A run
             // cut short must not pass for silence.
             TEchoSeen seen = Seen(TEchoPath::Direct);
             seen.Stopped = true;
             return seen;
         }(),
         TEchoFound::NotProbed, std::string(EchoStoppedReason)},
        {"APointToPointLinkLetsEverythingOut", Seen(TEchoPath::Direct), TEchoFound::NoEchoReply,
         ""},
        {"AnUnknownRouteTellsNothingOfSilence", Seen(TEchoPath::Unknown), TEchoFound::NotProbed,
         "Odezvu adresy nelze zjistit: cestu k adrese nelze zjistit, a tak ani to, zda dotazy "
         "odešly."},
    };
    // The rows share one test, so each check prints the row's name and a failure does not stop the
    // later rows.
    for (const auto& testCase : cases) {
        const TEchoResult result = JudgeEchoSeen(testCase.Seen, 12);
        EXPECT_EQ(result.Found, testCase.Found) << testCase.Name;
        EXPECT_EQ(result.Reason, testCase.Reason) << testCase.Name;
        EXPECT_EQ(result.Tries, testCase.Seen.Tries) << testCase.Name;
    }
    // The error rides along where it is the evidence.
    TEchoSeen fromAddress = Seen(TEchoPath::OnLink);
    fromAddress.FromAddress = portUnreachable;
    EXPECT_EQ(JudgeEchoSeen(fromAddress, 12).Error, portUnreachable);
    // Without a count wanted (the probe after the change), one unanswered resolution is silence,
    // and so is a host known from before that does not answer.
    TEchoSeen fewArp = Seen(TEchoPath::OnLink);
    fewArp.ArpRequests = 2;
    // The same two requests would fall short if 12 were wanted.
    EXPECT_EQ(JudgeEchoSeen(fewArp, 0).Found, TEchoFound::NoArpAnswer);
    TEchoSeen known = Seen(TEchoPath::OnLink);
    known.NeighbourKnown = true;
    // The finding is a missing echo reply and not a missing ARP answer, since no ARP request was
    // seen for a host already known.
    EXPECT_EQ(JudgeEchoSeen(known, 0).Found, TEchoFound::NoEchoReply);
}

TEST(EchoEvidenceTest, SilenceBehindAGatewayWhoseRouterSentErrorsIsMarked) {
    // All four start as silence behind 10.6.0.254. The first then gets a router's error, the
    // second stays as it is, and the last two are moved to another gateway and onto the link.
    std::vector<TEchoSeen> seen(4, Seen(TEchoPath::Gateway));
    seen[0].FromRouter = TIcmpError{3, 13, Dotted("10.6.0.254")};
    seen[2].Gateway = Dotted("10.6.0.253");
    seen[3] = Seen(TEchoPath::OnLink);
    MarkSilenceBehindErrors(seen);
    // The sighting that holds the error is marked along with its silent neighbour.
    EXPECT_TRUE(seen[0].ErrorsBehindGateway);
    EXPECT_TRUE(seen[1].ErrorsBehindGateway);
    EXPECT_FALSE(seen[2].ErrorsBehindGateway) << "another gateway";
    EXPECT_FALSE(seen[3].ErrorsBehindGateway) << "on-link";
}

TEST(EchoEvidenceTest, IcmpErrorsInWords) {
    EXPECT_EQ(IcmpErrorText({3, 0, {}}), "síť nedosažitelná");
    EXPECT_EQ(IcmpErrorText({3, 1, {}}), "počítač nedosažitelný");
    EXPECT_EQ(IcmpErrorText({3, 3, {}}), "port nedosažitelný");
    EXPECT_EQ(IcmpErrorText({3, 10, {}}), "počítač zakázaný správcem");
    EXPECT_EQ(IcmpErrorText({3, 13, {}}), "komunikace zakázaná správcem");
    EXPECT_EQ(IcmpErrorText({11, 0, {}}), "vypršela doba života paketu");
    // Pairs without words of their own fall back to numbers, whether just the code is unlisted, as
    // here, or the type, as in the next line.
    EXPECT_EQ(IcmpErrorText({3, 15, {}}), "typ 3, kód 15");
    EXPECT_EQ(IcmpErrorText({5, 1, {}}), "typ 5, kód 1");
}

}  // namespace
}  // namespace krt40

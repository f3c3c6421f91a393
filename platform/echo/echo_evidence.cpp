// SPDX-License-Identifier: MIT
// The reading of what probing one address saw, one rule after another, strongest evidence first.
#include "platform/echo/echo_evidence.h"

#include <set>

namespace krt40 {
namespace {

// The reason is set inside a sentence, so callers give it without a full stop. The counts of tries
// and ARP requests are kept even though nothing was concluded.
TEchoResult NotProbed(const TEchoSeen& seen, const std::string& reason) {
    return {
        TEchoFound::NotProbed, seen.Tries, {}, "Odezvu adresy nelze zjistit: " + reason + ".", {},
        seen.ArpRequests};
}

}  // namespace

// Two passes, because the address that drew a router's error may stand after a silent one behind
// the same gateway.
void MarkSilenceBehindErrors(std::span<TEchoSeen> seen) {
    std::set<TIPv4Address> erring;
    for (const TEchoSeen& one : seen) {
        if (one.Path == TEchoPath::Gateway && one.FromRouter) {
            erring.insert(one.Gateway);
        }
    }
    for (TEchoSeen& one : seen) {
        // Set anew for each address, the erring one included; there it changes nothing, as its
        // router's error is judged before the path is looked at.
        one.ErrorsBehindGateway = one.Path == TEchoPath::Gateway && erring.contains(one.Gateway);
    }
}

// The first rule that fits decides, so an echo reply outweighs an error or a stop seen for the
// same address. Silence is weighed only after these, by the path the requests took.
TEchoResult JudgeEchoSeen(const TEchoSeen& seen, int arpTries) {
    TEchoResult found{TEchoFound::NoEchoReply, seen.Tries, {}, {}, {}, seen.ArpRequests};
    if (seen.Replied) {
        TEchoResult result = found;
        result.Found = TEchoFound::EchoReply;
        result.AnsweredAfter = seen.AnsweredAfter;
        return result;
    }
    if (seen.FromAddress) {
        TEchoResult result = found;
        result.Found = TEchoFound::ErrorFromAddress;
        result.Error = seen.FromAddress;
        return result;
    }
    if (seen.ArpAnswered) {
        TEchoResult result = found;
        result.Found = TEchoFound::ArpAnswer;
        return result;
    }
    // Judged after the answers, so that a stop does not lose one already seen, but before silence,
    // which a probe cut short cannot vouch for.
    if (seen.Stopped) {
        TEchoResult result = NotProbed(seen, "");
        result.Reason = EchoStoppedReason;
        return result;
    }
    if (seen.FromRouter) {
        // Built by NotProbed for its sentence alone; the finding is then replaced.
        TEchoResult result =
            NotProbed(seen, "směrovač " + FormatIPAddress(seen.FromRouter->From) +
                                " odpověděl chybou ICMP (" + IcmpErrorText(*seen.FromRouter) + ")");
        result.Found = TEchoFound::RouterError;
        result.Error = seen.FromRouter;
        return result;
    }
    if (seen.Tries == 0) {
        return NotProbed(
            seen, seen.Refused.empty() ? "systém nepřijal žádný dotaz k odeslání" : seen.Refused);
    }
    switch (seen.Path) {
        case TEchoPath::Local:
        case TEchoPath::Direct:
            return found;
        case TEchoPath::OnLink:
            // Known from before, the host got the requests without ARP asking again: silence
            // may be a host that drops echo, and until the system asks again it tells nothing.
            if (seen.NeighbourKnown) {
                // With no ARP tries asked for, the silence stands as a plain missing echo reply.
                return arpTries > 0 ? NotProbed(seen,
                                                "systém adresu zná z nedávna a ARP se jí znovu "
                                                "nezeptal, na ping nic neodpovídá; za minutu to "
                                                "půjde ověřit")
                                    : found;
            }
            if (seen.ArpUnavailable) {
                return NotProbed(seen,
                                 "systém neumí dotaz ARP, a bez něj nelze poznat, zda dotazy "
                                 "odešly");
            }
            // Too few requests prove no absence: with arpTries 3 and two sent, the address counts
            // as not probed.
            if (seen.ArpRequests < arpTries) {
                return NotProbed(seen, "systém poslal jen " + std::to_string(seen.ArpRequests) +
                                           " z " + std::to_string(arpTries) +
                                           " dotazů ARP, které ověření chce");
            }
            {
                TEchoResult result = found;
                result.Found = TEchoFound::NoArpAnswer;
                return result;
            }
        case TEchoPath::Gateway:
            // Must come before the plain case below, which would take this silence as a missing
            // echo reply.
            if (seen.GatewayAnswered && seen.ErrorsBehindGateway) {
                return NotProbed(seen, "za bránou " + FormatIPAddress(seen.Gateway) +
                                           " odpověděl směrovač za jiné adresy chybou ICMP a "
                                           "další chyby mohl zadržet, ticho tu tedy nic neříká");
            }
            if (seen.GatewayAnswered) {
                return found;
            }
            return NotProbed(seen, "žádný dotaz neodešel, brána " + FormatIPAddress(seen.Gateway) +
                                       " neodpovídá na ARP");
        case TEchoPath::Unknown:
            break;
    }
    return NotProbed(seen, "cestu k adrese nelze zjistit, a tak ani to, zda dotazy odešly");
}

std::vector<TEchoResult> JudgeProbe(std::vector<TEchoSeen> seen, int arpTries) {
    // Needs the whole batch, and must run before the first judgement, which reads the mark. The
    // vector is this function's own copy.
    MarkSilenceBehindErrors(seen);
    std::vector<TEchoResult> results;
    results.reserve(seen.size());
    for (const TEchoSeen& one : seen) {
        results.push_back(JudgeEchoSeen(one, arpTries));
    }
    return results;
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "tools/setip/new_address_check.h"

#include "tools/setip/setip_outcomes.h"

namespace krt40 {
namespace {

// A sentence begins with a capital; our sentences begin with an ASCII letter.
std::string Sentence(const std::string& place, std::string text) {
    // Only with an empty place does the text open the sentence: "nová IP adresa" becomes "Nová IP
    // adresa", but after "Řádek 3: " it keeps its small letter.
    if (place.empty() && !text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return place + text;
}

}  // namespace

// Probes all the new addresses in one run and sorts the answers into one entry of Lines and one of
// Reasons for each change, in the order of changes, so that an index means the same change in all
// three.
TBeforeChange CheckNewAddresses(std::span<const TAddressChange> changes, TEchoProbe& probe) {
    std::vector<std::uint32_t> addresses;
    addresses.reserve(changes.size());
    for (const TAddressChange& change : changes) {
        addresses.push_back(change.NewAddress);
    }
    const TEchoProbeRun run = probe.ProbeEchoes(addresses, BeforeChangeSchedule);
    TBeforeChange check;
    // With no method to probe by, the run's own reason stands for the whole check, and the
    // judgement does not look at the lines.
    check.Closed = run.Method == TEchoMethod::None;
    check.Reason = run.Reason;
    check.Lines.reserve(changes.size());
    check.Reasons.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A probe that gave fewer results than asked for has not probed the rest.
        const TEchoResult missing{TEchoAnswer::CannotProbe, 0, {}, run.Reason};
        const TEchoResult& result = i < run.Results.size() ? run.Results[i] : missing;
        switch (result.Answer) {
            case TEchoAnswer::Answered:
                // A change whose new address is the device's present one gets its answer from that
                // device, so the answer does not make the address taken.
                check.Lines.push_back(changes[i].NewAddress == changes[i].Device
                                          ? TNewAddressBefore::TheDevice
                                          : TNewAddressBefore::Taken);
                break;
            case TEchoAnswer::NotAnswered:
                check.Lines.push_back(TNewAddressBefore::Free);
                break;
            case TEchoAnswer::CannotProbe:
                check.Lines.push_back(TNewAddressBefore::Unknown);
                break;
        }
        // An empty reason is stored for a probed address too, which keeps Reasons in step with
        // Lines.
        check.Reasons.push_back(result.Answer == TEchoAnswer::CannotProbe ? result.Reason
                                                                          : std::string());
    }
    return check;
}

// Turns the check into messages and one decision without printing or probing. goOnUnchecked
// excuses only what could not be checked, not an address found taken.
TBeforeJudgement JudgeBeforeChange(const TBeforeChange& check,
                                   std::span<const TAddressChange> changes,
                                   std::span<const std::string> places, bool goOnUnchecked) {
    TBeforeJudgement judgement;
    // A closed check is told once, not once for each change, and decided here.
    if (check.Closed) {
        judgement.Told.push_back(check.Reason);
        judgement.Told.emplace_back(goOnUnchecked
                                        ? "Nové IP adresy se neověří (--check-optional)."
                                        : "Bez ověření nových IP adres pokračuje jen volba "
                                          "--check-optional.");
        judgement.Decision = goOnUnchecked ? TBeforeDecision::GoOn : TBeforeDecision::CannotCheck;
        return judgement;
    }
    bool taken = false;
    bool unknown = false;
    for (std::size_t i = 0; i < changes.size() && i < check.Lines.size(); ++i) {
        const std::string address = FormatIPAddress(changes[i].NewAddress);
        // Past the end of places the name is empty; the reference keeps the chosen string alive
        // through this pass.
        const std::string& place = i < places.size() ? places[i] : std::string();
        if (check.Lines[i] == TNewAddressBefore::Taken) {
            taken = true;
            judgement.Told.push_back(Sentence(
                place, "nová IP adresa " + address + " je obsazená: něco na ní odpovídá na ping."));
        } else if (check.Lines[i] == TNewAddressBefore::Unknown) {
            unknown = true;
            judgement.Told.push_back(
                Sentence(place, "nelze ověřit, že je nová IP adresa " + address + " volná. " +
                                    (i < check.Reasons.size() ? check.Reasons[i] : std::string())));
        }
    }
    // Taken outranks unknown: with one address of each kind the decision is Taken, even under
    // goOnUnchecked. Unknown alone under goOnUnchecked is still told, but leaves the decision as
    // it began.
    if (taken) {
        judgement.Decision = TBeforeDecision::Taken;
    } else if (unknown && !goOnUnchecked) {
        judgement.Told.emplace_back("Bez ověření pokračuje jen volba --check-optional.");
        judgement.Decision = TBeforeDecision::CannotCheck;
    }
    return judgement;
}

// Probes, judges and tells the findings on err; nothing returned means the change may go on,
// otherwise the value is the exit code and ending closes the messages.
std::optional<int> CheckBeforeChange(std::span<const TAddressChange> changes,
                                     std::span<const std::string> places, bool goOnUnchecked,
                                     TEchoProbe& probe, std::ostream& err, std::string_view ending,
                                     std::vector<TNewAddressBefore>& before) {
    const TBeforeChange check = CheckNewAddresses(changes, probe);
    // Handed over ahead of the decision, so the caller has the states even when refused;
    // MostLikelyChanged needs them after the change.
    before = check.Lines;
    const TBeforeJudgement judgement = JudgeBeforeChange(check, changes, places, goOnUnchecked);
    for (const std::string& told : judgement.Told) {
        err << told << '\n';
    }
    if (judgement.Decision == TBeforeDecision::GoOn) {
        return std::nullopt;
    }
    err << ending << '\n';
    return judgement.Decision == TBeforeDecision::Taken ? ExitUsageOrAddress : ExitSocketsLayer;
}

// Probes the addresses after the change and returns one verdict for each, in the order given.
// Every verdict starts as CannotProbe, so one the run gave no result for keeps that value.
std::vector<TAtNewAddress> ProbeNewAddresses(std::span<const TIPv4Address> addresses,
                                             TEchoProbe& probe) {
    std::vector<TAtNewAddress> verdicts(addresses.size(), TAtNewAddress::CannotProbe);
    if (addresses.empty()) {
        return verdicts;
    }
    const TEchoProbeRun run = probe.ProbeEchoes(addresses, AfterChangeSchedule);
    for (std::size_t i = 0; i < verdicts.size() && i < run.Results.size(); ++i) {
        switch (run.Results[i].Answer) {
            case TEchoAnswer::Answered:
                verdicts[i] = TAtNewAddress::Answers;
                break;
            case TEchoAnswer::NotAnswered:
                verdicts[i] = TAtNewAddress::Silent;
                break;
            case TEchoAnswer::CannotProbe:
                break;
        }
    }
    return verdicts;
}

// Infers a change from an address that was free before and answers now, though no acknowledgement
// came. With sent 3, Free and then Answers it holds; with Unknown or TheDevice before, the answer
// proves nothing new, and with sent 0 no request could have caused it.
bool MostLikelyChanged(bool acknowledged, int sent, TNewAddressBefore before, TAtNewAddress after) {
    return !acknowledged && sent > 0 && before == TNewAddressBefore::Free &&
           after == TAtNewAddress::Answers;
}

}  // namespace krt40

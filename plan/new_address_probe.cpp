// SPDX-License-Identifier: MIT
// The probe of the new addresses run where it means something, and its findings read by the
// table of findings.
#include "plan/new_address_probe.h"

#include <algorithm>

#include "plan/fault_list.h"
#include "plan/setip_outcomes.h"
#include "plan/table_check.h"
#include "protocol/address_range.h"
#include "text/filled_text.h"

namespace krt40 {
namespace {

// Each verdict has its one row, told by a word no other verdict has, so that the column at_new
// reads back as it was written; its sentences name only the new address.
static_assert(OneRowEach(AtNewTable, TAtNewAddress::CannotProbe,
                         [](const TAtNewRow& row) { return row.Verdict; }));
static_assert(NoTwoAlike(AtNewTable, [](const TAtNewRow& row) { return row.Word; }));
static_assert(std::all_of(AtNewTable.begin(), AtNewTable.end(), [](const TAtNewRow& row) {
    return GapsAmong(row.Acknowledged, {"address"}) && GapsAmong(row.NotAcknowledged, {"address"});
}));

// A sentence begins with a capital; our sentences begin with an ASCII letter.
std::string Sentence(const std::string& place, std::string text) {
    if (place.empty() && !text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return place + text;
}

constexpr std::string_view MsgSubnetsUnknown =
    "Podsítě tohoto počítače nelze zjistit, a tak ani to, zda adresa není broadcastem některé "
    "z nich; ping se na ni neposílá.";

// Why an address is not pinged: a broadcast or a group is answered from other hosts' own
// addresses, so that its silence would read as free, and no device holds 0.0.0.0/8 or
// 240.0.0.0/4. Nothing when it may be.
std::optional<std::string> NotProbedReason(
    TIPv4Address address, const std::optional<std::vector<TLocalNetwork>>& networks) {
    if (!networks) {
        return std::string(MsgSubnetsUnknown);
    }
    if (const std::optional<TRangeFault> fault = FindRangeFault(address, *networks)) {
        return "Ping se na ni neposílá: je " + RangeFaultText(*fault) + ".";
    }
    return std::nullopt;
}

// The probe's results for every address, in order: those it may not be asked about are
// CannotProbe with their reason, and it is not run at all when none is left (Asked false).
struct TMeaningfulRun {
    TEchoProbeRun Run;
    bool Asked = false;
};

TMeaningfulRun ProbeWhereMeaningful(std::span<const TIPv4Address> addresses,
                                    const std::optional<std::vector<TLocalNetwork>>& networks,
                                    const TEchoSchedule& schedule, TEchoProbe& probe) {
    TMeaningfulRun meaningful;
    TEchoProbeRun& run = meaningful.Run;
    std::vector<TIPv4Address> asked;
    std::vector<std::size_t> places;
    run.Results.resize(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (std::optional<std::string> reason = NotProbedReason(addresses[i], networks)) {
            run.Results[i] = {TEchoFound::NotProbed, 0, {}, std::move(*reason), {}, 0};
        } else {
            asked.push_back(addresses[i]);
            places.push_back(i);
        }
    }
    if (asked.empty()) {
        return meaningful;
    }
    meaningful.Asked = true;
    TEchoProbeRun probed = probe.ProbeEchoes(asked, schedule);
    run.Method = probed.Method;
    run.Reason = probed.Reason;
    for (std::size_t k = 0; k < places.size(); ++k) {
        // A probe that gave fewer results than asked for has not probed the rest.
        run.Results[places[k]] =
            k < probed.Results.size()
                ? std::move(probed.Results[k])
                : TEchoResult{TEchoFound::NotProbed, 0, {}, probed.Reason, {}, 0};
    }
    return meaningful;
}

// Why a taken address is taken, as a sentence's end.
std::string TakenBecause(const TEchoResult& result) {
    const std::string because(RowOf(result.Found).TakenBecause);
    return result.Error ? because + " (" + IcmpErrorText(*result.Error) + ")." : because + ".";
}

}  // namespace

const TFindingRow& RowOf(TEchoFound found) {
    return *std::find_if(FindingTable.begin(), FindingTable.end(),
                         [found](const TFindingRow& row) { return row.Found == found; });
}

const TAtNewRow& AtNewRowOf(TAtNewAddress verdict) {
    return *std::find_if(AtNewTable.begin(), AtNewTable.end(),
                         [verdict](const TAtNewRow& row) { return row.Verdict == verdict; });
}

std::optional<TAtNewAddress> AtNewOfWord(std::string_view word) {
    const auto row = std::find_if(AtNewTable.begin(), AtNewTable.end(),
                                  [word](const TAtNewRow& each) { return each.Word == word; });
    return row == AtNewTable.end() ? std::nullopt : std::optional(row->Verdict);
}

TBeforeChange ProbeBeforeChange(std::span<const TAddressChange> changes,
                                const std::optional<std::vector<TLocalNetwork>>& networks,
                                TEchoProbe& probe) {
    std::vector<TIPv4Address> addresses;
    addresses.reserve(changes.size());
    for (const TAddressChange& change : changes) {
        addresses.push_back(change.NewAddress);
    }
    const TMeaningfulRun probed =
        ProbeWhereMeaningful(addresses, networks, BeforeChangeSchedule, probe);
    const TEchoProbeRun& run = probed.Run;
    TBeforeChange check;
    check.Closed = probed.Asked && run.Method == TEchoMethod::None;
    check.Reason = run.Reason;
    check.Lines.reserve(changes.size());
    check.Reasons.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const TEchoResult& result = run.Results[i];
        TNewAddressBefore before = RowOf(result.Found).Before;
        if (before == TNewAddressBefore::Taken && changes[i].NewAddress == changes[i].Device) {
            before = TNewAddressBefore::TheDevice;
        }
        check.Lines.push_back(before);
        check.Reasons.push_back(before == TNewAddressBefore::Taken     ? TakenBecause(result)
                                : before == TNewAddressBefore::Unknown ? result.Reason
                                                                       : std::string());
    }
    return check;
}

TBeforeJudgement JudgeBeforeChange(const TBeforeChange& check,
                                   std::span<const TAddressChange> changes,
                                   std::span<const std::string> places, bool goOnUnchecked) {
    TBeforeJudgement judgement;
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
    // A plan whose every new address is taken is told in as few lines as its faults are.
    TFaultList told;
    for (std::size_t i = 0; i < changes.size() && i < check.Lines.size(); ++i) {
        const std::string address = FormatIPAddress(changes[i].NewAddress);
        const std::string& place = i < places.size() ? places[i] : std::string();
        if (check.Lines[i] == TNewAddressBefore::Taken) {
            taken = true;
            told.AddTold(i, Sentence(place, "nová IP adresa " + address + " je obsazená: " +
                                                (i < check.Reasons.size() ? check.Reasons[i]
                                                                          : std::string())));
        } else if (check.Lines[i] == TNewAddressBefore::Unknown) {
            unknown = true;
            told.AddTold(
                i,
                Sentence(place, "nelze ověřit, že je nová IP adresa " + address + " volná. " +
                                    (i < check.Reasons.size() ? check.Reasons[i] : std::string())));
        }
    }
    judgement.Told = told.Lines();
    if (taken) {
        judgement.Decision = TBeforeDecision::Taken;
    } else if (unknown && !goOnUnchecked) {
        judgement.Told.emplace_back("Bez ověření pokračuje jen volba --check-optional.");
        judgement.Decision = TBeforeDecision::CannotCheck;
    }
    return judgement;
}

std::optional<int> CheckBeforeChange(std::span<const TAddressChange> changes,
                                     std::span<const std::string> places,
                                     const std::optional<std::vector<TLocalNetwork>>& networks,
                                     bool goOnUnchecked, TEchoProbe& probe, std::ostream& err,
                                     std::string_view ending,
                                     std::vector<TNewAddressBefore>& before) {
    const TBeforeChange check = ProbeBeforeChange(changes, networks, probe);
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

std::vector<TAtNewAddress> ProbeAfterChange(
    std::span<const TIPv4Address> addresses, TEchoProbe& probe,
    const std::optional<std::vector<TLocalNetwork>>& networks) {
    std::vector<TAtNewAddress> verdicts(addresses.size(), TAtNewAddress::CannotProbe);
    const TEchoProbeRun run =
        ProbeWhereMeaningful(addresses, networks, AfterChangeSchedule, probe).Run;
    for (std::size_t i = 0; i < verdicts.size() && i < run.Results.size(); ++i) {
        verdicts[i] = RowOf(run.Results[i].Found).After;
    }
    return verdicts;
}

bool MostLikelyChanged(bool acknowledged, int sent, TNewAddressBefore before, TAtNewAddress after) {
    return !acknowledged && sent > 0 && before == TNewAddressBefore::Free &&
           after == TAtNewAddress::Answers;
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
// --check: the new addresses probed before anything is sent and after the exchanges, and what
// each finding makes of them.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/echo/echo_probe.h"
#include "platform/sockets/sockets.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// Before anything is sent, to every new address at once: twelve echo requests in two seconds,
// and for an address on a link of ours twelve ARP requests, which the system makes a second
// apart (about 12 s), within 20 s. A request and its answer each lost with a chance of 0.3 pass
// with 0.7 × 0.7 = 0.49, so a host that is there goes unseen by all twelve with
// 0.51^12 ≈ 1 in 3,200: at 30 % loss each way, fewer than one check in a thousand misses it.
inline constexpr TEchoSchedule BeforeChangeSchedule{.Tries = 12,
                                                    .Timeout = std::chrono::milliseconds(2000),
                                                    .ArpTries = 12,
                                                    .ArpTimeout = std::chrono::seconds(20)};
// After the exchanges: a device that has just moved may need a moment before it answers, so up
// to ten in five seconds, done at the first answer.
inline constexpr TEchoSchedule AfterChangeSchedule{10, std::chrono::milliseconds(5000)};

// One device to be moved: where it is and where it goes.
struct TAddressChange {
    TIPv4Address Device;
    TIPv4Address NewAddress;
};

// What was at a new address before anything was sent. Taken only when something answered and
// the new address is not the device's own; an address that could not be probed is Unknown,
// never free.
enum class TNewAddressBefore { Free, Taken, TheDevice, Unknown };

// What answered at a new address after the exchange. NotProbed where nothing was sent, so that
// the device cannot have moved.
enum class TAtNewAddress { NotProbed, Answers, Silent, CannotProbe };

// How each verdict after the exchange is told: the word of the reports' column at_new (empty, as
// the column is, where nothing was probed), the result table's cell, and the single device's
// sentence after an acknowledgement and without one, {address} standing for the new address.
struct TAtNewRow {
    TAtNewAddress Verdict;
    std::string_view Word;
    std::string_view Cell;
    std::string_view Acknowledged;
    std::string_view NotAcknowledged;
};

inline constexpr std::string_view MsgAtNewUnknown =
    "Odezvu nové IP adresy {address} nelze zjistit.";

inline constexpr std::array AtNewTable{
    TAtNewRow{TAtNewAddress::NotProbed, "", "", MsgAtNewUnknown, MsgAtNewUnknown},
    TAtNewRow{TAtNewAddress::Answers, "answers", "odpovídá",
              "Zařízení odpovídá na nové IP adrese {address}.",
              "Na nové IP adrese {address} něco odpovídá, před změnou ale nebyla ověřena jako "
              "volná; o změně to nic neříká."},
    TAtNewRow{TAtNewAddress::Silent, "silent", "neodpovídá",
              "Na nové IP adrese {address} zatím nic neodpovídá na ping; zařízení změnu "
              "potvrdilo a ne každé na ping odpovídá.",
              "Ani na nové IP adrese {address} nic neodpovídá."},
    TAtNewRow{TAtNewAddress::CannotProbe, "cannot-probe", "nelze zjistit", MsgAtNewUnknown,
              MsgAtNewUnknown},
};

const TAtNewRow& AtNewRowOf(TAtNewAddress verdict);

// The verdict whose word this is, as the column at_new reads back; nothing for another word.
std::optional<TAtNewAddress> AtNewOfWord(std::string_view word);

// What each finding of the probe makes of a new address, before the change and after it, and
// for a taken one why, after "nová IP adresa … je obsazená: " (an ICMP error adds its words).
struct TFindingRow {
    TEchoFound Found;
    TNewAddressBefore Before;
    TAtNewAddress After;
    std::string_view TakenBecause;
};

inline constexpr std::array FindingTable{
    TFindingRow{TEchoFound::EchoReply, TNewAddressBefore::Taken, TAtNewAddress::Answers,
                "něco na ní odpovídá na ping"},
    TFindingRow{TEchoFound::ErrorFromAddress, TNewAddressBefore::Taken, TAtNewAddress::Answers,
                "na ping z ní přišla chybová zpráva ICMP"},
    TFindingRow{TEchoFound::ArpAnswer, TNewAddressBefore::Taken, TAtNewAddress::Answers,
                "na ping neodpovídá, na dotaz ARP ale ano"},
    TFindingRow{TEchoFound::NoEchoReply, TNewAddressBefore::Free, TAtNewAddress::Silent, ""},
    TFindingRow{TEchoFound::NoArpAnswer, TNewAddressBefore::Free, TAtNewAddress::Silent, ""},
    TFindingRow{TEchoFound::NotProbed, TNewAddressBefore::Unknown, TAtNewAddress::CannotProbe, ""},
    TFindingRow{TEchoFound::RouterError, TNewAddressBefore::Unknown, TAtNewAddress::CannotProbe,
                ""},
};

const TFindingRow& RowOf(TEchoFound found);

struct TBeforeChange {
    // No method was open to the process; Reason says why and what to do, once for all.
    bool Closed = false;
    std::string Reason;
    // One a change, in the order given; Reasons[i] says why Lines[i] is Taken or Unknown.
    std::vector<TNewAddressBefore> Lines;
    std::vector<std::string> Reasons;
};

// Probes every new address side by side with BeforeChangeSchedule. An address no single host
// answers for (a broadcast, a group, 0.0.0.0/8, 240.0.0.0/4, a subnet of networks) is never
// handed to the probe: it is Unknown, with why; so is every address when networks are unknown.
TBeforeChange ProbeBeforeChange(std::span<const TAddressChange> changes,
                                const std::optional<std::vector<TLocalNetwork>>& networks,
                                TEchoProbe& probe);

// What the check before the change means for the run, and what is told of it, one Czech line
// each: every taken address, every address that could not be probed, the reason once where no
// method is open. Taken stops the run; so does an address not probed, unless the run was asked
// to go on unchecked.
enum class TBeforeDecision { GoOn, Taken, CannotCheck };

struct TBeforeJudgement {
    TBeforeDecision Decision = TBeforeDecision::GoOn;
    std::vector<std::string> Told;
};

// Each change is named by its place (e.g. "Řádek 3: "), empty for the single device; the first
// MaxPlanFaultsListed lines are told, then a count of the rest.
TBeforeJudgement JudgeBeforeChange(const TBeforeChange& check,
                                   std::span<const TAddressChange> changes,
                                   std::span<const std::string> places, bool goOnUnchecked);

// The whole check before the change: probes, judges, tells err what was found, and for a
// refusal the ending after it. Gives the refusal's exit code (2 for a taken address, 4 where the
// check could not be made), nothing when the run may go on; before gets each change's state.
std::optional<int> CheckBeforeChange(std::span<const TAddressChange> changes,
                                     std::span<const std::string> places,
                                     const std::optional<std::vector<TLocalNetwork>>& networks,
                                     bool goOnUnchecked, TEchoProbe& probe, std::ostream& err,
                                     std::string_view ending,
                                     std::vector<TNewAddressBefore>& before);

// Probes the addresses side by side with AfterChangeSchedule; one verdict each, in order. The
// addresses ProbeBeforeChange does not probe are CannotProbe here too. A plan gives no networks:
// its reader has refused such new addresses already.
std::vector<TAtNewAddress> ProbeAfterChange(
    std::span<const TIPv4Address> addresses, TEchoProbe& probe,
    const std::optional<std::vector<TLocalNetwork>>& networks = std::vector<TLocalNetwork>{});

// A change that was not acknowledged, although its requests went out, whose new address was
// free before and answers now: the device has most likely taken it and only its
// acknowledgement was lost. Where the address was not known to be free, an answer there tells
// nothing of the device.
bool MostLikelyChanged(bool acknowledged, int sent, TNewAddressBefore before, TAtNewAddress after);

}  // namespace krt40

// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/echo/echo_probe.h"
#include "platform/sockets/sockets.h"
#include "protocol/ipaddress.h"

namespace krt40 {

// Before anything is sent: three echo requests in about a second to every new address at once.
inline constexpr TEchoSchedule BeforeChangeSchedule{3, std::chrono::milliseconds(1000)};
// After the exchanges: a device that has just moved may need a moment before it answers, so up
// to ten in five seconds, done at the first answer.
inline constexpr TEchoSchedule AfterChangeSchedule{10, std::chrono::milliseconds(5000)};

// One device to be moved: where it is and where it goes.
struct TAddressChange {
    TIPv4Address Device = 0;
    TIPv4Address NewAddress = 0;
};

// What was at a new address before anything was sent. Taken only when something answered and
// the new address is not the device's own; an address that could not be probed is Unknown,
// never free.
enum class TNewAddressBefore { Free, Taken, TheDevice, Unknown };

struct TBeforeChange {
    // No method was open to the process; Reason says why and what to do, once for all.
    bool Closed = false;
    std::string Reason;
    // One a change, in the order given; Reasons[i] says why Lines[i] is Unknown.
    std::vector<TNewAddressBefore> Lines;
    std::vector<std::string> Reasons;
};

// Probes every new address side by side with BeforeChangeSchedule. An address no single host
// answers for (a broadcast, a group, 0.0.0.0/8, 240.0.0.0/4, a subnet of networks) is never
// handed to the probe: it is Unknown, with why; so is every address when networks are unknown.
TBeforeChange CheckNewAddresses(std::span<const TAddressChange> changes,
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

// What answered at a new address after the exchange. NotProbed where nothing was sent, so that
// the device cannot have moved.
enum class TAtNewAddress { NotProbed, Answers, Silent, CannotProbe };

// Probes the addresses side by side with AfterChangeSchedule; one verdict each, in order. The
// addresses CheckNewAddresses does not probe are CannotProbe here too. A plan gives no networks:
// its reader has refused such new addresses already.
std::vector<TAtNewAddress> ProbeNewAddresses(
    std::span<const TIPv4Address> addresses, TEchoProbe& probe,
    const std::optional<std::vector<TLocalNetwork>>& networks = std::vector<TLocalNetwork>{});

// A change that was not acknowledged, although its requests went out, whose new address was
// free before and answers now: the device has most likely taken it and only its
// acknowledgement was lost. Where the address was not known to be free, an answer there tells
// nothing of the device.
bool MostLikelyChanged(bool acknowledged, int sent, TNewAddressBefore before, TAtNewAddress after);

}  // namespace krt40

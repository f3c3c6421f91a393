// SPDX-License-Identifier: MIT
// One exchange with a device as a machine without I/O: it says what to do next and is told
// what happened; its drivers own the socket, the clock and the thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/eabort.h"
#include "protocol/ipv4_address.h"
#include "protocol/set_address_request.h"

namespace krt40 {

enum class TExchangeStep {
    // Send Datagram, once; then tell Sent what the send reported.
    Send,
    // Let Wait pass; then tell Waited.
    Wait,
    // Read at most one datagram, leaving any others queued; then tell Received or
    // ReceivedNothing.
    Read,
    // Nothing more to do; End says how it ended.
    Finished,
};

enum class TExchangeEnd {
    Acknowledged,
    // A send reported other than the whole request; no further attempt is made.
    SendFailed,
    // No acknowledgement within SendAttempts sends of PollsPerAttempt polls each.
    Silent,
};

struct TExchangeAction {
    TExchangeStep Step = TExchangeStep::Send;
    // With Send: the request, the same bytes on every attempt.
    std::span<const std::uint8_t> Datagram;
    // With Send: which of the SendAttempts sends this is, from 1.
    int Attempt = 0;
    // With Wait: how long before the poll.
    std::chrono::milliseconds Wait{0};
};

// Whose acknowledgement ends the exchange: anyone's, or only one from the device's own
// addresses, the one it had and the one it is taking; any port.
struct TOwnAddresses {
    TIPv4Address Device;
    TIPv4Address New;

    bool Holds(TIPv4Address address) const { return address == Device || address == New; }
};

// The exchange: SendAttempts sends, each followed by PollsPerAttempt polls, each poll after a
// wait of PollInterval. The limit is a count of polls, so a driver that waits longer only makes
// the exchange longer. Given the device's own addresses, an acknowledgement from elsewhere
// counts as any other datagram that is none, and its sender is kept. The request must outlive
// the machine.
class TExchange {
public:
    explicit TExchange(const TSetAddressRequest& request,
                       std::optional<TOwnAddresses> only = std::nullopt);

    TExchangeAction Next() const;

    // What the send reported: the bytes sent, or -1 for a sockets error.
    void Sent(std::ptrdiff_t reported);
    void Waited();
    // One datagram the poll read, whole, and the address it came from; a datagram too long for
    // ReplyBufferSize is never one, since the sockets layer refuses it as a receive error.
    void Received(std::span<const std::uint8_t> datagram, TIPv4Address sender);
    // The poll read nothing: none was waiting, or the receive failed.
    void ReceivedNothing();

    // Once finished.
    TExchangeEnd End() const { return Ended; }
    // The step that failed and the text to show, once finished other than acknowledged.
    std::optional<TFailureStep> Failure() const;
    std::string FailureMessage() const;

    // The send last begun, from 1; the one answered when acknowledged.
    int Attempt() const { return CurrentAttempt; }
    // The sends that reported the whole request.
    int RequestsSent() const { return WholeSends; }
    // Where acknowledgements that did not count came from, each address once, in the order
    // they first came; empty unless only the device's own count.
    const std::vector<TIPv4Address>& AnsweredElsewhere() const { return Elsewhere; }

private:
    enum class TState { Sending, Waiting, Reading, Finished };

    // After a poll that brought no acknowledgement: the next poll, the next send, or the end.
    void PollUnanswered();
    void Finish(TExchangeEnd end);

    const TSetAddressRequest& Request;
    // The value a reply's first four bytes must have, taken from the request being sent.
    std::uint32_t Expected;
    std::optional<TOwnAddresses> Only;
    std::vector<TIPv4Address> Elsewhere;
    TState State = TState::Sending;
    TExchangeEnd Ended = TExchangeEnd::Silent;
    int CurrentAttempt = 1;
    int CurrentPoll = 0;
    int WholeSends = 0;
    std::ptrdiff_t SendReported = 0;
};

}  // namespace krt40

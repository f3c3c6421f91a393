// SPDX-License-Identifier: MIT
// The exchange's states and what moves it from one to the next.
#include "protocol/exchange_machine.h"

#include <algorithm>

#include "protocol/messages.h"
#include "protocol/wire_format.h"

namespace krt40 {

// Steps one exchange through sending, waiting and reading until it finishes, with no I/O of its
// own. A driver asks Next for the action, carries it out and reports back through Sent, Waited,
// Received or ReceivedNothing. Next changes nothing, so asking twice gives the same action, and a
// report that does not fit the current state is dropped. Unanswered polls lead to another poll,
// another send or the end; a send that falls short ends the exchange at once.
TExchange::TExchange(const TSetAddressRequest& request, std::optional<TOwnAddresses> only)
    : Request(request),
      Expected(ReadLittleEndian32(std::span(request).subspan<AckTagOffset, 4>())),
      Only(only) {}

TExchangeAction TExchange::Next() const {
    TExchangeAction action;
    switch (State) {
        case TState::Sending:
            action.Step = TExchangeStep::Send;
            action.Datagram = Request;
            action.Attempt = CurrentAttempt;
            break;
        case TState::Waiting:
            action.Step = TExchangeStep::Wait;
            action.Wait = PollInterval;
            break;
        case TState::Reading:
            action.Step = TExchangeStep::Read;
            break;
        case TState::Finished:
            action.Step = TExchangeStep::Finished;
            break;
    }
    return action;
}

void TExchange::Sent(std::ptrdiff_t reported) {
    if (State != TState::Sending) {
        return;
    }
    SendReported = reported;
    if (reported != static_cast<std::ptrdiff_t>(RequestSize)) {
        Finish(TExchangeEnd::SendFailed);
        return;
    }
    ++WholeSends;
    // Without this reset the second attempt would start at 20 and get a single poll.
    CurrentPoll = 0;
    State = TState::Waiting;
}

void TExchange::Waited() {
    if (State == TState::Waiting) {
        State = TState::Reading;
    }
}

// The size is tested before the value because first<4>() needs at least four bytes.
void TExchange::Received(std::span<const std::uint8_t> datagram, TIPv4Address sender) {
    if (State != TState::Reading) {
        return;
    }
    // Nothing after the first four bytes is looked at, nor the sender's port.
    const bool acknowledgement = datagram.size() >= 4 && datagram.size() <= ReplyBufferSize &&
                                 ReadLittleEndian32(datagram.first<4>()) == Expected;
    if (acknowledgement && (!Only || Only->Holds(sender))) {
        Finish(TExchangeEnd::Acknowledged);
        return;
    }
    // An acknowledgement gets here only when Only is set and does not hold its sender; the poll
    // still counts as unanswered.
    if (acknowledgement &&
        std::find(Elsewhere.begin(), Elsewhere.end(), sender) == Elsewhere.end()) {
        Elsewhere.push_back(sender);
    }
    PollUnanswered();
}

void TExchange::ReceivedNothing() {
    if (State == TState::Reading) {
        PollUnanswered();
    }
}

void TExchange::PollUnanswered() {
    // The 20th miss of attempts 1 and 2 leads to a new send; that of attempt 3, the 60th poll in
    // all, ends the exchange as Silent.
    if (++CurrentPoll < PollsPerAttempt) {
        State = TState::Waiting;
    } else if (CurrentAttempt < SendAttempts) {
        ++CurrentAttempt;
        State = TState::Sending;
    } else {
        Finish(TExchangeEnd::Silent);
    }
}

void TExchange::Finish(TExchangeEnd end) {
    Ended = end;
    State = TState::Finished;
}

std::optional<TFailureStep> TExchange::Failure() const {
    if (State != TState::Finished || Ended == TExchangeEnd::Acknowledged) {
        return std::nullopt;
    }
    return Ended == TExchangeEnd::SendFailed ? TFailureStep::Send : TFailureStep::NoReply;
}

std::string TExchange::FailureMessage() const {
    // Before the end, or once acknowledged, Failure is empty and Other stands in, which gives an
    // empty text.
    switch (Failure().value_or(TFailureStep::Other)) {
        case TFailureStep::Send:
            return std::string(MsgSendPrefix) + std::to_string(SendReported);
        case TFailureStep::NoReply:
            return std::string(MsgNoReply);
        default:
            return {};
    }
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
// krt40-setip's exit codes and how each outcome of a run maps onto them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "protocol/eabort.h"

namespace krt40 {

// Exit codes, for scripts.
enum TSetIpExit : int {
    ExitAcknowledged = 0,
    ExitNoAcknowledgement = 1,
    ExitUsageOrAddress = 2,
    ExitRefused = 3,
    ExitSocketsLayer = 4,
    // The result could not be written: standard output or the report. Before any other code,
    // since a script would otherwise trust a record that is not there.
    ExitOutputFailed = 5,
    // With --check: no acknowledgement, yet the new address, free before, answers now. A plan
    // gives it only where every other line was acknowledged.
    ExitProbablyChanged = 6,
};

// ProbablyChanged is given only by the check after the exchanges, never by a step: not
// acknowledged, yet the device most likely took its new address.
enum class TLineOutcome {
    Acknowledged,
    NoReply,
    SendFailed,
    SocketsFailed,
    Failed,
    NotAttempted,
    ProbablyChanged,
};

// How one run of the set-address command ends, in each mode.
struct TOutcomeRow {
    // The step that failed; none for an acknowledged run, and for a plan's line never started.
    std::optional<TFailureStep> Step;
    // None where only a plan's line ends so.
    std::optional<int> SingleDeviceExit;
    TLineOutcome Line;
    // The line's result in the CSV and JSON reports.
    std::string_view Word;
    // What the line makes of the plan's exit code: the plan gives the highest of its lines', so
    // that a sockets layer failing anywhere outranks a device that did not answer.
    int PlanExit;
};

// The single device's exit codes 2 and 3 say that nothing was sent: its own DEVICE could not be
// used, or the user said no. In a plan the same codes say that the plan was refused before
// anything was sent; a line cannot be refused alone (the question is asked once for the plan),
// and every DEVICE was converted and checked before the first send, so a line that still fails
// at its device address does so while other lines may already have changed their devices. Such
// a line is told as not acknowledged, and exit 2 keeps its promise that nothing was sent.
inline constexpr std::array OutcomeTable{
    TOutcomeRow{std::nullopt, ExitAcknowledged, TLineOutcome::Acknowledged, "acknowledged",
                ExitAcknowledged},
    TOutcomeRow{TFailureStep::SocketsStartup, ExitSocketsLayer, TLineOutcome::SocketsFailed,
                "sockets-failed", ExitSocketsLayer},
    TOutcomeRow{TFailureStep::SocketCreate, ExitSocketsLayer, TLineOutcome::SocketsFailed,
                "sockets-failed", ExitSocketsLayer},
    TOutcomeRow{TFailureStep::Broadcast, ExitSocketsLayer, TLineOutcome::SocketsFailed,
                "sockets-failed", ExitSocketsLayer},
    TOutcomeRow{TFailureStep::Bind, ExitSocketsLayer, TLineOutcome::SocketsFailed, "sockets-failed",
                ExitSocketsLayer},
    TOutcomeRow{TFailureStep::DeviceAddress, ExitUsageOrAddress, TLineOutcome::Failed, "failed",
                ExitNoAcknowledgement},
    TOutcomeRow{TFailureStep::Refused, ExitRefused, TLineOutcome::Failed, "failed",
                ExitNoAcknowledgement},
    TOutcomeRow{TFailureStep::Send, ExitNoAcknowledgement, TLineOutcome::SendFailed, "send-failed",
                ExitNoAcknowledgement},
    TOutcomeRow{TFailureStep::NoReply, ExitNoAcknowledgement, TLineOutcome::NoReply, "no-reply",
                ExitNoAcknowledgement},
    TOutcomeRow{TFailureStep::Other, ExitNoAcknowledgement, TLineOutcome::Failed, "failed",
                ExitNoAcknowledgement},
    TOutcomeRow{std::nullopt, std::nullopt, TLineOutcome::NotAttempted, "not-attempted",
                ExitNoAcknowledgement},
    TOutcomeRow{std::nullopt, std::nullopt, TLineOutcome::ProbablyChanged, "probably-changed",
                ExitProbablyChanged},
};

// The row of a run that ended with this failed step, or acknowledged.
const TOutcomeRow& OutcomeOfRun(const std::optional<TFailureStep>& failure);

// The first row of this line outcome; its rows agree on the word and the plan's exit code.
const TOutcomeRow& OutcomeOfLine(TLineOutcome outcome);

// Silent, yet its requests went out: the device may have taken its new address although the
// acknowledgement never came back.
bool MayHaveArrived(TLineOutcome outcome, int sent);

}  // namespace krt40

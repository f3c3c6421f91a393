// SPDX-License-Identifier: MIT
// krt40-setip's exit codes, and the table of how each outcome of a run is told and counted.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "plan/setip_messages.h"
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
    // A plan's line drew acknowledgements from other addresses than its device's: other devices
    // may have taken its new address. Above every other line's code, since it may have changed
    // what the plan never named.
    ExitAnsweredElsewhere = 7,
};

// ProbablyChanged is given only by the check after the exchanges, never by a step: not
// acknowledged, yet the device most likely took its new address. AnsweredElsewhere is a plan
// line's whose requests drew acknowledgements from other addresses than the device's own.
// Sending is no end at all: the report's row for a line whose requests are going out, written
// before the first of them, which the line's own row follows once it ends; a report cut short
// keeps it.
enum class TLineOutcome {
    Acknowledged,
    NoReply,
    SendFailed,
    SocketsFailed,
    Failed,
    NotAttempted,
    ProbablyChanged,
    AnsweredElsewhere,
    Sending,
};

// How one run of the set-address command ends: the step that failed, none for an acknowledged
// run; the single device's exit code; the line's outcome in a plan.
struct TRunEndRow {
    std::optional<TFailureStep> Step;
    int SingleDeviceExit = ExitAcknowledged;
    TLineOutcome Line = TLineOutcome::Acknowledged;
};

// The single device's exit codes 2 and 3 say that nothing was sent: its own DEVICE could not be
// used, or the user said no. In a plan the same codes say that the plan was refused before
// anything was sent; a line cannot be refused alone (the question is asked once for the plan),
// and every DEVICE was converted and checked before the first send, so a line that still fails
// at its device address does so while other lines may already have changed their devices. Such
// a line is told as not acknowledged, and exit 2 keeps its promise that nothing was sent.
inline constexpr std::array RunEndTable{
    TRunEndRow{std::nullopt, ExitAcknowledged, TLineOutcome::Acknowledged},
    TRunEndRow{TFailureStep::SocketsStartup, ExitSocketsLayer, TLineOutcome::SocketsFailed},
    TRunEndRow{TFailureStep::SocketCreate, ExitSocketsLayer, TLineOutcome::SocketsFailed},
    TRunEndRow{TFailureStep::Broadcast, ExitSocketsLayer, TLineOutcome::SocketsFailed},
    TRunEndRow{TFailureStep::Bind, ExitSocketsLayer, TLineOutcome::SocketsFailed},
    TRunEndRow{TFailureStep::DeviceAddress, ExitUsageOrAddress, TLineOutcome::Failed},
    TRunEndRow{TFailureStep::Refused, ExitRefused, TLineOutcome::Failed},
    TRunEndRow{TFailureStep::Send, ExitNoAcknowledgement, TLineOutcome::SendFailed},
    TRunEndRow{TFailureStep::NoReply, ExitNoAcknowledgement, TLineOutcome::NoReply},
    TRunEndRow{TFailureStep::Other, ExitNoAcknowledgement, TLineOutcome::Failed},
};

// The row of a run that ended with this failed step, or acknowledged.
const TRunEndRow& OutcomeOfRun(const std::optional<TFailureStep>& failure);

// How the undo plan tells a line, after "# řádek N, DEVICE → NEW: ", {message} standing for the
// line's message on one line. An acknowledged line is put back by a plan line where a plan takes
// the way back, else Said is followed by why it does not; a line whose device may have moved all
// the same has its way back as a comment after TakeBack, which says when to take it, where a
// plan would take it.
struct TUndoNote {
    std::string_view Said;
    bool PutBack = false;
    std::string_view TakeBack = {};
};

// How a line is told to a person: its cell in the result table, where {message}, {attempts},
// {ms} and {sent} stand for the line's, and its note in the undo plan.
struct TTelling {
    std::string_view Cell;
    TUndoNote Undo;
};

// What a line's outcome makes of it in every report, the exit code and the undo plan.
struct TOutcomeRow {
    TLineOutcome Line;
    // The line's result in the CSV and JSON reports.
    std::string_view Word;
    // What the reports say in place of the line's message; empty where its message stands.
    std::string_view Message = {};
    // Whether the line's attempts and sent are known: not while its requests go out.
    bool CountsKnown = true;
    TTelling Told;
    // A silent line, whose requests may have arrived although no acknowledgement came back: how
    // it is told where none of them left, since then nothing can have come of them.
    std::optional<TTelling> Unsent = std::nullopt;
    // The sentence after the result table that counts the lines of this outcome, where there
    // are any; none where the table's own count says enough.
    std::string (*Counted)(std::size_t lines) = nullptr;
    // What the line makes of the plan's exit code: the plan gives the code of its highest-ranked
    // line, so that a sockets layer failing anywhere outranks a device that did not answer, and
    // a line that most likely changed counts only where every other line was acknowledged, since
    // a line that failed outright says more.
    int PlanExit;
    int PlanRank;
};

// A line that failed outright: its message says why.
inline constexpr TTelling ToldFailed{.Cell = "{message}",
                                     .Undo = {.Said = "nepotvrzeno ({message})."}};

inline constexpr std::array OutcomeTable{
    TOutcomeRow{.Line = TLineOutcome::Acknowledged,
                .Word = "acknowledged",
                .Told = {.Cell = "potvrdilo (pokus {attempts}, {ms} ms)",
                         .Undo = {.Said = "potvrdilo, zpět se ale nevrací.", .PutBack = true}},
                .PlanExit = ExitAcknowledged,
                .PlanRank = 0},
    TOutcomeRow{.Line = TLineOutcome::NoReply,
                .Word = "no-reply",
                .Told = {.Cell = "{message} (odesláno {sent}×)",
                         .Undo = {.Said = "nepotvrzeno ({message}). Požadavky odešly, zařízení "
                                          "už může mít novou adresu",
                                  .TakeBack = "; jestli ji má, odstraňte # na dalším řádku."}},
                .Unsent = ToldFailed,
                .PlanExit = ExitNoAcknowledgement,
                .PlanRank = 2},
    TOutcomeRow{.Line = TLineOutcome::SendFailed,
                .Word = "send-failed",
                .Told = ToldFailed,
                .PlanExit = ExitNoAcknowledgement,
                .PlanRank = 2},
    TOutcomeRow{.Line = TLineOutcome::SocketsFailed,
                .Word = "sockets-failed",
                .Told = ToldFailed,
                .PlanExit = ExitSocketsLayer,
                .PlanRank = 3},
    TOutcomeRow{.Line = TLineOutcome::Failed,
                .Word = "failed",
                .Told = ToldFailed,
                .PlanExit = ExitNoAcknowledgement,
                .PlanRank = 2},
    TOutcomeRow{
        .Line = TLineOutcome::NotAttempted,
        .Word = "not-attempted",
        .Message = "nezahájeno",
        .Told = {.Cell = "{message}", .Undo = {.Said = "nezahájeno, zařízení se neměnilo."}},
        .PlanExit = ExitNoAcknowledgement,
        .PlanRank = 2},
    TOutcomeRow{.Line = TLineOutcome::ProbablyChanged,
                .Word = "probably-changed",
                .Told = {.Cell = "nejspíš změněno: nepotvrdilo, na nové adrese ale odpovídá",
                         .Undo = {.Said = "nepotvrzeno, na nové adrese ale odpovídá; zařízení ji "
                                          "nejspíš má",
                                  .TakeBack = ", pro návrat odstraňte # na dalším řádku."}},
                .Counted = MostLikelyChangedCount,
                .PlanExit = ExitProbablyChanged,
                .PlanRank = 1},
    // Which devices took the new address is not known, and they may all hold it now: no way
    // back can name one of them.
    TOutcomeRow{.Line = TLineOutcome::AnsweredElsewhere,
                .Word = "answered-elsewhere",
                .Told = {.Cell = "{message}",
                         .Undo = {.Said = "{message} Zpět se nevrací; zařízení na nové adrese "
                                          "zjistěte a vraťte ručně."}},
                .Counted = AnsweredElsewhereCount,
                .PlanExit = ExitAnsweredElsewhere,
                .PlanRank = 4},
    TOutcomeRow{.Line = TLineOutcome::Sending,
                .Word = "sending",
                .CountsKnown = false,
                .Told = {.Cell = "{message}",
                         .Undo = {.Said = "odesílalo se, výsledek ve zprávě chybí (běh skončil "
                                          "dřív). Zařízení mohlo požadavek přijmout",
                                  .TakeBack = "; jestli má novou adresu, odstraňte # na dalším "
                                              "řádku."}},
                .PlanExit = ExitNoAcknowledgement,
                .PlanRank = 2},
};

// The row of this line outcome.
const TOutcomeRow& OutcomeOfLine(TLineOutcome outcome);

// The outcome whose word this is, as the reports' column result reads back; nothing for another
// word.
std::optional<TLineOutcome> OutcomeOfWord(std::string_view word);

struct TLineResult;

// The line's message as the reports say it.
std::string LineMessage(const TLineResult& result);

// How the line is told to a person, by its outcome and whether any of its requests left.
const TTelling& TellingOf(const TLineResult& result);

// Silent, yet its requests went out: the device may have taken its new address although the
// acknowledgement never came back.
bool MayHaveArrived(TLineOutcome outcome, int sent);

}  // namespace krt40

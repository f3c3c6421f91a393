// SPDX-License-Identifier: MIT
// The window's dialogs as the form's tests drive them: noted, and answered or shown as told.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "app/qt/message_dialogs.h"

namespace krt40::test {

// Notes every question and message, prefixed "?" or "!". A question is answered by the answer
// set for it, or else by the standard dialog; a message is dismissed at once unless messages are
// to be shown.
class TRecordingDialogs final : public TFormDialogs {
public:
    // The next question gets this answer without a dialog.
    void SetNextConfirmAnswer(bool yes) { NextConfirmAnswer = yes; }
    // Messages are shown in the standard dialog, which waits for its answer.
    void ShowMessagesInDialogs() { MessagesShown = true; }
    // Every question and message since the last time, in order.
    QStringList TakeShown() { return std::exchange(Shown, {}); }

    bool Confirm(QWidget* owner, const QString& question) override {
        Shown.append(QStringLiteral("?") + question);
        if (NextConfirmAnswer) {
            return *std::exchange(NextConfirmAnswer, std::nullopt);
        }
        return Standard.Confirm(owner, question);
    }

    void ShowMessage(QWidget* owner, const QString& message) override {
        Shown.append(QStringLiteral("!") + message);
        if (MessagesShown) {
            Standard.ShowMessage(owner, message);
        }
    }

private:
    TMessageDialogs Standard;
    std::optional<bool> NextConfirmAnswer;
    bool MessagesShown = false;
    QStringList Shown;
};

}  // namespace krt40::test

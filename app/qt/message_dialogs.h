// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace krt40 {

// The command's two standard dialogs, modal to the whole application. Each belongs to the window
// it is shown for (its transient parent: the window system keeps it above that window and places
// it over it) and has only a close button in its frame.
class TMessageDialogs {
public:
    // Caption "Confirm", the question icon, "&Yes" (default) and "&No" (Esc), left to right on
    // every desktop; true only for Yes.
    static bool Confirm(QWidget* owner, const QString& question);
    // Caption the application title, no icon, one "OK" that Enter, Esc and closing all dismiss.
    static void ShowMessage(QWidget* owner, const QString& message);

    // For tests: the next Confirm gives this answer without showing a dialog.
    static void SetNextConfirmAnswer(bool yes);
    // For tests: ShowMessage returns at once instead of waiting for the user.
    static void SetMessagesDismissedAtOnce(bool atOnce);
    // For tests: every question and message passed so far, prefixed "?" or "!", then forgotten.
    static QStringList TakeShown();

private:
    static inline std::optional<bool> NextConfirmAnswer;
    static inline bool MessagesDismissedAtOnce = false;
    static inline QStringList Shown;
};

}  // namespace krt40

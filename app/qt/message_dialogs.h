// SPDX-License-Identifier: MIT
// The Qt window's dialogs: a question and a message.
#pragma once

#include <QString>

class QWidget;

namespace krt40 {

// The dialogs that the form's command shows; the form is given them, so that a test can give
// its own.
class TFormDialogs {
public:
    virtual ~TFormDialogs() = default;
    // Asks the question; true only for Yes.
    virtual bool Confirm(QWidget* owner, const QString& question) = 0;
    // Shows the message until it is dismissed.
    virtual void ShowMessage(QWidget* owner, const QString& message) = 0;
};

// The command's two standard dialogs, modal to the whole application. Each belongs to the window
// it is shown for (its transient parent: the window system keeps it above that window and places
// it over it) and has only a close button in its frame.
class TMessageDialogs final : public TFormDialogs {
public:
    // Caption "Confirm", the question icon, "&Yes" (default) and "&No" (Esc), left to right on
    // every desktop.
    bool Confirm(QWidget* owner, const QString& question) override;
    // Caption the application title, no icon, one "OK" that Enter, Esc and closing all dismiss.
    void ShowMessage(QWidget* owner, const QString& message) override;
};

// The standard dialogs, one for the whole program.
TFormDialogs& StandardDialogs();

}  // namespace krt40

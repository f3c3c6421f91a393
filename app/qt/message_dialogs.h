// SPDX-License-Identifier: MIT
// The Qt window's dialogs: a question and a message.
#pragma once

#include <QString>

namespace krt40 {

// The dialogs that the form's command shows; the form is given them, so that a test can give
// its own.
class TFormDialogs {
public:
    virtual ~TFormDialogs() = default;
    // Asks the question; true only for Yes.
    virtual bool Confirm(const QString& question) = 0;
    // Shows the message until it is dismissed.
    virtual void ShowMessage(const QString& message) = 0;
};

// The command's two standard dialogs, modal to the whole application and centred on the screen.
class TMessageDialogs final : public TFormDialogs {
public:
    // Caption "Confirm", the question icon, "&Yes" (default) and "&No" (Esc), left to right on
    // every desktop.
    bool Confirm(const QString& question) override;
    // Caption the application title, no icon, one "OK" that Enter, Esc and closing all dismiss.
    void ShowMessage(const QString& message) override;
};

// The standard dialogs, one for the whole program.
TFormDialogs& StandardDialogs();

}  // namespace krt40

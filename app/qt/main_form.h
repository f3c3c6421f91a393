// SPDX-License-Identifier: MIT
// The Qt window, the program's one form.
#pragma once

#include <QWidget>

#include "app/core/resolved_form.h"
#include "app/qt/form_builder.h"
#include "app/qt/message_dialogs.h"
#include "command/window_command.h"
#include "platform/sockets/sockets.h"

class QCloseEvent;
class QLineEdit;
class QPushButton;

namespace krt40 {

// The one window: the banner, the model name, the two address fields and the Set button.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(TSocketsLayer& sockets = SystemSockets(),
                       TFormDialogs& dialogs = StandardDialogs(), QWidget* parent = nullptr);
    ~TMainForm() override;

    // The set-address command, run by the Set button and by Enter.
    void ButtonSetClick();

protected:
    // A close during the command is recorded and carried out once the command has finished.
    void closeEvent(QCloseEvent* event) override;
    // Enter without Shift, Ctrl or Alt, wherever the focus is, presses the button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TWindowUi;

    TSocketsLayer& Sockets;
    TFormDialogs& Dialogs;
    const TResolvedForm Resolved;
    const TFormControls Controls;
    QPushButton& ButtonSet;
    QLineEdit& TxtIP;
    QLineEdit& TxtNewIP;
    TWindowCommand Command;
};

}  // namespace krt40

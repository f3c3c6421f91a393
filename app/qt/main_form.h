// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include "app/core/resolved_form.h"
#include "app/qt/form_builder.h"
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
    explicit TMainForm(TSocketsLayer& sockets = SystemSockets(), QWidget* parent = nullptr);
    ~TMainForm() override;

    // The set-address command, run by the Set button and by Enter.
    void ButtonSetClick();

protected:
    // A close during the command is recorded and carried out once the command has finished.
    void closeEvent(QCloseEvent* event) override;
    // Enter reaches the button only through the window's shortcuts, never with a modifier held.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TWindowUi;

    TSocketsLayer& Sockets;
    const TResolvedForm Resolved;
    const TFormControls Controls;
    QPushButton& ButtonSet;
    QLineEdit& TxtIP;
    QLineEdit& TxtNewIP;
    TWindowCommand Command;
};

}  // namespace krt40

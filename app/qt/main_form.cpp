// SPDX-License-Identifier: MIT
#include "app/qt/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include "app/core/form_description.h"
#include "app/core/text_fitting.h"
#include "app/qt/banner_image.h"
#include "app/qt/event_loop_wait.h"
#include "app/qt/form_builder.h"
#include "app/qt/form_fitting.h"
#include "app/qt/title_bar.h"
#include "command/set_address_command.h"

namespace krt40 {

// What the set-address command uses of the window: the two texts, the button, the dialogs, and
// a wait that keeps the window alive.
class TMainForm::TWindowUi final : public TCommandWindow {
public:
    explicit TWindowUi(TMainForm& form) : Form(form) {}

    void SetButtonEnabled(bool enabled) override { Form.ButtonSet.setEnabled(enabled); }
    std::string NewAddressText() override { return Form.TxtNewIP.text().toStdString(); }
    std::string DeviceAddressText() override { return Form.TxtIP.text().toStdString(); }
    bool Confirm(const std::string& question) override {
        return Form.Dialogs.Confirm(&Form, QString::fromStdString(question));
    }
    void ShowMessage(const std::string& message) override {
        Form.Dialogs.ShowMessage(&Form, QString::fromStdString(message));
    }
    void WaitBeforePoll() override { WaitInEventLoop(PollInterval); }
    std::optional<TControlRole> FocusedControl() override {
        return Form.Controls.RoleOf(Form.focusWidget());
    }
    void SetFieldsEditable(bool editable) override {
        Form.TxtIP.setReadOnly(!editable);
        Form.TxtNewIP.setReadOnly(!editable);
    }
    void RestoreFocus(TControlRole control) override {
        QWidget& widget = Form.Controls.Get<QWidget>(control);
        widget.setFocus(Qt::OtherFocusReason);
        if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
            field->selectAll();
        }
    }

private:
    TMainForm& Form;
};

namespace {

// The form's values at the screen's density, its texts readable in the desktop's theme.
TResolvedForm ResolveAtScreenDensity() {
    const TFormDescription& description = MainFormDescription();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const TDesktopColors desktop{
        .WindowText = {static_cast<std::uint8_t>(ink.red()), static_cast<std::uint8_t>(ink.green()),
                       static_cast<std::uint8_t>(ink.blue())},
        .HighContrast = {}};
    TResolvedForm resolved = ResolveForm(
        description,
        FitFormToDensity(description, screen != nullptr ? screen->logicalDotsPerInchY() : 96.0),
        desktop);
    FitTextsToTheirRooms(resolved, &TextWidth);
    return resolved;
}

}  // namespace

TMainForm::TMainForm(TSocketsLayer& sockets, TFormDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Sockets(sockets),
      Dialogs(dialogs),
      Resolved(ResolveAtScreenDensity()),
      Controls(BuildForm(*this, Resolved)),
      ButtonSet(Controls.Get<QPushButton>(TControlRole::SetButton)),
      TxtIP(Controls.Get<QLineEdit>(TControlRole::DeviceAddress)),
      TxtNewIP(Controls.Get<QLineEdit>(TControlRole::NewAddress)) {
    Controls.Get<QLabel>(TControlRole::Banner).setPixmap(BannerPixmap());
    AddTitleBar(*this);

    connect(&ButtonSet, &QPushButton::clicked, this, &TMainForm::ButtonSetClick);
    // A plain window has no default button of its own: Enter anywhere in it presses the button,
    // which does nothing while it is disabled. Taken from the key presses themselves, since
    // the window system's keypad Enter matches no shortcut for it.
    for (QWidget* control : {static_cast<QWidget*>(this), static_cast<QWidget*>(&ButtonSet),
                             static_cast<QWidget*>(&TxtIP), static_cast<QWidget*>(&TxtNewIP)}) {
        control->installEventFilter(this);
    }
    ButtonSet.setFocus();
}

TMainForm::~TMainForm() = default;

void TMainForm::ButtonSetClick() {
    TWindowUi ui(*this);
    if (Command.Run(ui, Sockets)) {
        close();
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ButtonSet.click();
            return true;
        }
        // With a modifier held, Enter does nothing, on the button too.
        return enter && watched == &ButtonSet;
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Command.RecordCloseRequest()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace krt40

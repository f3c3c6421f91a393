// SPDX-License-Identifier: MIT
#include "app/qt/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "app/core/form_description.h"
#include "app/qt/banner_image.h"
#include "app/qt/event_loop_wait.h"
#include "app/qt/form_builder.h"
#include "app/qt/form_fitting.h"
#include "app/qt/message_dialogs.h"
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
        return TMessageDialogs::Confirm(QString::fromStdString(question));
    }
    void ShowMessage(const std::string& message) override {
        TMessageDialogs::ShowMessage(QString::fromStdString(message));
    }
    void WaitBeforePoll() override { WaitInEventLoop(PollInterval); }
    std::optional<TControlRole> FocusedControl() override {
        return Form.Controls.RoleOf(Form.focusWidget());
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

// The form's values at the screen's density.
TResolvedForm ResolveAtScreenDensity() {
    const TFormDescription& description = MainFormDescription();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ResolveForm(
        description,
        FitFormToDensity(description, screen != nullptr ? screen->logicalDotsPerInchY() : 96.0));
}

}  // namespace

TMainForm::TMainForm(TSocketsLayer& sockets, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Sockets(sockets),
      Resolved(ResolveAtScreenDensity()),
      Controls(BuildForm(*this, Resolved)),
      ButtonSet(Controls.Get<QPushButton>(TControlRole::SetButton)),
      TxtIP(Controls.Get<QLineEdit>(TControlRole::DeviceAddress)),
      TxtNewIP(Controls.Get<QLineEdit>(TControlRole::NewAddress)) {
    Controls.Get<QLabel>(TControlRole::Banner).setPixmap(BannerPixmap());

    connect(&ButtonSet, &QPushButton::clicked, this, &TMainForm::ButtonSetClick);
    // A plain window has no default button of its own: Enter anywhere in it presses the button,
    // which does nothing while it is disabled.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)}) {
        connect(new QShortcut(key, this), &QShortcut::activated, &ButtonSet, &QPushButton::click);
    }
    ButtonSet.installEventFilter(this);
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
    if (watched == &ButtonSet && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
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

// SPDX-License-Identifier: MIT
#include "app/qt/message_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <utility>

#include "app/qt/application_title.h"

namespace krt40 {
namespace {

// The application's style, but with one order of dialog buttons on every desktop: desktop
// themes reorder them (GNOME's puts No left of Yes).
class TFixedButtonOrderStyle final : public QProxyStyle {
public:
    TFixedButtonOrderStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout) {
            return QDialogButtonBox::WinLayout;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A standard button with a plain caption, without the desktop's button icon.
QPushButton* AddPlainButton(QMessageBox& box, QMessageBox::StandardButton which,
                            const QString& caption) {
    QPushButton* button = box.addButton(which);
    button->setText(caption);
    button->setIcon({});
    return button;
}

// Lays the box's buttons out in the order they were added, whatever the desktop's theme.
void KeepButtonOrder(QMessageBox& box, TFixedButtonOrderStyle& style) {
    box.findChild<QDialogButtonBox*>()->setStyle(&style);
}

}  // namespace

bool TMessageDialogs::Confirm(const QString& question) {
    Shown.append(QStringLiteral("?") + question);
    if (NextConfirmAnswer) {
        return *std::exchange(NextConfirmAnswer, std::nullopt);
    }
    TFixedButtonOrderStyle buttonOrder;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question);
    QPushButton* yes = AddPlainButton(box, QMessageBox::Yes, QStringLiteral("&Yes"));
    QPushButton* no = AddPlainButton(box, QMessageBox::No, QStringLiteral("&No"));
    KeepButtonOrder(box, buttonOrder);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void TMessageDialogs::ShowMessage(const QString& message) {
    Shown.append(QStringLiteral("!") + message);
    if (MessagesDismissedAtOnce) {
        return;
    }
    TFixedButtonOrderStyle buttonOrder;
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), message);
    QPushButton* ok = AddPlainButton(box, QMessageBox::Ok, QStringLiteral("OK"));
    KeepButtonOrder(box, buttonOrder);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void TMessageDialogs::SetNextConfirmAnswer(bool yes) {
    NextConfirmAnswer = yes;
}

void TMessageDialogs::SetMessagesDismissedAtOnce(bool atOnce) {
    MessagesDismissedAtOnce = atOnce;
}

QStringList TMessageDialogs::TakeShown() {
    return std::exchange(Shown, {});
}

}  // namespace krt40

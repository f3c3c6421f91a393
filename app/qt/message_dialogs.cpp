#include "app/qt/message_dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/qt/application_title.h"

namespace krt40 {

bool TMessageDialogs::Confirm(const QString& question) {
    Shown.append(QStringLiteral("?") + question);
    if (NextConfirmAnswer) {
        return *std::exchange(NextConfirmAnswer, std::nullopt);
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    // Plain captions without the desktop's button icons.
    yes->setText(QStringLiteral("&Yes"));
    yes->setIcon({});
    no->setText(QStringLiteral("&No"));
    no->setIcon({});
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
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), message);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon({});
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

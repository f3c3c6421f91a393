// SPDX-License-Identifier: MIT
#include "app/qt/message_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/core/dialog_description.h"
#include "app/qt/application_title.h"
#include "app/qt/text_conversion.h"
#include "app/qt/title_bar.h"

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

// The standard button that gives each answer its place in the desktop's button box.
QMessageBox::StandardButton StandardButtonOf(TDialogAnswer answer) {
    switch (answer) {
        case TDialogAnswer::Yes:
            return QMessageBox::Yes;
        case TDialogAnswer::No:
            return QMessageBox::No;
        case TDialogAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// The question icon at the size the screen's density gives it; without an icon, the text at the
// box's margin, where Qt would indent it by an empty column; room right of the text.
void FitIconAndText(QMessageBox& box, TDialogIcon icon) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* iconLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (grid == nullptr || text == nullptr || iconLabel == nullptr) {
        return;
    }
    text->setContentsMargins(0, 0, DialogTextClearance, 0);
    if (icon == TDialogIcon::Question) {
        const QScreen* screen = box.screen();
        const int side = DialogIconSize(
            static_cast<int>(std::lround(screen != nullptr ? screen->logicalDotsPerInchY() : 96)));
        // An icon gives no image larger than it holds: the largest, scaled to the side.
        const QIcon question =
            box.style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &box);
        iconLabel->setPixmap(
            question.pixmap(QSize(side, side))
                .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    // The only row with more than one column is the text's, after the empty icon column, which
    // takes no room and no share of a width that the buttons or the caption widen.
    grid->setHorizontalSpacing(0);
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(text), &row, &column, &rows, &columns);
    grid->setColumnStretch(column, 1);
    for (int i = grid->count() - 1; i >= 0; --i) {
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        if (column < 2 && grid->itemAt(i)->spacerItem() != nullptr) {
            delete grid->takeAt(i);
        }
    }
}

// Fits the box as it shows: until then the box lays itself out anew whenever its style or
// font changes, icon and indent included.
class TFitOnShow final : public QObject {
public:
    TFitOnShow(QMessageBox& box, TDialogIcon icon) : Box(box), Icon(icon) {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &Box && event->type() == QEvent::Show) {
            FitIconAndText(Box, Icon);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox& Box;
    TDialogIcon Icon;
};

// Builds the described dialog, runs it and gives the answer chosen.
TDialogAnswer ShowDialog(QWidget* owner, const TDialogDescription& dialog) {
    // Outlives the box, which uses it to the end.
    TFixedButtonOrderStyle buttonOrder;
    QMessageBox box(
        dialog.Icon == TDialogIcon::Question ? QMessageBox::Question : QMessageBox::NoIcon,
        ToQString(dialog.Caption), ToQString(dialog.Text), QMessageBox::NoButton, owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    std::vector<std::pair<QPushButton*, TDialogAnswer>> buttons;
    for (const TDialogButton& described : dialog.Buttons) {
        // A standard button with a plain caption, without the desktop's button icon.
        QPushButton* button = box.addButton(StandardButtonOf(described.Answer));
        button->setText(ToQString(described.Caption));
        button->setIcon({});
        buttons.emplace_back(button, described.Answer);
        if (described.Answer == dialog.Default) {
            box.setDefaultButton(button);
        }
        if (described.Answer == dialog.Escape) {
            box.setEscapeButton(button);
        }
    }
    // Lays the box's buttons out in the order they were added, whatever the desktop's theme.
    box.findChild<QDialogButtonBox*>()->setStyle(&buttonOrder);
    const TFitOnShow fit(box, dialog.Icon);
    AddTitleBar(box);
    box.exec();
    const auto chosen = std::ranges::find(buttons, box.clickedButton(),
                                          &std::pair<QPushButton*, TDialogAnswer>::first);
    // A close from the title bar is the Esc button's answer.
    return chosen != buttons.end() ? chosen->second : dialog.Escape;
}

}  // namespace

bool TMessageDialogs::Confirm(QWidget* owner, const QString& question) {
    return ShowDialog(owner, DescribeConfirmation(question.toStdString())) == TDialogAnswer::Yes;
}

void TMessageDialogs::ShowMessage(QWidget* owner, const QString& message) {
    ShowDialog(owner, DescribeMessage(ApplicationTitle().toStdString(), message.toStdString()));
}

TFormDialogs& StandardDialogs() {
    static TMessageDialogs dialogs;
    return dialogs;
}

}  // namespace krt40

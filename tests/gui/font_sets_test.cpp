// SPDX-License-Identifier: MIT
// The window and its dialogs with whatever fonts the desktop has: run under with_font_set.sh at
// a density set by with_xvfb.sh. The window's size must not depend on the fonts, each text must
// fit its control, and no label may run into its field.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

#include "app/core/dialog_description.h"
#include "app/qt/application_setup.h"
#include "app/qt/main_form.h"
#include "app/qt/message_dialogs.h"
#include "app/qt/text_conversion.h"
#include "command/set_address_command.h"
#include "protocol/ipv4_address.h"
#include "protocol/messages.h"

using krt40::TMainForm;
using krt40::TMessageDialogs;
using krt40::ToQString;

namespace {

// Where a control draws its text, as its style lays it out.
QRect TextRoom(const QWidget& widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        // A line edit keeps two pixels clear on each side of its text.
        return edit->style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
            .adjusted(2, 0, -2, 0);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->isDefault()) {
            option.features |= QStyleOptionButton::DefaultButton;
        }
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return widget.contentsRect();
}

QString TextOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        return edit->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    return {};
}

// The text's extent as the control lays it out in its room: one line, or wrapped where the
// label wraps.
QRect TextExtent(const QWidget& widget, const QString& text, const QRect& room) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    const int flags =
        Qt::TextShowMnemonic | (label != nullptr && label->wordWrap() ? Qt::TextWordWrap : 0);
    return QFontMetrics(widget.font())
        .boundingRect(QRect(0, 0, room.width(), std::numeric_limits<int>::max() / 2), flags, text);
}

// Every visible text under the root that its control cuts off, or leaves less than clearance
// pixels clear on its right, described.
QStringList ClippedTexts(const QWidget& root, int clearance = 0) {
    QStringList clipped;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        const QString text = TextOf(*widget);
        if (text.isEmpty() || !widget->isVisible()) {
            continue;
        }
        const QRect room = TextRoom(*widget);
        const QRect extent = TextExtent(*widget, text, room);
        // A dialog's text keeps its clearance inside the label, beyond the text's room.
        const bool dialogText = widget->objectName() == QLatin1String("qt_msgbox_label");
        const int width = dialogText ? widget->width() - clearance : room.width();
        if (extent.width() > width || extent.height() > room.height()) {
            clipped.append(QStringLiteral("\"%1\" needs %2×%3, has %4×%5")
                               .arg(text)
                               .arg(extent.width())
                               .arg(extent.height())
                               .arg(room.width())
                               .arg(room.height()));
        }
    }
    return clipped;
}

// The client size that Windows gives the form at 96 and 120 PPI, and the one the same rule
// gives at 144 with a text height of 20.
QSize ExpectedClientSize(int dpi) {
    switch (dpi) {
        case 96:
            return {470, 260};
        case 120:
            return {578, 320};
        case 144:
            return {723, 400};
        default:
            qFatal("no client size known for %d PPI", dpi);
    }
}

}  // namespace

class FontSetsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TMainForm> Form;

    // Opens the dialog from the event loop, checks its texts once it shows, then closes it.
    void CheckDialog(
        const std::function<void()>& open,
        const std::function<void(QMessageBox&)>& Check = [](QMessageBox&) {}) {
        QStringList clipped;
        bool seen = false;
        std::function<void()> poll = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                QTimer::singleShot(20, poll);
                return;
            }
            seen = true;
            clipped = ClippedTexts(*box, krt40::DialogTextClearance);
            Check(*box);
            box->close();
        };
        QTimer::singleShot(20, poll);
        open();
        QVERIFY(seen);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase() {
        Form = std::make_unique<TMainForm>();
        Form->show();
        // A minute: a bound on a hang only, since a loaded machine takes its time to show it.
        QVERIFY(QTest::qWaitForWindowExposed(Form.get(), 60000));
    }

    void cleanupTestCase() { Form.reset(); }

    void windowSizeIsWindowsWhateverTheFonts() {
        const int dpi = static_cast<int>(std::lround(Form->screen()->logicalDotsPerInchY()));
        const QFontInfo drawnWith(Form->font());
        qInfo("density %d, window font %s, dialogs' font %s, client %dx%d", dpi,
              qPrintable(drawnWith.family()), qPrintable(QFontInfo(QApplication::font()).family()),
              Form->width(), Form->height());
        // The condensed cut where it is installed; the form's size whatever stands in.
        if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))) {
            QCOMPARE(drawnWith.family(), QStringLiteral("DejaVu Sans Condensed"));
        }
        QCOMPARE(Form->size(), ExpectedClientSize(dpi));
    }

    void labelsStayClearOfTheirFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("next");
        QTest::newRow("current address") << "Label1"
                                         << "TxtIP";
        QTest::newRow("new address") << "NovaIPAddrLab"
                                     << "TxtNewIP";
        QTest::newRow("model name") << "StaticText1"
                                    << "Label1";
        QTest::newRow("subtitle") << "StaticText2"
                                  << "NovaIPAddrLab";
    }

    void labelsStayClearOfTheirFields() {
        QFETCH(QString, text);
        QFETCH(QString, next);
        const auto* label = Form->findChild<const QLabel*>(text);
        const auto* right = Form->findChild<const QWidget*>(next);
        QVERIFY(label != nullptr && right != nullptr);
        const int textEnd = label->x() + label->contentsRect().left() +
                            QFontMetrics(label->font()).horizontalAdvance(label->text());
        const int gap = right->x() - textEnd;
        qInfo("\"%s\" ends at %d, %s starts at %d: %d px clear", qPrintable(label->text()), textEnd,
              qPrintable(next), right->x(), gap);
        QVERIFY2(gap >= 2, qPrintable(QStringLiteral("only %1 px clear").arg(gap)));
    }

    void windowShowsEveryTextWhole() {
        const QStringList clipped = ClippedTexts(*Form);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    void confirmShowsItsWholeText() {
        const QString longest =
            ToQString(krt40::ComposeQuestion(krt40::TIPv4Address::FromBytes({255, 255, 255, 255})));
        const int dpi = static_cast<int>(std::lround(Form->screen()->logicalDotsPerInchY()));
        QSize icon;
        CheckDialog([&] { TMessageDialogs().Confirm(Form.get(), longest); },
                    [&](QMessageBox& box) {
                        icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))
                                   ->pixmap()
                                   .size();
                    });
        // As Windows' icons grow with the density.
        qInfo("question icon %dx%d at %d PPI", icon.width(), icon.height(), dpi);
        QCOMPARE(icon, QSize(krt40::DialogIconSize(dpi), krt40::DialogIconSize(dpi)));
    }

    void messageShowsItsWholeText_data() {
        QTest::addColumn<QString>("message");
        for (std::string_view message :
             {krt40::MsgRefused, krt40::MsgSocketsStartup, krt40::MsgSocketCreate,
              krt40::MsgBroadcast, krt40::MsgBind, krt40::MsgDeviceAddress, krt40::MsgNoReply}) {
            QTest::newRow(std::string(message).c_str()) << ToQString(message);
        }
        QTest::newRow("send") << ToQString(krt40::MsgSendPrefix) + QStringLiteral("-1");
    }

    void messageShowsItsWholeText() {
        QFETCH(QString, message);
        int indent = -1;
        CheckDialog([&] { TMessageDialogs().ShowMessage(Form.get(), message); },
                    [&](QMessageBox& box) {
                        const auto* text =
                            box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                        indent = text->geometry().left() - box.contentsRect().left() -
                                 box.layout()->contentsMargins().left();
                    });
        // Without an icon the text starts at the box's margin.
        QCOMPARE(indent, 0);
    }
};

int main(int argc, char** argv) {
    krt40::PrepareEnvironment();
    QApplication application(argc, argv);
    krt40::PrepareApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    FontSetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "font_sets_test.moc"

// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/application_title.h"
#include "app/core/text_contrast.h"
#include "app/qt/application_setup.h"
#include "app/qt/main_form.h"
#include "protocol/typed_address.h"
#include "tests/gui/recording_dialogs.h"
#include "tests/support/fake_sockets.h"
#include "tools/emulator/emulator_thread.h"

using krt40::TEmulatorThread;
using krt40::TMainForm;

namespace {

// Drives the real window with synthetic keys and clicks, then checks what the user saw and what
// went out to the device. Each test gets a fresh recorder of dialogs from init, builds and
// activates the form through Open, sets the fields, starts the command and compares the recorder's
// notes, "?" for a question and "!" for a message. The device side is either an emulator on a
// loopback address or a fake sockets layer whose counters are read afterwards. A click or key
// press returns when the command it started has ended, so whatever must happen meanwhile is put on
// a timer beforehand. The form goes first in cleanup, which then checks that the system sockets
// layer holds no start-ups.
const QString Question = QStringLiteral("?Opravdu provést změnu IP adresy na 10.1.2.100 ?");

// How long a wait for the window's state may take, in milliseconds: a bound on a hang only, since
// a loaded machine takes its time to show a window.
constexpr int WindowWait = 60000;

// The box's button captions as laid out, left to right.
QStringList ButtonTexts(const QMessageBox& box) {
    // The list from the box says nothing about places on the screen, so it is sorted by each
    // button's global x. This needs a box that is already laid out, which is why the caller waits
    // until the box is visible.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) {
                  return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
              });
    QStringList texts;
    for (const QAbstractButton* button : buttons) {
        texts.append(button->text());
    }
    return texts;
}

// What a dialog showed, noted just before it was answered.
struct TSeenBox {
    QString Caption;
    QString Text;
    QStringList Buttons;
    // Empty when the box has no default button.
    QString DefaultButton;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// Runs an action on the modal dialog once it is open, from a timer, and notes what it showed.
class TModalHelper {
public:
    // Polling begins at once, so the helper is built before the click that opens the dialog: that
    // click does not return until the dialog is answered. The timer's callback uses this object,
    // so it has to live until the action has run.
    explicit TModalHelper(std::function<void(QMessageBox&)> action) : Action(std::move(action)) {
        Poll();
    }
    bool Fired = false;
    TSeenBox Seen;

private:
    void Poll() {
        // One shot of 20 ms that re-arms itself until a visible message box is the active modal
        // widget. The callbacks run from the dialog's own event loop while the test function is
        // still inside its click.
        QTimer::singleShot(20, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                Poll();
                return;
            }
            Fired = true;
            // Noted before the action runs, because the action closes the box and nothing may be
            // read from it afterwards.
            Seen = {box->windowTitle(), box->text(), ButtonTexts(*box),
                    box->defaultButton() != nullptr ? box->defaultButton()->text() : QString(),
                    box->icon()};
            Action(*box);
        });
    }
    // Takes the box by reference and is expected to end it; otherwise the click under test keeps
    // waiting.
    std::function<void(QMessageBox&)> Action;
};

// The ways a user answers a box: a button (No for the question, the one button of a message),
// a key, or the close button of the box's title bar.
enum class TAnswer { NoButton, OnlyButton, Enter, Escape, TitleBarClose };

// NoButton suits a box with a No button and OnlyButton a box with a single one. The two keys are
// sent to the box itself, so its own handling of default and escape buttons decides the result,
// and close() stands for the title bar's button.
void Answer(QMessageBox& box, TAnswer way) {
    switch (way) {
        case TAnswer::NoButton:
            box.button(QMessageBox::No)->click();
            break;
        case TAnswer::OnlyButton:
            box.buttons().at(0)->click();
            break;
        case TAnswer::Enter:
            QTest::keyClick(&box, Qt::Key_Return);
            break;
        case TAnswer::Escape:
            QTest::keyClick(&box, Qt::Key_Escape);
            break;
        case TAnswer::TitleBarClose:
            box.close();
            break;
    }
}

// Runs an action while the command waits for the device, at the given time after the click.
void During(int milliseconds, std::function<void()> action) {
    // The timer fires only if the command keeps events running while it waits, so an action that
    // ran is itself evidence of that. Call it before the click, and keep whatever the action
    // captures by reference alive until the click returns.
    QTimer::singleShot(milliseconds, std::move(action));
}

// Rounds to the nearest integer, halves away from zero, and multiplies as double so that the
// product cannot overflow an int. For example 14 * 96 / 120 is 11.2 and gives 11, while 578 * 13 /
// 16 is 469.6 and gives 470.
int MulDiv(int value, int multiplier, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(value) * multiplier / divisor));
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before the form that is given a reference to it, so that it outlives the form.
    // Being optional, it can be rebuilt for each test.
    std::optional<krt40::test::TRecordingDialogs> Dialogs;
    std::unique_ptr<TMainForm> Form;
    std::vector<std::string> FakeLog;
    // Engaged in the tests that pass it to Open. It is declared after the form and would be
    // destroyed before it, so cleanup drops the form explicitly and init resets the fake later.
    std::optional<krt40::test::TFakeSockets> Fake;

    template <typename T>
    T* Control(const char* name) const {
        // Finds the control by its object name and type, so renaming a control in the form breaks
        // the lookup. A missing one ends the whole run through qFatal: QVERIFY returns without a
        // value and cannot be used in a function that returns a pointer.
        T* control = Form->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) {
            qFatal("no control %s", name);
        }
        return control;
    }
    QPushButton* ButtonSet() const { return Control<QPushButton>("ButtonSet"); }
    QLineEdit* TxtIP() const { return Control<QLineEdit>("TxtIP"); }
    QLineEdit* TxtNewIP() const { return Control<QLineEdit>("TxtNewIP"); }

    // Uses the system's sockets unless a test passes its fake. Settings made on the recorder after
    // this call still reach the form, since the form works with that same object.
    void Open(krt40::TSocketsLayer& sockets = krt40::SystemSockets()) {
        Form = std::make_unique<TMainForm>(sockets, *Dialogs);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get(), WindowWait));
        // Exposed is not enough: QApplication::focusWidget() and the focus checks of the tests
        // depend on the form being the active window.
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form.get(), WindowWait));
    }

    // The form at the design density, with the metrics of the font that was found.
    int TextHeight() const {
        // Repeats the form's sizing rule independently: the font is 14 pixels at 120 dpi and in
        // proportion elsewhere, 11 at 96 dpi. The height returned is that of the font actually
        // found, which may differ between machines, so the tests scale by it and not by the
        // density.
        QFont font = Form->font();
        const int dpi = static_cast<int>(std::lround(Form->screen()->logicalDotsPerInchY()));
        font.setPixelSize(dpi == 120 ? 14 : MulDiv(14, dpi, 120));
        return QFontMetrics(font).height();
    }

private slots:
    // Qt Test calls this before every test function and again for every data row. A new recorder
    // forgets any unused answer and the notes of the row before, and the fake is dropped before
    // the log it was given is cleared.
    void init() {
        Dialogs.emplace();
        Fake.reset();
        FakeLog.clear();
    }

    // Runs after the test function has returned, so emulators local to the test are already gone.
    // The form is destroyed first, then top-level widgets get time to disappear, so that a
    // left-over box is not mistaken for the next test's dialog.
    void cleanup() {
        Form.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), WindowWait);
        QCOMPARE(krt40::SystemSockets().StartupsHeld(), 0);
    }

    void startsAsDesigned() {
        Open();
        QCOMPARE(Form->windowTitle(), QStringLiteral("KRT40-VN - Nastavení IP adresy"));
        QCOMPARE(TxtIP()->text(), QStringLiteral("10.1.2.250"));
        QCOMPARE(TxtNewIP()->text(), QStringLiteral("10.1.2.100"));
        QCOMPARE(ButtonSet()->text(), QStringLiteral("Nastav"));
        QVERIFY(ButtonSet()->isDefault());
        QCOMPARE(Control<QLabel>("Label1")->text(), QStringLiteral("Stávající IP adresa:"));
        QCOMPARE(Control<QLabel>("NovaIPAddrLab")->text(), QStringLiteral("Nová IP adresa:"));
        QCOMPARE(Control<QLabel>("StaticText1")->text(), QStringLiteral("KRT40-VN"));
        QCOMPARE(Control<QLabel>("StaticText2")->text(), QStringLiteral("Nastavení IP adresy"));
        // The first focus is on the button, which the tests that begin by pressing Tab rely on.
        QCOMPARE(QApplication::focusWidget(), ButtonSet());

        // Equal minimum and maximum sizes mean that the user cannot resize the window, which goes
        // with the missing maximize button below.
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        const Qt::WindowFlags flags = Form->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        const QColor window(226, 236, 240);
        const QColor darkBlue(0, 64, 128);
        QCOMPARE(Form->palette().color(QPalette::Window), window);
        for (const char* label : {"Label1", "NovaIPAddrLab", "StaticText1", "StaticText2"}) {
            // A label paints its palette's Window colour only when it fills its background, so the
            // flag and the colour are checked together; either alone could leave the desktop's
            // colour behind the text.
            QVERIFY2(Control<QLabel>(label)->autoFillBackground(), label);
            QCOMPARE(Control<QLabel>(label)->palette().color(QPalette::Window), window);
        }
        QCOMPARE(Control<QLabel>("StaticText1")->palette().color(QPalette::WindowText), darkBlue);
        QCOMPARE(Control<QLabel>("StaticText2")->palette().color(QPalette::WindowText), darkBlue);
        QCOMPARE(Form->font().family(), QStringLiteral("MS Sans Serif"));
        QVERIFY(Control<QLabel>("StaticText1")->font().bold());
        QVERIFY(!Control<QLabel>("StaticText2")->font().bold());
    }

    void fitsToTheScreenDensity() {
        Open();
        const int dpi = static_cast<int>(std::lround(Form->screen()->logicalDotsPerInchY()));
        const int textHeight = TextHeight();
        qInfo("density %d, text height %d", dpi, textHeight);
        // Design sizes belong to a text height of 16. With a height of 13 the width 578 becomes
        // 470 and the height 320 becomes 260.
        const auto scaled = [&](int value) { return MulDiv(value, textHeight, 16); };
        QCOMPARE(Form->size(), QSize(scaled(578), scaled(320)));
        const struct {
            const char* Name;
            QRect Design;
        } fixed[] = {
            {"ButtonSet", {460, 252, 105, 53}},
            {"TxtIP", {352, 252, 93, 24}},
            {"TxtNewIP", {352, 280, 93, 24}},
        };
        for (const auto& control : fixed) {
            // Position and size are rounded one by one, not the right and bottom edges. At a text
            // height of 13, the button's x of 460 becomes 374 and its width of 105 becomes 85.
            const QRect expected(scaled(control.Design.x()), scaled(control.Design.y()),
                                 scaled(control.Design.width()), scaled(control.Design.height()));
            QCOMPARE(Control<QWidget>(control.Name)->geometry(), expected);
        }
        // Controls that size themselves to their text keep their scaled places.
        QCOMPARE(Control<QLabel>("Label1")->pos(), QPoint(scaled(224), scaled(256)));
        QCOMPARE(Control<QLabel>("StaticText2")->pos(), QPoint(scaled(12), scaled(280)));
        QCOMPARE(Control<QLabel>("StaticText1")->font().pixelSize(), scaled(20));
        QCOMPARE(Control<QLabel>("StaticText2")->font().pixelSize(), scaled(17));

        // The banner is never scaled; the client area cuts it off where it is smaller.
        const QLabel* banner = Control<QLabel>("Image1");
        QCOMPARE(banner->pixmap().size(), QSize(578, 238));
        QCOMPARE(banner->geometry(), Form->rect());
        // Guards against a form that ignores the density altogether: below 120 dpi it must really
        // come out smaller than designed.
        if (dpi < 120) {
            QVERIFY(Form->width() < 578);
            QVERIFY(ButtonSet()->width() < 105);
        }
        // Here scaling changes nothing, since value * 16 / 16 is the value, so the literal design
        // rectangle can be compared without relying on the arithmetic above.
        if (dpi == 120 && textHeight == 16) {
            QCOMPARE(ButtonSet()->geometry(), QRect(460, 252, 105, 53));
        }
    }

    // The labels' ink, the pixel of each that stands out most from the form's colour, reads at
    // WCAG AA whatever the desktop's theme: the one the session has (a dark GTK theme in the
    // gtk3 runs) and a dark palette as KDE's Breeze Dark sets it.
    void labelsReadInTheDesktopsTheme_data() {
        // Qt Test pairs this with the function of the same name without the suffix and runs that
        // once per row. The types of the streamed values must match the columns.
        QTest::addColumn<bool>("darkPalette");
        QTest::newRow("session's theme") << false;
        QTest::newRow("dark palette") << true;
    }

    void labelsReadInTheDesktopsTheme() {
        QFETCH(bool, darkPalette);
        // The palette belongs to the whole application, so it is kept here and put back at the end
        // for the tests that follow.
        const QPalette before = QApplication::palette();
        if (darkPalette) {
            QPalette dark = before;
            dark.setColor(QPalette::Window, QColor(49, 54, 59));
            dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
            dark.setColor(QPalette::Base, QColor(35, 38, 41));
            dark.setColor(QPalette::Text, QColor(252, 252, 252));
            dark.setColor(QPalette::Button, QColor(49, 54, 59));
            dark.setColor(QPalette::ButtonText, QColor(252, 252, 252));
            // Set before the form is built, so that the form starts under the dark theme as it
            // would on such a desktop.
            QApplication::setPalette(dark);
        }
        Open();
        const QColor themeInk = QApplication::palette().color(QPalette::WindowText);
        qInfo("theme's window text %s", qPrintable(themeInk.name()));
        const QColor window(226, 236, 240);
        for (const char* name : {"Label1", "NovaIPAddrLab", "StaticText1", "StaticText2"}) {
            const QImage shown = Control<QLabel>(name)->grab().toImage();
            // 1.0 is the ratio of a colour to itself, so background pixels never win. Smoothed
            // edges of letters have less contrast than their cores, and taking the maximum picks
            // the core; a label with no visible text stays at 1.0.
            double best = 1.0;
            QColor ink;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor pixel = shown.pixelColor(x, y);
                    const double ratio =
                        krt40::ContrastRatio({static_cast<std::uint8_t>(pixel.red()),
                                              static_cast<std::uint8_t>(pixel.green()),
                                              static_cast<std::uint8_t>(pixel.blue())},
                                             {226, 236, 240});
                    if (ratio > best) {
                        best = ratio;
                        ink = pixel;
                    }
                }
            }
            qInfo("%s: ink %s on %s, contrast %.2f", name, qPrintable(ink.name()),
                  qPrintable(window.name()), best);
            QVERIFY2(best >= krt40::MinimumTextContrast, name);
        }
        QApplication::setPalette(before);
    }

    // The keyboard's focus on the button shows: a dotted frame inside its face that the button
    // lacks without the focus, apart from the default button's frame, which both keep.
    void focusOnTheButtonShows() {
        Open();
        QVERIFY(ButtonSet()->hasFocus());
        const QImage focused = ButtonSet()->grab().toImage();
        // Tab moves the focus to a field but leaves the button the default one, so the two
        // pictures differ by the focus alone.
        QTest::keyClick(ButtonSet(), Qt::Key_Tab);
        QVERIFY(!ButtonSet()->hasFocus());
        QVERIFY(ButtonSet()->isDefault());
        const QImage unfocused = ButtonSet()->grab().toImage();
        QCOMPARE(focused.size(), unfocused.size());
        int differing = 0;
        int onTheEdge = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                    ++differing;
                    // A band three pixels wide along each side holds the default button's frame,
                    // which has to stay the same with and without the focus.
                    const bool edge =
                        x < 3 || y < 3 || x >= focused.width() - 3 || y >= focused.height() - 3;
                    onTheEdge += edge ? 1 : 0;
                }
            }
        }
        qInfo("%d pixels differ with the focus, %d of them on the button's frame", differing,
              onTheEdge);
        // A dotted frame around the face: half the pixels of its perimeter at least.
        QVERIFY(differing >= focused.width() + focused.height() - 20);
        QCOMPARE(onTheEdge, 0);
    }

    void tabCyclesButtonAndFields() {
        Open();
        // Starts from the button's first focus. Repeating the device field at the end proves that
        // the order wraps round.
        QWidget* expected[] = {TxtIP(), TxtNewIP(), ButtonSet(), TxtIP()};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void successShowsNothingAndKeepsTheFields() {
        TEmulatorThread emulator("127.0.14.1");
        Open();
        TxtIP()->setText(QStringLiteral("127.0.14.1"));
        Dialogs->SetNextConfirmAnswer(true);
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QCOMPARE(Dialogs->TakeShown(), QStringList{Question});
        QVERIFY(ButtonSet()->isEnabled());
        QCOMPARE(TxtIP()->text(), QStringLiteral("127.0.14.1"));
        QCOMPARE(TxtNewIP()->text(), QStringLiteral("10.1.2.100"));
        // The counts are read after the emulator's thread has been joined, so that it is no longer
        // changing them.
        emulator.Join();
        QCOMPARE(emulator.RequestsAccepted(), 1);
    }

    void refusalByEveryWayOfAnswering_data() {
        QTest::addColumn<TAnswer>("way");
        QTest::newRow("No") << TAnswer::NoButton;
        QTest::newRow("Escape") << TAnswer::Escape;
        QTest::newRow("title bar close") << TAnswer::TitleBarClose;
    }

    void refusalByEveryWayOfAnswering() {
        QFETCH(TAnswer, way);
        TEmulatorThread emulator("127.0.14.2");
        Open();
        TxtIP()->setText(QStringLiteral("127.0.14.2"));
        bool mainWindowBlocked = false;
        // No answer is preset here, so the recorder passes the question on to the standard dialog
        // and the helper answers that.
        TModalHelper helper([&](QMessageBox& box) {
            mainWindowBlocked =
                !Form->isEnabled() || QApplication::activeModalWidget() != Form.get();
            Answer(box, way);
        });
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QVERIFY(helper.Fired);
        QCOMPARE(helper.Seen.Caption, QStringLiteral("Confirm"));
        // The recorder's "?" is not part of the text shown in the box, so mid(1) leaves it out.
        QCOMPARE(helper.Seen.Text, Question.mid(1));
        QCOMPARE(helper.Seen.Buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        QCOMPARE(helper.Seen.DefaultButton, QStringLiteral("&Yes"));
        QCOMPARE(helper.Seen.Icon, QMessageBox::Question);
        QVERIFY(mainWindowBlocked);
        QCOMPARE(Dialogs->TakeShown(),
                 (QStringList{Question, QStringLiteral("!IP adresa nebyla nastavena.")}));
        QVERIFY(ButtonSet()->isEnabled());
        emulator.Join();
        // Counts datagrams of any kind, not accepted requests: after a refusal the device must
        // hear nothing.
        QCOMPARE(emulator.DatagramsSeen(), 0);
    }

    void messageBoxIsPlainAndEveryKeyDismissesIt_data() {
        QTest::addColumn<TAnswer>("way");
        QTest::newRow("OK") << TAnswer::OnlyButton;
        QTest::newRow("Enter") << TAnswer::Enter;
        QTest::newRow("Escape") << TAnswer::Escape;
        QTest::newRow("title bar close") << TAnswer::TitleBarClose;
    }

    void messageBoxIsPlainAndEveryKeyDismissesIt() {
        QFETCH(TAnswer, way);
        // Without this the recorder dismisses messages by itself and no box would open for the
        // helper.
        Dialogs->ShowMessagesInDialogs();
        Open();
        TxtIP()->setText(QStringLiteral("0.0.0.0"));
        TModalHelper helper([&](QMessageBox& box) { Answer(box, way); });
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QVERIFY(helper.Fired);
        QCOMPARE(helper.Seen.Caption, QString::fromStdString(krt40::ApplicationTitleOf(
                                          QCoreApplication::applicationFilePath().toStdString())));
        QCOMPARE(helper.Seen.Text, QStringLiteral("Chybná IP adresa"));
        QCOMPARE(helper.Seen.Buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(helper.Seen.DefaultButton, QStringLiteral("OK"));
        QCOMPARE(helper.Seen.Icon, QMessageBox::NoIcon);
        // The device address failed before any question.
        QCOMPARE(Dialogs->TakeShown(), QStringList{QStringLiteral("!Chybná IP adresa")});
        QVERIFY(ButtonSet()->isEnabled());
    }

    void socketsLayerFailuresReachTheMessageBox_data() {
        QTest::addColumn<krt40::test::TSocketsCall>("failing");
        QTest::addColumn<QString>("message");
        using krt40::test::TSocketsCall;
        QTest::newRow("start-up") << TSocketsCall::Startup
                                  << QStringLiteral("Winsock nelze inicializovat.");
        QTest::newRow("socket") << TSocketsCall::CreateUdpSocket
                                << QStringLiteral("Nelze pridelit socket.");
        QTest::newRow("broadcast") << TSocketsCall::EnableBroadcast << QStringLiteral("setsockopt");
        QTest::newRow("bind") << TSocketsCall::Bind << QStringLiteral("bind");
    }

    // No answer is preset and no question is expected, so each of these steps has to fail before
    // the user is asked. The counters must be zero for a failure at bind as well as at start-up: a
    // failing run gives back whatever it had taken by then.
    void socketsLayerFailuresReachTheMessageBox() {
        QFETCH(krt40::test::TSocketsCall, failing);
        QFETCH(QString, message);
        Fake.emplace(FakeLog);
        Fake->Failing.insert(failing);
        Open(*Fake);
        QTest::keyClick(Form.get(), Qt::Key_Return);
        QCOMPARE(Dialogs->TakeShown(), QStringList{QStringLiteral("!") + message});
        QCOMPARE(Fake->Startups, 0);
        QCOMPARE(Fake->OpenSockets, 0);
        QCOMPARE(Fake->Sends, 0);
    }

    void sendFailureReachesTheMessageBox() {
        Fake.emplace(FakeLog);
        // The result of the failed send appears in the message. One send is expected, so a failure
        // is not tried again, unlike a missing reply, which leads to three requests in the silent
        // device tests.
        Fake->SendResult = -1;
        Open(*Fake);
        Dialogs->SetNextConfirmAnswer(true);
        QTest::keyClick(Form.get(), Qt::Key_Return);
        QCOMPARE(Dialogs->TakeShown(), (QStringList{Question, QStringLiteral("!send vrací -1")}));
        QCOMPARE(Fake->Sends, 1);
        QCOMPARE(Fake->OpenSockets, 0);
    }

    void windowStaysAliveWhileTheSilentDeviceIsAwaited() {
        krt40::TEmulatorOptions silent;
        silent.Silent = true;
        TEmulatorThread emulator("127.0.14.3", silent);
        Open();
        TxtIP()->setText(QStringLiteral("127.0.14.3"));
        Dialogs->SetNextConfirmAnswer(true);
        bool disabledDuringWait = false;
        int repaintsDuringWait = 0;
        // Both actions, at 700 and 1500 ms, fall well inside the wait of at least 6000 ms, so the
        // locals they capture are still there when they run.
        During(700, [&] {
            disabledDuringWait = !ButtonSet()->isEnabled();
            // Three ways to start a second run: Return in a field, Enter on the keypad and a
            // click. A run started here would add a question to the notes or requests to the
            // emulator's count.
            QTest::keyClick(TxtNewIP(), Qt::Key_Return);
            QTest::keyClick(Form.get(), Qt::Key_Enter, Qt::KeypadModifier);
            QTest::mouseClick(ButtonSet(), Qt::LeftButton);
            // Replacing the selection, deleting and pasting are separate ways to change a field,
            // and each has to be refused during the wait.
            for (QLineEdit* field : {TxtIP(), TxtNewIP()}) {
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("10.9.9.9"));
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            }
            Form->move(Form->pos() + QPoint(30, 20));
        });
        During(1500, [&] {
            Form->repaint();
            ++repaintsDuringWait;
        });
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        // The click returns after the whole wait for a device that never replies. The emulator's
        // count below shows that three requests were sent in that time.
        QVERIFY(took.elapsed() >= 6000);
        QVERIFY(disabledDuringWait);
        QCOMPARE(repaintsDuringWait, 1);
        // Typed during the wait, the text went nowhere: the fields take no edit meanwhile.
        QCOMPARE(TxtNewIP()->text(), QStringLiteral("10.1.2.100"));
        QCOMPARE(TxtIP()->text(), QStringLiteral("127.0.14.3"));
        // One question only: Enter and clicks during the wait started nothing.
        QCOMPARE(Dialogs->TakeShown(),
                 (QStringList{Question, QStringLiteral("!Zařízení se nehlásí.")}));
        QVERIFY(ButtonSet()->isEnabled());
        emulator.Join();
        QCOMPARE(emulator.RequestsAccepted(), 3);
    }

    void closingDuringTheWaitLetsTheCommandFinish() {
        krt40::TEmulatorOptions silent;
        silent.Silent = true;
        TEmulatorThread emulator("127.0.14.4", silent);
        Open();
        TxtIP()->setText(QStringLiteral("127.0.14.4"));
        Dialogs->SetNextConfirmAnswer(true);
        bool visibleAfterClose = false;
        // The close request comes while the command waits. The form has to remain visible then and
        // be hidden once the command has finished, with all three requests sent.
        During(500, [&] {
            Form->close();
            visibleAfterClose = Form->isVisible();
        });
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QVERIFY(visibleAfterClose);
        emulator.Join();
        QCOMPARE(emulator.RequestsAccepted(), 3);
        // The failure's box would be closed at once by the ending application.
        QCOMPARE(Dialogs->TakeShown(), QStringList{Question});
        QVERIFY(ButtonSet()->isEnabled());
        QVERIFY(!Form->isVisible());
    }

    void enterRunsTheCommandFromAnywhereWithoutModifiers_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("runs");
        // A typed constant, because a bare Qt::NoModifier is of the enum's type and would not
        // match the column of Qt::KeyboardModifiers.
        const Qt::KeyboardModifiers alone = Qt::NoModifier;
        QTest::newRow("Return in device field") << "TxtIP" << Qt::Key_Return << alone << true;
        QTest::newRow("Return in new field") << "TxtNewIP" << Qt::Key_Return << alone << true;
        // Qt marks keypad keys with KeypadModifier, so the form must not take it for a modifier
        // held by the user, as it does Shift, Ctrl and Alt in the rows below.
        QTest::newRow("keypad Enter")
            << "TxtNewIP" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Space on button") << "ButtonSet" << Qt::Key_Space << alone << true;
        QTest::newRow("Shift+Return")
            << "TxtIP" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Return")
            << "ButtonSet" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Return")
            << "TxtIP" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Escape") << "TxtIP" << Qt::Key_Escape << alone << false;
        QTest::newRow("Space in field") << "TxtIP" << Qt::Key_Space << alone << false;
    }

    void enterRunsTheCommandFromAnywhereWithoutModifiers() {
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, runs);
        Open();
        // A device text that fails before anything is sent.
        TxtIP()->setText(QStringLiteral("0.0.0.0"));
        QWidget* target = Control<QWidget>(focus.toLatin1().constData());
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
        // The bad address turns each run into exactly one message with no question to answer, so
        // an empty list means that the key started nothing.
        const QStringList expected =
            runs ? QStringList{QStringLiteral("!Chybná IP adresa")} : QStringList{};
        QCOMPARE(Dialogs->TakeShown(), expected);
        QVERIFY(Form->isVisible());
    }

    void focusGoesBackWhereTheRunBegan_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Space on the button") << "ButtonSet" << Qt::Key_Space;
        QTest::newRow("Return on the button") << "ButtonSet" << Qt::Key_Return;
        QTest::newRow("Return in the device field") << "TxtIP" << Qt::Key_Return;
        QTest::newRow("Return in the new field") << "TxtNewIP" << Qt::Key_Return;
    }

    // Space, the key that starts a run from the first focus, starts the next one too, and a
    // field is given back with its whole text selected, so that typing replaces it.
    void focusGoesBackWhereTheRunBegan() {
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        Open();
        // A device text that fails before anything is sent.
        TxtIP()->setText(QStringLiteral("0.0.0.0"));
        QWidget* target = Control<QWidget>(focus.toLatin1().constData());
        // Focus by Tab would select the field's text by itself. The mouse reason and the cursor
        // placed at 2 leave no selection, so one found after the run was made by the run.
        target->setFocus(Qt::MouseFocusReason);
        if (auto* field = qobject_cast<QLineEdit*>(target)) {
            field->setCursorPosition(2);
        }
        for (int run = 0; run < 2; ++run) {
            // The key goes to whatever has the focus, not to the target, so the second round works
            // only if the first one gave the focus back.
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(Dialogs->TakeShown(), QStringList{QStringLiteral("!Chybná IP adresa")});
            QCOMPARE(QApplication::focusWidget(), target);
            if (auto* field = qobject_cast<QLineEdit*>(target)) {
                QCOMPARE(field->selectedText(), field->text());
            }
        }
        QCOMPARE(TxtIP()->text(), QStringLiteral("0.0.0.0"));
    }

    void tabIntoAFieldSelectsItsWholeText() {
        Open();
        for (QLineEdit* field : {TxtIP(), TxtNewIP()}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), field);
            QCOMPARE(field->selectedText(), field->text());
        }
    }

    // A close asked for while the question is open (as a program closing the window would ask)
    // is refused: the question stays, and its result is shown as usual.
    void closeIsRefusedWhileADialogIsOpen() {
        TEmulatorThread emulator("127.0.14.5");
        Open();
        TxtIP()->setText(QStringLiteral("127.0.14.5"));
        bool stayedOpen = false;
        TModalHelper helper([&](QMessageBox& box) {
            Form->close();
            // Looked at while the question is still open. Unlike a close during the wait for the
            // device, this one is not carried out later: the form is still visible after the
            // command.
            stayedOpen = box.isVisible() && Form->isVisible();
            box.button(QMessageBox::No)->click();
        });
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QVERIFY(helper.Fired);
        QVERIFY(stayedOpen);
        QCOMPARE(Dialogs->TakeShown(),
                 (QStringList{Question, QStringLiteral("!IP adresa nebyla nastavena.")}));
        QVERIFY(Form->isVisible());
        QVERIFY(ButtonSet()->isEnabled());
        emulator.Join();
        QCOMPARE(emulator.DatagramsSeen(), 0);
    }

    void hugeAndOddTextsInTheFieldsGoThroughWhole() {
        Fake.emplace(FakeLog);
        Open(*Fake);
        // 1 << 20 is 1048576 characters, far above the 32767 that a QLineEdit holds by default, so
        // the form must have raised the limit for the size check below to pass.
        const QString huge(1 << 20, QLatin1Char('9'));
        // Twelve characters with a NUL as the eighth. Text passed on as a C string would end after
        // "10.1.2.", and the comparison of whole strings below would fail.
        const QString withNul = QStringLiteral("10.1.2.") + QChar(0) + QStringLiteral("evil");
        TxtIP()->setText(huge);
        TxtNewIP()->setText(huge);
        QCOMPARE(TxtIP()->text().size(), huge.size());
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QCOMPARE(Dialogs->TakeShown(), QStringList{QStringLiteral("!Chybná IP adresa")});
        QCOMPARE(Fake->LookedUp.back().size(), std::size_t{1} << 20);

        TxtIP()->setText(withNul);
        // Puts a letter outside ASCII and a control character before the same text. The device
        // address fails first, so its text is the last one looked up and the notes hold a single
        // message.
        TxtNewIP()->setText(QStringLiteral("\u017e\u0007") + withNul);
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QCOMPARE(Dialogs->TakeShown(), QStringList{QStringLiteral("!Chybná IP adresa")});
        QCOMPARE(Fake->LookedUp.back(), withNul.toStdString());
        QCOMPARE(Fake->Startups, 0);
    }

    void nameAsNewAddressIsAskedAboutAsZero() {
        // A layer of its own: an emulator in this process would hold a start-up of the real one.
        Fake.emplace(FakeLog);
        Fake->Hosts["device.local"] = krt40::ParseIPAddress("10.1.2.250");
        Fake->Hosts["new.local"] = krt40::ParseIPAddress("10.1.2.100");
        // A reply to each send ends the wait at once, and the notes then hold the question and no
        // message.
        Fake->ReplyToEachSend = std::vector<std::uint8_t>{0, 0, 7, 0};
        Open(*Fake);
        TxtIP()->setText(QStringLiteral("device.local"));
        TxtNewIP()->setText(QStringLiteral("new.local"));
        Dialogs->SetNextConfirmAnswer(true);
        QTest::mouseClick(ButtonSet(), Qt::LeftButton);
        QCOMPARE(Dialogs->TakeShown(),
                 QStringList{QStringLiteral("?Opravdu provést změnu IP adresy na 0.0.0.0 ?")});
        QCOMPARE(Fake->SentTo.at(0).Address, krt40::ParseIPAddress("10.1.2.250"));
        const std::vector<std::uint8_t> address(Fake->Sent.at(0).begin() + 26,
                                                Fake->Sent.at(0).begin() + 31);
        QCOMPARE(address, (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF}));
    }
};

int main(int argc, char** argv) {
    // Comes before the QApplication is constructed, while PrepareApplication comes after it and
    // before any form is built.
    krt40::PrepareEnvironment();
    QApplication application(argc, argv);
    krt40::PrepareApplication();
    // The form's own close ends the program; here the test runner must live on.
    QApplication::setQuitOnLastWindowClosed(false);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"

// SPDX-License-Identifier: MIT
// Linked into a window program, reports its start-up on standard output and ends it: the moment
// its first window was shown (Qt asks the window system to map it right after), the moment of
// its first paint, both on the steady clock, and its resident memory once that paint is done.
// Installed while the application object is built, so the program itself is left as it is.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

long long SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

class TStartupProbe final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && ShownAt == 0 && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            ShownAt = SteadyNanoseconds();
        } else if (event->type() == QEvent::Paint && PaintedAt == 0) {
            PaintedAt = SteadyNanoseconds();
            // Reported once the whole first frame has been painted and handed on.
            QTimer::singleShot(0, this, [this] {
                std::printf("startup %lld %lld %ld\n", ShownAt, PaintedAt, ResidentKilobytes());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long ShownAt = 0;
    long long PaintedAt = 0;
};

void InstallStartupProbe() {
    QCoreApplication::instance()->installEventFilter(
        new TStartupProbe(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallStartupProbe)

// SPDX-License-Identifier: MIT
// Measures the window: its start-up against a bare Qt window of the same shape (time to the
// window shown and to its first paint, resident memory), and how late posted events are handled
// while the command waits for a silent device, with the window's wait and, for comparison, with
// sleep-then-dispatch.
// Run on a display, e.g.: tests/gui/with_xvfb.sh 120 build/release/bench/window_bench
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/qt/application_setup.h"
#include "app/qt/main_form.h"
#include "bench/startup_comparison.h"
#include "protocol/device_exchange.h"
#include "tests/gui/recording_dialogs.h"
#include "tools/emulator/emulator_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

class TStampedEvent final : public QEvent {
public:
    static inline const Type Kind = static_cast<Type>(QEvent::registerEventType());
    TStampedEvent() : QEvent(Kind), Posted(Clock::now()) {}
    Clock::time_point Posted;
};

// Collects how long each stamped event waited before it was handled.
class TLatencySink final : public QObject {
public:
    std::vector<double> Latencies;
    bool event(QEvent* event) override {
        if (event->type() == TStampedEvent::Kind) {
            const auto waited = Clock::now() - static_cast<TStampedEvent*>(event)->Posted;
            Latencies.push_back(std::chrono::duration<double, std::milli>(waited).count());
            return true;
        }
        return QObject::event(event);
    }
};

// Posts a stamped event every 3 ms from another thread, as input would arrive.
class TPoster {
public:
    explicit TPoster(TLatencySink& sink)
        : Thread([this, &sink] {
              while (!Stop.load()) {
                  QCoreApplication::postEvent(&sink, new TStampedEvent);
                  std::this_thread::sleep_for(std::chrono::milliseconds(3));
              }
          }) {}
    ~TPoster() {
        Stop = true;
        Thread.join();
    }

private:
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

void Report(const char* what, std::vector<double> latencies) {
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double fraction) {
        return latencies[static_cast<std::size_t>(fraction *
                                                  static_cast<double>(latencies.size() - 1))];
    };
    std::printf("%s: %zu events, median %.2f ms, p99 %.2f ms, max %.2f ms\n", what,
                latencies.size(), at(0.5), at(0.99), latencies.back());
}

// The older design's wait: sleep the whole interval, then handle what is pending.
class TSleepThenDispatch final : public krt40::TExchangeEvents {
public:
    void WaitBeforePoll() override {
        std::this_thread::sleep_for(krt40::PollInterval);
        QCoreApplication::processEvents();
    }
};

}  // namespace

int main(int argc, char** argv) {
    krt40::PrepareEnvironment();
    QApplication application(argc, argv);
    krt40::PrepareApplication();
    constexpr const char* Device = "127.0.20.2";
    krt40::bench::CompareStartup(QStringLiteral(KRT40_WINDOW_STARTUP),
                                 QStringLiteral(KRT40_BARE_WINDOW), 30);

    // The question answered and the failure's message dismissed without a dialog.
    krt40::test::TRecordingDialogs dialogs;
    krt40::TMainForm form(krt40::SystemSockets(), dialogs);
    form.show();
    QTimer::singleShot(1000, [&] {
        krt40::TEmulatorOptions silent;
        silent.Silent = true;
        krt40::TEmulatorOptions flood;
        flood.ShortBefore = 3334;
        flood.WrongTagBefore = 3333;
        flood.OversizeBefore = 3333;
        form.findChild<QLineEdit*>(QStringLiteral("TxtIP"))->setText(QString::fromLatin1(Device));
        const auto measure = [&](const char* what, const krt40::TEmulatorOptions& options) {
            krt40::TEmulatorThread device(Device, options);
            dialogs.SetNextConfirmAnswer(true);
            TLatencySink sink;
            {
                TPoster poster(sink);
                form.findChild<QPushButton*>(QStringLiteral("ButtonSet"))->click();
            }
            Report(what, sink.Latencies);
        };
        measure("events during the window's wait, silent device", silent);
        measure("events during the window's wait, 10,000 junk datagrams a request", flood);
        krt40::TEmulatorThread device(Device, silent);

        TLatencySink oldSink;
        {
            krt40::TDeviceLink link = krt40::OpenDeviceLink(Device);
            TPoster poster(oldSink);
            TSleepThenDispatch wait;
            try {
                krt40::SendRequest(link, krt40::BuildSetAddressRequest(krt40::TIPv4Address()),
                                   wait);
            } catch (const krt40::EAbort&) {
            }
        }
        Report("events during sleep-then-dispatch, for comparison", oldSink.Latencies);
        QApplication::quit();
    });
    QApplication::exec();
    return 0;
}

// SPDX-License-Identifier: MIT
#include "bench/startup_comparison.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace krt40::bench {
namespace {

// Runs two window programs as child processes, reads the one-line report each prints, and
// tabulates the medians. CompareStartup gathers the runs in two vectors where equal indexes belong
// to the same pair, and PrintRow relies on that for its ratios. A run that fails throws, which
// ends the comparison before the table is printed.
struct TStartup {
    double ShownMs = 0;
    double PaintedMs = 0;
    double ResidentKib = 0;
};

// One run, timed from just before the process is started. What the program writes to its
// error output is shown only when the run fails, so that its warnings do not hide the table.
TStartup MeasureStartup(const QString& program) {
    QProcess process;
    // The child reports raw steady-clock readings, so the start is taken from the same clock, in
    // nanoseconds since its epoch, to be subtracted from them.
    const long long startedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    process.start(program, {});
    // False when the program could not start or still runs after 10 seconds; both count as a
    // failed run below.
    const bool ended = process.waitForFinished(10000);
    std::istringstream report(process.readAllStandardOutput().toStdString());
    std::string tag;
    long long shownAt = 0;
    long long paintedAt = 0;
    long resident = 0;
    report >> tag >> shownAt >> paintedAt >> resident;
    // Output that is empty or begins with another word leaves a different tag, so it is not taken
    // for a report.
    if (!ended || process.exitCode() != 0 || tag != "startup") {
        throw std::runtime_error("no start-up report from " + program.toStdString() + ":\n" +
                                 process.readAllStandardError().toStdString());
    }
    return {static_cast<double>(shownAt - startedAt) / 1e6,
            static_cast<double>(paintedAt - startedAt) / 1e6, static_cast<double>(resident)};
}

// Takes a copy because it sorts. The values must not be empty; for 3, 1, 2, 10 the middle two are
// 2 and 3, giving 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The member pointer picks the figure, so one function prints each row. Both vectors must be
// equally long.
void PrintRow(const char* what, const char* unit, const std::vector<TStartup>& program,
              const std::vector<TStartup>& yardstick, double TStartup::*figure) {
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.size(); ++i) {
        ours.push_back(program[i].*figure);
        theirs.push_back(yardstick[i].*figure);
        ratios.push_back(program[i].*figure / yardstick[i].*figure);
    }
    // The two ratios differ: with 100 and 300 against 50 and 100, the medians give 200 / 75 =
    // 2.67, while the pairs give 2 and 3, median 2.50. The second compares only neighbouring runs,
    // so slow drift of the machine affects it less.
    std::printf("  %-18s %9.1f %-3s %9.1f %-3s %6.2f   %6.2f\n", what, Median(ours), unit,
                Median(theirs), unit, Median(ours) / Median(theirs), Median(ratios));
}

}  // namespace

// The first run of each program is thrown away, so that loading its files from disk for the first
// time does not count.
void CompareStartup(const QString& program, const QString& yardstick, int pairs) {
    MeasureStartup(program);
    MeasureStartup(yardstick);
    std::vector<TStartup> ours;
    std::vector<TStartup> theirs;
    // Each pair in alternating order, so that neither always runs on a warmer machine.
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            ours.push_back(MeasureStartup(program));
            theirs.push_back(MeasureStartup(yardstick));
        } else {
            theirs.push_back(MeasureStartup(yardstick));
            ours.push_back(MeasureStartup(program));
        }
    }
    std::printf("start-up, %d pairs after one warm-up each, medians from just before the start:\n",
                pairs);
    std::printf("  %-18s %13s %13s %6s %8s\n", "", "window", "bare Qt", "ratio", "of pairs");
    PrintRow("window shown", "ms", ours, theirs, &TStartup::ShownMs);
    PrintRow("first paint", "ms", ours, theirs, &TStartup::PaintedMs);
    PrintRow("resident memory", "KiB", ours, theirs, &TStartup::ResidentKib);
}

}  // namespace krt40::bench

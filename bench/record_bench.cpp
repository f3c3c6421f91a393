// SPDX-License-Identifier: MIT
// What keeping a plan's record costs each line: the report's row saying a line is being sent
// and its own row as it ends, with 256 lines in flight, as the run writes them (each row in the
// system at once, the disk given them by a thread of their own, many to a sync), against rows
// appended and never synced, and rows each synced before the next.
// Usage: record_bench [FOLDER [LINES]]   (default: the current folder, 16384 lines)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plan/report_file.h"
#include "plan/report_format.h"
#include "platform/files/durable_file.h"

namespace {

using namespace krt40;
using TClock = std::chrono::steady_clock;

constexpr std::size_t InFlight = 256;

struct TFigures {
    double Seconds = 0;
    std::size_t Rows = 0;
    std::size_t Syncs = 0;
};

std::vector<TPlanLine> Lines(std::size_t count) {
    std::vector<TPlanLine> lines;
    for (std::size_t i = 0; i < count; ++i) {
        const auto high = static_cast<std::uint8_t>(i >> 8);
        const auto low = static_cast<std::uint8_t>(i);
        const TIPv4Address device = TIPv4Address::FromBytes({10, 7, high, low});
        const TIPv4Address newAddress = TIPv4Address::FromBytes({10, 8, high, low});
        lines.push_back(
            {i + 1, FormatIPAddress(device), FormatIPAddress(newAddress), device, newAddress});
    }
    return lines;
}

TLineResult Acknowledged(const TPlanLine& line) {
    TLineResult result;
    result.Outcome = TLineOutcome::Acknowledged;
    result.Message = "Zařízení potvrdilo novou IP adresu " + FormatIPAddress(line.NewAddress) + ".";
    result.Attempts = 1;
    result.Sent = 1;
    result.Elapsed = std::chrono::milliseconds(100);
    return result;
}

// Each line begins InFlight lines before it ends, as a plan with --jobs 256 runs.
template <typename TBegin, typename TEnd>
double Run(const std::vector<TPlanLine>& lines, TBegin begin, TEnd end) {
    const auto start = TClock::now();
    for (std::size_t i = 0; i < lines.size() + InFlight; ++i) {
        if (i >= InFlight) {
            end(lines[i - InFlight]);
        }
        if (i < lines.size()) {
            begin(lines[i]);
        }
    }
    return std::chrono::duration<double>(TClock::now() - start).count();
}

TFigures AsTheRunWrites(const std::filesystem::path& path, const std::vector<TPlanLine>& lines) {
    TReportFile report(path.string(), ',');
    if (report.Prepare("-") || !report.Begin()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return {};
    }
    TFigures figures;
    figures.Seconds = Run(
        lines, [&](const TPlanLine& line) { report.Sending(line); },
        [&](const TPlanLine& line) { report.AddRow(line, Acknowledged(line)); });
    figures.Rows = 2 * lines.size();
    figures.Syncs = report.Syncs();
    return figures;
}

// Rows appended to a file directly, each synced before the next when asked.
TFigures Appended(const std::filesystem::path& path, const std::vector<TPlanLine>& lines,
                  bool syncEach) {
    std::filesystem::remove(path);
    std::optional<TDurableFile> file = TDurableFile::OpenAppend(path);
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return {};
    }
    TFigures figures;
    const auto put = [&](const std::string& row) {
        file->Append(row);
        if (syncEach) {
            file->Sync();
            ++figures.Syncs;
        }
    };
    TLineResult sending;
    sending.Outcome = TLineOutcome::Sending;
    figures.Seconds = Run(
        lines, [&](const TPlanLine& line) { put(CsvRow(',', line, sending)); },
        [&](const TPlanLine& line) { put(CsvRow(',', line, Acknowledged(line))); });
    figures.Rows = 2 * lines.size();
    file->Close();
    return figures;
}

void Print(const char* what, const TFigures& figures) {
    std::printf("%-46s %8zu rows %8.3f s %9.2f us/row %7zu syncs\n", what, figures.Rows,
                figures.Seconds, figures.Rows ? 1e6 * figures.Seconds / figures.Rows : 0.0,
                figures.Syncs);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 16384;
    const std::vector<TPlanLine> lines = Lines(count);
    const std::filesystem::path report = folder / "record-bench-report.csv";
    std::printf("%zu lines, %zu in flight, in %s\n", count, InFlight, folder.c_str());
    Print("as the run writes (synced behind the writer)", AsTheRunWrites(report, lines));
    Print("appended, never synced", Appended(report, lines, false));
    // Each sync costs the disk's latency; the first 1024 lines show it.
    const std::vector<TPlanLine> few(lines.begin(),
                                     lines.begin() + std::min<std::size_t>(count, 1024));
    Print("appended, each synced before the next", Appended(report, few, true));
    std::filesystem::remove(report);
    return 0;
}

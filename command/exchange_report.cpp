// SPDX-License-Identifier: MIT
#include "command/exchange_report.h"

#include "text/hex_dump.h"

namespace krt40 {

TExchangeReportUi::TExchangeReportUi(TExchangeShown shown,
                                     std::function<void(const std::string&)> write)
    : Shown(shown), Write(std::move(write)) {}

std::string SendNote(TExchangeShown shown, int attempt, std::span<const std::uint8_t> request) {
    std::string note;
    // Every send carries the same request, so it is shown once.
    if (shown.Dumps && attempt == 1) {
        note = "požadavek (" + std::to_string(request.size()) + " B):\n" + HexDump(request);
    }
    if (shown.Sends) {
        note += "odesílám požadavek " + std::to_string(attempt) + '/' +
                std::to_string(SendAttempts) + '\n';
    }
    return note;
}

std::string DatagramNote(TExchangeShown shown, std::span<const std::uint8_t> datagram,
                         const std::optional<TSocketAddress>& elsewhere) {
    if (!shown.Dumps) {
        return {};
    }
    const std::string from = elsewhere ? " z " + FormatIPAddress(elsewhere->Address) + ":" +
                                             std::to_string(elsewhere->Port) + ", ne ze zařízení"
                                       : std::string();
    return "přijato (" + std::to_string(datagram.size()) + " B)" + from + ":\n" + HexDump(datagram);
}

void TExchangeReportUi::BeforeSend(int attempt, std::span<const std::uint8_t> request) {
    if (attempt == 1) {
        FirstSend = std::chrono::steady_clock::now();
    }
    Begun = attempt;
    WriteNote(SendNote(Shown, attempt, request));
}

void TExchangeReportUi::DatagramReceived(std::span<const std::uint8_t> datagram) {
    WriteNote(DatagramNote(Shown, datagram));
}

void TExchangeReportUi::WriteNote(const std::string& note) {
    if (!note.empty()) {
        Write(note);
    }
}

int TExchangeReportUi::Sent(const std::optional<TFailureStep>& failure) const {
    return failure == TFailureStep::Send ? Begun - 1 : Begun;
}

std::chrono::milliseconds TExchangeReportUi::Elapsed() const {
    if (Begun == 0) {
        return std::chrono::milliseconds{0};
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 FirstSend);
}

}  // namespace krt40

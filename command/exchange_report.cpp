// SPDX-License-Identifier: MIT
#include "command/exchange_report.h"

#include "text/hex_dump.h"

namespace krt40 {

// Follows an exchange through its events, writing the dumps and send notices that Shown asks for.
// Whatever is shown, BeforeSend records the attempt and the time of the first one, from which Sent
// and Elapsed are worked out.
TExchangeReportUi::TExchangeReportUi(TExchangeShown shown,
                                     std::function<void(const std::string&)> write)
    : Shown(shown), Write(std::move(write)) {}

void TExchangeReportUi::BeforeSend(int attempt, std::span<const std::uint8_t> request) {
    if (attempt == 1) {
        FirstSend = std::chrono::steady_clock::now();
    }
    Begun = attempt;
    // Every send carries the same request, so it is shown once.
    if (Shown.Dumps && attempt == 1) {
        Write("požadavek (" + std::to_string(request.size()) + " B):\n" + HexDump(request));
    }
    if (Shown.Sends) {
        Write("odesílám požadavek " + std::to_string(attempt) + '/' + std::to_string(SendAttempts) +
              '\n');
    }
}

void TExchangeReportUi::DatagramReceived(std::span<const std::uint8_t> datagram) {
    if (Shown.Dumps) {
        Write("přijato (" + std::to_string(datagram.size()) + " B):\n" + HexDump(datagram));
    }
}

// BeforeSend counts an attempt before its datagram leaves, so a failure in sending takes one off:
// failing at attempt 2 gives 1.
int TExchangeReportUi::Sent(const std::optional<TFailureStep>& failure) const {
    return failure == TFailureStep::Send ? Begun - 1 : Begun;
}

// Zero before the first send, when FirstSend holds no time yet. Later it grows with each call, as
// no end is recorded.
std::chrono::milliseconds TExchangeReportUi::Elapsed() const {
    if (Begun == 0) {
        return std::chrono::milliseconds{0};
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 FirstSend);
}

}  // namespace krt40

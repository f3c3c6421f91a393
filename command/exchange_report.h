// SPDX-License-Identifier: MIT
// What the command line shows of an exchange: the sends and, with -v, the bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "command/set_address_command.h"

namespace krt40 {

// What the command line tells of an exchange as it goes.
struct TExchangeShown {
    // "odesílám požadavek 2/3" before each send.
    bool Sends = false;
    // The request and each datagram received, in hex (-v).
    bool Dumps = false;
};

// The side of the set-address command that both modes share: no button, real waits, and the
// exchange told as it goes. Each text handed to write is whole lines, one event at a time, so
// that a plan can put each exchange's lines together under its line's tag.
class TExchangeReportUi : public TSetAddressUi {
public:
    TExchangeReportUi(TExchangeShown shown, std::function<void(const std::string&)> write);

    void SetButtonEnabled(bool) override {}
    void WaitBeforePoll() override { Wait.WaitBeforePoll(); }
    void BeforeSend(int attempt, std::span<const std::uint8_t> request) override;
    void DatagramReceived(std::span<const std::uint8_t> datagram) override;

    // The sends begun: the last one made, the one answered when acknowledged.
    int Attempts() const { return Begun; }
    // The requests that went out: a failed send is the last one begun, and it did not.
    int Sent(const std::optional<TFailureStep>& failure) const;
    // From the first send until now; zero before it.
    std::chrono::milliseconds Elapsed() const;

private:
    TExchangeShown Shown;
    std::function<void(const std::string&)> Write;
    TSleepingWait Wait;
    int Begun = 0;
    std::chrono::steady_clock::time_point FirstSend;
};

}  // namespace krt40

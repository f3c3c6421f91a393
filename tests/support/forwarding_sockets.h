// SPDX-License-Identifier: MIT
// A sockets layer that passes each call on, for tests that watch or change a few.
#pragma once

#include <functional>
#include <utility>

#include "platform/sockets/sockets.h"

namespace krt40::test {

// A sockets layer that hands every call to another; a test overrides the calls it watches or
// changes.
class TForwardingSockets : public TSocketsLayer {
public:
    explicit TForwardingSockets(TSocketsLayer& inner) : Inner(inner) {}

    int Startup() override { return Inner.Startup(); }
    void Cleanup() override { Inner.Cleanup(); }
    int StartupsHeld() const override { return Inner.StartupsHeld(); }
    TSocketHandle CreateUdpSocket() override { return Inner.CreateUdpSocket(); }
    int EnableBroadcast(TSocketHandle socket) override { return Inner.EnableBroadcast(socket); }
    int Bind(TSocketHandle socket, const TSocketAddress& local) override {
        return Inner.Bind(socket, local);
    }
    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        return Inner.SendTo(socket, datagram, destination);
    }
    int WaitReadable(TSocketHandle socket, std::chrono::microseconds timeout) override {
        return Inner.WaitReadable(socket, timeout);
    }
    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override {
        return Inner.ReceiveFrom(socket, buffer, sender);
    }
    void CloseSocket(TSocketHandle socket) override { Inner.CloseSocket(socket); }
    std::optional<TIPv4Address> LookupHost(const std::string& name) override {
        return Inner.LookupHost(name);
    }
    std::optional<std::vector<TLocalNetwork>> LocalNetworks() override {
        return Inner.LocalNetworks();
    }
    std::unique_ptr<TReadinessWait> OpenReadinessWait() override {
        return Inner.OpenReadinessWait();
    }

private:
    TSocketsLayer& Inner;
};

// A sockets layer with something done at each send, before it goes out: a look taken, a signal
// raised.
class TSendWatch final : public TForwardingSockets {
public:
    TSendWatch(TSocketsLayer& inner, std::function<void()> onSend)
        : TForwardingSockets(inner), OnSend(std::move(onSend)) {}

    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        OnSend();
        return TForwardingSockets::SendTo(socket, datagram, destination);
    }

private:
    std::function<void()> OnSend;
};

}  // namespace krt40::test

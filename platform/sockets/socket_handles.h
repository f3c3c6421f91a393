// SPDX-License-Identifier: MIT
// The sockets layer's start-up and its sockets held by RAII.
#pragma once

#include "platform/sockets/sockets.h"

namespace krt40 {

// One start-up of the sockets layer, released when the holder goes.
class TSocketsStartup {
public:
    TSocketsStartup() = default;
    // Holds a start-up when the layer could be started; test with operator bool.
    static TSocketsStartup Acquire(TSocketsLayer& layer);

    TSocketsStartup(TSocketsStartup&& other) noexcept;
    TSocketsStartup& operator=(TSocketsStartup&& other) noexcept;
    TSocketsStartup(const TSocketsStartup&) = delete;
    TSocketsStartup& operator=(const TSocketsStartup&) = delete;
    ~TSocketsStartup() { Reset(); }

    explicit operator bool() const { return Layer != nullptr; }
    void Reset() noexcept;

private:
    explicit TSocketsStartup(TSocketsLayer& layer) : Layer(&layer) {}
    TSocketsLayer* Layer = nullptr;
};

// Sole owner of a socket handle.
class TSocket {
public:
    TSocket() = default;
    TSocket(TSocketsLayer& layer, TSocketHandle handle) : Layer(&layer), Handle(handle) {}

    TSocket(TSocket&& other) noexcept;
    TSocket& operator=(TSocket&& other) noexcept;
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    ~TSocket() { Reset(); }

    explicit operator bool() const { return Handle != InvalidSocketHandle; }
    TSocketHandle Get() const { return Handle; }
    TSocketHandle Release() noexcept;
    void Reset() noexcept;

private:
    TSocketsLayer* Layer = nullptr;
    TSocketHandle Handle = InvalidSocketHandle;
};

}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "platform/sockets/socket_handles.h"

#include <utility>

namespace krt40 {

// Moves and releases the two RAII holders, so that one start-up gets one Cleanup and one handle
// one CloseSocket. Moving empties the source, and Reset empties the holder, so a later Reset or
// destructor does nothing.
TSocketsStartup TSocketsStartup::Acquire(TSocketsLayer& layer) {
    if (layer.Startup() != 0) {
        return {};
    }
    return TSocketsStartup(layer);
}

TSocketsStartup::TSocketsStartup(TSocketsStartup&& other) noexcept
    : Layer(std::exchange(other.Layer, nullptr)) {}

TSocketsStartup& TSocketsStartup::operator=(TSocketsStartup&& other) noexcept {
    if (this != &other) {
        // Gives back the start-up held so far, which overwriting Layer would leak.
        Reset();
        Layer = std::exchange(other.Layer, nullptr);
    }
    return *this;
}

void TSocketsStartup::Reset() noexcept {
    if (Layer != nullptr) {
        std::exchange(Layer, nullptr)->Cleanup();
    }
}

TSocket::TSocket(TSocket&& other) noexcept
    : Layer(other.Layer), Handle(std::exchange(other.Handle, InvalidSocketHandle)) {}

TSocket& TSocket::operator=(TSocket&& other) noexcept {
    if (this != &other) {
        Reset();
        // Handle and layer move together, since Reset closes the handle through Layer.
        Layer = other.Layer;
        Handle = std::exchange(other.Handle, InvalidSocketHandle);
    }
    return *this;
}

TSocketHandle TSocket::Release() noexcept {
    return std::exchange(Handle, InvalidSocketHandle);
}

void TSocket::Reset() noexcept {
    if (Handle != InvalidSocketHandle) {
        Layer->CloseSocket(std::exchange(Handle, InvalidSocketHandle));
    }
}

}  // namespace krt40

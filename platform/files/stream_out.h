// SPDX-License-Identifier: MIT
// Writing to an output that may keep the writer waiting: a pipe, a named pipe, a terminal, a
// device or a descriptor the program was started with, never longer than the writer allows.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/files/descriptor.h"

namespace krt40 {

// How long a place that takes nothing is waited for, with no request to end the program.
inline constexpr std::chrono::seconds StreamStallLimit{30};

// How long a write may wait for a place that takes nothing.
struct TStreamPatience {
    // How many requests to end the program have come so far: a wait ends once the count grows
    // past what it was when the write began. Nothing counts when not given.
    std::function<unsigned()> Requests;
    // A place that has taken nothing for this long is given up.
    std::chrono::milliseconds Stall = StreamStallLimit;
    // Told once a write has waited a second, so that a person knows what the program waits for.
    std::function<void()> Waiting;
};

enum class TStreamWrite { Whole, Failed, Stopped, Stalled };

class TStreamOut {
public:
    enum class TOpenFault { NoReader, Failed };

    // Opens a place that is no plain file to write to it; a named pipe that no one reads is
    // refused, since opening it would wait for a reader.
    static TStreamOut Open(const std::filesystem::path& path, std::optional<TOpenFault>& fault);
    // Writes where the open descriptor writes, in order after what it has written already; for
    // a plain file at its place there, appended where the descriptor appends.
    static std::optional<TStreamOut> OfDescriptor(int descriptor);

    explicit operator bool() const { return static_cast<bool>(Descriptor); }
    bool IsTerminal() const;

    // The whole text, waiting between parts as patience allows; what was not taken by the end
    // is lost.
    TStreamWrite Write(std::string_view text, const TStreamPatience& patience);

private:
    TStreamOut() = default;
    TStreamOut(int descriptor, bool socket) : Descriptor(descriptor), Socket(socket) {}

    TDescriptor Descriptor;
    // Written with a flag that keeps each send from waiting, the socket being shared.
    bool Socket = false;
};

}  // namespace krt40

// SPDX-License-Identifier: MIT
// Sole ownership of a POSIX file descriptor, closed when its owner goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace krt40 {

class TDescriptor {
public:
    explicit TDescriptor(int descriptor = -1) : Descriptor(descriptor) {}
    TDescriptor(TDescriptor&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        std::swap(Descriptor, other.Descriptor);
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
    }

    explicit operator bool() const { return Descriptor >= 0; }
    int Get() const { return Descriptor; }

private:
    int Descriptor = -1;
};

}  // namespace krt40

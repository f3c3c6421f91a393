// SPDX-License-Identifier: MIT
// An open file descriptor that one object owns and closes when it goes.
#pragma once

#include <utility>

namespace krt40 {

class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int descriptor) : Descriptor(descriptor) {}
    TDescriptor(TDescriptor&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            Descriptor = std::exchange(other.Descriptor, -1);
        }
        return *this;
    }
    ~TDescriptor() { Close(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    explicit operator bool() const { return Descriptor >= 0; }
    int Get() const { return Descriptor; }

    // Closes it now; false when the system reports that earlier writes failed after all.
    bool Close();

private:
    int Descriptor = -1;
};

}  // namespace krt40

// SPDX-License-Identifier: MIT
#pragma once

namespace krt40 {

// Catches SIGINT (Ctrl+C) and SIGTERM for as long as it lives, so that a running plan can end in
// order and report every line; the previous handlers come back afterwards. One at a time.
class TInterruptCatch {
public:
    TInterruptCatch();
    ~TInterruptCatch();
    TInterruptCatch(const TInterruptCatch&) = delete;
    TInterruptCatch& operator=(const TInterruptCatch&) = delete;

    bool Requested() const;
};

}  // namespace krt40

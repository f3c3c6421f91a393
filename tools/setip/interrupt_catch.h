// SPDX-License-Identifier: MIT
#pragma once

namespace krt40 {

// Catches the requests to end the program for as long as it lives, so that a running plan can
// end in order and report every line: SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal or the
// SSH session went away); on Windows the console's Ctrl+C, Ctrl+Break, closing, log-off and
// shut-down. The previous handling comes back afterwards. One at a time.
class TInterruptCatch {
public:
    TInterruptCatch();
    ~TInterruptCatch();
    TInterruptCatch(const TInterruptCatch&) = delete;
    TInterruptCatch& operator=(const TInterruptCatch&) = delete;

    bool Requested() const;
};

}  // namespace krt40

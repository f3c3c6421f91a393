// SPDX-License-Identifier: MIT
// Requests to end the program caught, so that a plan ends in order.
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

// Keeps a reader of standard output or error that went away (a pipe to tee when SSH drops)
// from ending the program midway, as SIGPIPE would on POSIX: the write fails instead, and a
// failed write is told at the end. The previous handling comes back afterwards. Windows has no
// such signal.
class TBrokenPipeIgnore {
public:
    TBrokenPipeIgnore();
    // NOLINTNEXTLINE(performance-trivially-destructible): trivial on Windows only.
    ~TBrokenPipeIgnore();
    TBrokenPipeIgnore(const TBrokenPipeIgnore&) = delete;
    TBrokenPipeIgnore& operator=(const TBrokenPipeIgnore&) = delete;
};

}  // namespace krt40

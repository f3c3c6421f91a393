// SPDX-License-Identifier: MIT
// The terminal that krt40-setip talks to.
#pragma once

#include <istream>
#include <ostream>

namespace krt40 {

// The terminal the command line talks to.
struct TConsole {
    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;
    // A person typing an answer ends the question's line; anything else needs it ended for them.
    bool InIsTerminal = false;
    // Progress of the sends is shown only to a person.
    bool ErrIsTerminal = false;
    // Data written for scripts is made terminal-safe when a person reads it instead.
    bool OutIsTerminal = false;
};

}  // namespace krt40

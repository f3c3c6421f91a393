// SPDX-License-Identifier: MIT
// An address as the tests write it: its dotted form, which a test knows to be one.
#pragma once

#include "protocol/ipv4_address.h"

namespace krt40::test {

inline TIPv4Address Dotted(const char* text) {
    return *ParseDottedForm(text);
}

}  // namespace krt40::test

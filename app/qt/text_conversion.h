// SPDX-License-Identifier: MIT
// The core's UTF-8 texts turned into Qt's strings.
#pragma once

#include <QString>
#include <string_view>

namespace krt40 {

// The core's UTF-8 texts as Qt holds them.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
// A comparison of two window programs' start-up times and memory.
#pragma once

#include <QString>

namespace krt40::bench {

// Starts two window programs that carry the start-up probe in turn, pairs times, and prints for
// each the median time to its window shown and to its first paint, its resident memory, and the
// ratios of the first to the second.
void CompareStartup(const QString& program, const QString& yardstick, int pairs);

}  // namespace krt40::bench

// SPDX-License-Identifier: MIT
// How many lines of a plan run at once: by default, and at most.
#pragma once

namespace krt40 {

inline constexpr int DefaultPlanJobs = 16;
inline constexpr int MaxPlanJobs = 256;

}  // namespace krt40

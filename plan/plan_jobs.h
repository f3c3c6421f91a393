// SPDX-License-Identifier: MIT
// How many lines of a plan run at once: by default, and at most.
#pragma once

#include "plan/plan_file.h"

namespace krt40 {

inline constexpr int DefaultPlanJobs = 16;
// As many as a plan has lines at the most.
inline constexpr int MaxPlanJobs = static_cast<int>(MaxPlanDevices);

}  // namespace krt40

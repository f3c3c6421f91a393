// SPDX-License-Identifier: MIT
// The one turning of an integer that Windows carries a handle or a pointer in back into it.
#pragma once

#include <type_traits>

namespace krt40 {

// A message's parameters and result, a window's own storage and a child's identifier are
// integers that Windows uses to carry handles and pointers; this gives back what one carries.
template <typename TPointer, typename TInteger>
TPointer PointerFromInteger(TInteger value) {
    static_assert(std::is_pointer_v<TPointer> && std::is_integral_v<TInteger> &&
                  sizeof(TInteger) == sizeof(void*));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): Windows hands these over as integers only.
    return reinterpret_cast<TPointer>(value);
}

}  // namespace krt40

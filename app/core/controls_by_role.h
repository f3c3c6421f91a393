// SPDX-License-Identifier: MIT
// The controls that a toolkit built from the form, found by their role and back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/resolved_form.h"

namespace krt40 {

// What a toolkit made of a resolved form's controls: one handle (a pointer) for each control, in
// the description's order (a null one for a control that has no window of its own), found by the
// control's role and back.
template <typename THandle>
class TControlsByRole {
public:
    TControlsByRole() = default;
    TControlsByRole(const TResolvedForm& form, std::vector<THandle> handles)
        : Form(&form), Handles(std::move(handles)) {
        if (Handles.size() != Form->Controls.size()) {
            throw std::invalid_argument("not one handle for each control of the form");
        }
    }

    // Raises std::out_of_range when the form has no control in the role.
    THandle Get(TControlRole role) const { return Handles[Form->IndexOf(role)]; }

    // The index among the form's controls of a handle of the form; none for any other.
    std::optional<std::size_t> IndexOf(THandle handle) const {
        const auto found = std::ranges::find(Handles, handle);
        if (handle == nullptr || found == Handles.end()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(found - Handles.begin());
    }

    // The role of a handle of the form; none for any other.
    std::optional<TControlRole> RoleOf(THandle handle) const {
        const std::optional<std::size_t> index = IndexOf(handle);
        return index ? std::optional(Form->Controls[*index].Role) : std::nullopt;
    }

protected:
    const TResolvedForm& Resolved() const { return *Form; }

private:
    const TResolvedForm* Form = nullptr;
    std::vector<THandle> Handles;
};

}  // namespace krt40

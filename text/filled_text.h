// SPDX-License-Identifier: MIT
// Texts with named gaps, such as "pokus {attempts}", kept as data in a table and filled in where
// they are said.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace krt40 {

// One gap's name, without its braces, and what fills it.
struct TGap {
    std::string_view Name;
    std::string_view Value;
};

// The form with each of its gaps filled; a brace in a form is only ever part of a gap, and
// every gap is among gaps (GapsAmong checks both when the form is made).
std::string Filled(std::string_view form, std::initializer_list<TGap> gaps);

// Whether each brace of form opens or closes a gap, and each gap is one of names; for a table of
// forms to check at compile time.
constexpr bool GapsAmong(std::string_view form, std::initializer_list<std::string_view> names) {
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '}') {
            return false;
        }
        if (form[i] != '{') {
            continue;
        }
        const std::size_t end = form.find('}', i);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view name = form.substr(i + 1, end - i - 1);
        bool known = false;
        for (const std::string_view each : names) {
            known = known || each == name;
        }
        if (!known) {
            return false;
        }
        i = end;
    }
    return true;
}

}  // namespace krt40

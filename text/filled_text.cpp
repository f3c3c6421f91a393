// SPDX-License-Identifier: MIT
// A form's gaps filled in, left to right.
#include "text/filled_text.h"

namespace krt40 {

// Copies the form piece by piece, putting the value with the matching name in place of each gap.
// Values go straight into the result and are not searched, so a brace inside a value stays plain
// text.
std::string Filled(std::string_view form, std::initializer_list<TGap> gaps) {
    std::string text;
    std::size_t from = 0;
    for (std::size_t open = form.find('{'); open != std::string_view::npos;
         open = form.find('{', from)) {
        const std::size_t close = form.find('}', open);
        text.append(form, from, open - from);
        const std::string_view name = form.substr(open + 1, close - open - 1);
        for (const TGap& gap : gaps) {
            if (gap.Name == name) {
                text += gap.Value;
            }
        }
        from = close + 1;
    }
    // After the last gap this is the tail; a form without gaps is copied whole, as from is still
    // 0.
    return text.append(form, from);
}

}  // namespace krt40

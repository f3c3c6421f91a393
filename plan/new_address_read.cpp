// SPDX-License-Identifier: MIT
#include "plan/new_address_read.h"

#include "plan/setip_messages.h"
#include "protocol/address_range.h"
#include "text/shown_text.h"

namespace krt40 {

// Gives a failed parse and an unspecified address the same fault, quoting the text, so a result
// holds either an address or a message, not both.
TNewAddress ReadNewAddress(std::string_view text, TAddressForm form) {
    const std::optional<TIPv4Address> address =
        form == TAddressForm::Plan ? ParsePlanAddress(text) : ParseDottedForm(text);
    if (!address || address->IsUnspecified()) {
        return {std::nullopt, std::string(MsgNewAddressForm) + Shown(text)};
    }
    return {address, {}};
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "tools/setip/new_address.h"

#include "text/shown_text.h"
#include "tools/setip/plan_address.h"
#include "tools/setip/setip_messages.h"

namespace krt40 {

// Reads an address in the form the caller picks and gives back either the address or a message
// quoting the text, not both.
TNewAddress ReadNewAddress(std::string_view text, TAddressForm form) {
    const std::optional<TIPv4Address> address =
        form == TAddressForm::Plan ? ParsePlanAddress(text) : ParseDottedForm(text);
    if (!address || *address == 0) {
        return {std::nullopt, std::string(MsgNewAddressForm) + Shown(text)};
    }
    return {address, {}};
}

}  // namespace krt40

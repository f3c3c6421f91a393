// SPDX-License-Identifier: MIT
#include "plan/new_address_read.h"

#include <gtest/gtest.h>

#include <string>

namespace krt40 {
namespace {

TEST(NewAddressTest, EachFormReadsItsOwnWayAndBothRefuseZero) {
    const std::string fault = "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ";
    const struct {
        std::string Text;
        TAddressForm Form;
        const char* Address;
        std::string Fault;
    } cases[] = {
        {"10.1.2.100", TAddressForm::Dotted, "10.1.2.100", ""},
        {"10.1.2.100", TAddressForm::Plan, "10.1.2.100", ""},
        {"010.001.002.100", TAddressForm::Dotted, "10.1.2.100", ""},
        {"010.001.002.100", TAddressForm::Plan, "10.1.2.100", ""},
        // The single device reads as the window does: what follows the fourth number is left.
        {"10.1.2.100abc", TAddressForm::Dotted, "10.1.2.100", ""},
        {"10.1.2.100abc", TAddressForm::Plan, nullptr, fault + "10.1.2.100abc"},
        {"10.1.2.100/24", TAddressForm::Plan, nullptr, fault + "10.1.2.100/24"},
        {"0.0.0.0", TAddressForm::Dotted, nullptr, fault + "0.0.0.0"},
        {"0.0.0.0", TAddressForm::Plan, nullptr, fault + "0.0.0.0"},
        {"new.local", TAddressForm::Dotted, nullptr, fault + "new.local"},
        {"1.2.3", TAddressForm::Plan, nullptr, fault + "1.2.3"},
        {"\x1b[2J", TAddressForm::Dotted, nullptr, fault + "?[2J"},
    };
    for (const auto& testCase : cases) {
        const TNewAddress read = ReadNewAddress(testCase.Text, testCase.Form);
        const std::string name =
            testCase.Text + (testCase.Form == TAddressForm::Plan ? " (plan)" : " (dotted)");
        EXPECT_EQ(read.Fault, testCase.Fault) << name;
        ASSERT_EQ(read.Address.has_value(), testCase.Address != nullptr) << name;
        if (read.Address) {
            EXPECT_EQ(FormatIPAddress(*read.Address), testCase.Address) << name;
        }
    }
}

}  // namespace
}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "plan/new_address_read.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/row_name.h"

namespace krt40 {
namespace {

const std::string FaultStart = "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ";

struct TNewAddressCase {
    const char* Name;
    std::string Text;
    TAddressForm Form;
    // Null when the text must be refused; Fault then holds the whole message, and is empty
    // otherwise.
    const char* Address;
    std::string Fault;
};

// The last row shows that a fault does not repeat a control character: the escape byte comes back
// as a question mark and the rest of the text stays.
const TNewAddressCase NewAddressCases[] = {
    {"Dotted", "10.1.2.100", TAddressForm::Dotted, "10.1.2.100", ""},
    {"DottedInAPlan", "10.1.2.100", TAddressForm::Plan, "10.1.2.100", ""},
    {"LeadingZeros", "010.001.002.100", TAddressForm::Dotted, "10.1.2.100", ""},
    {"LeadingZerosInAPlan", "010.001.002.100", TAddressForm::Plan, "10.1.2.100", ""},
    // The single device reads as the window does: what follows the fourth number is left.
    {"TextAfter", "10.1.2.100abc", TAddressForm::Dotted, "10.1.2.100", ""},
    {"TextAfterInAPlan", "10.1.2.100abc", TAddressForm::Plan, nullptr,
     FaultStart + "10.1.2.100abc"},
    {"PrefixLengthInAPlan", "10.1.2.100/24", TAddressForm::Plan, nullptr,
     FaultStart + "10.1.2.100/24"},
    {"Zero", "0.0.0.0", TAddressForm::Dotted, nullptr, FaultStart + "0.0.0.0"},
    {"ZeroInAPlan", "0.0.0.0", TAddressForm::Plan, nullptr, FaultStart + "0.0.0.0"},
    {"Name", "new.local", TAddressForm::Dotted, nullptr, FaultStart + "new.local"},
    {"ThreeNumbersInAPlan", "1.2.3", TAddressForm::Plan, nullptr, FaultStart + "1.2.3"},
    {"ControlCharacter", "\x1b[2J", TAddressForm::Dotted, nullptr, FaultStart + "?[2J"},
};

class NewAddressFormTest : public ::testing::TestWithParam<TNewAddressCase> {};

TEST_P(NewAddressFormTest, EachFormReadsItsOwnWayAndBothRefuseZero) {
    const TNewAddressCase& testCase = GetParam();
    const TNewAddress read = ReadNewAddress(testCase.Text, testCase.Form);
    EXPECT_EQ(read.Fault, testCase.Fault);
    // This must be an ASSERT: if an address came back for a row that expects none, the comparison
    // below would read a null Address.
    ASSERT_EQ(read.Address.has_value(), testCase.Address != nullptr);
    if (read.Address) {
        EXPECT_EQ(FormatIPAddress(*read.Address), testCase.Address);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, NewAddressFormTest, ::testing::ValuesIn(NewAddressCases),
                         test::TRowName{});

}  // namespace
}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "tools/options/option_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "tools/emulator/emulator_arguments.h"
#include "tools/setip/setip_arguments.h"

namespace krt40 {
namespace {

// What a small table's handlers were given, in order.
struct TReading {
    // Each handler adds an entry with its own prefix, such as "few=2", so one list shows which
    // handler ran, in what order and with what value.
    std::vector<std::string> Seen;
};

using TTestOption = TOption<TReading>;

// Options of each kind, with and without operands.
TOptionTable<TReading> SmallTable(bool operands) {
    // Both variants hold the same options and differ only in whether OnOperand is set. That alone
    // decides how "a" and "--" are read: as an operand and the end of the options, or as unknown
    // options.
    TOptionTable<TReading> table{
        .Options =
            {
                TTestOption::Flag({"--flag", "-f"}, "a flag",
                                  [](TReading& r) { r.Seen.push_back("flag"); }),
                TTestOption::Value(
                    {"--name"}, "TEXT", "a value",
                    [](TReading& r, const std::string& value) -> std::optional<std::string> {
                        // Recorded before the value is judged, so a refused value leaves both
                        // "name=bad" and the fault in the expected list. The returned text becomes
                        // the fault of the whole reading, and nullopt accepts the value.
                        r.Seen.push_back("name=" + value);
                        if (value == "bad") {
                            return "Špatné jméno.";
                        }
                        return std::nullopt;
                    }),
                TTestOption::Number({"--few"}, "N", {2, 5}, "a number",
                                    [](TReading& r, int number) {
                                        // The handler gets a number already parsed and checked
                                        // against the range, both ends included: 2 and 5 arrive
                                        // here, while 1 and 6 end in a fault without a call.
                                        r.Seen.push_back("few=" + std::to_string(number));
                                    }),
                TTestOption::Number(
                    {"--port"}, "N", {0, 9}, "a number with a fault of its own",
                    [](TReading& r, int number) {
                        // The text given after this handler replaces the table's fault only for a
                        // number outside the range. So "10" gives "Port jen 0 až 9: 10", while
                        // "-1" gets the table's own message.
                        r.Seen.push_back("port=" + std::to_string(number));
                    },
                    "Port jen 0 až 9: "),
                TTestOption::Final({"--help", "-h"}, "ends",
                                   [](TReading& r) { r.Seen.push_back("help"); }),
            },
        .Layout = {.ShortColumn = true, .HelpColumn = 20},
    };
    // Without this handler a plain argument such as "a" is a fault, not something silently
    // skipped.
    if (operands) {
        table.OnOperand = [](TReading& r, const std::string& operand) {
            r.Seen.push_back("operand=" + operand);
        };
    }
    return table;
}

struct TReadCase {
    const char* Name;
    bool Operands;
    std::vector<std::string> Args;
    // The handlers' calls, then "final" or the fault.
    std::vector<std::string> Seen;
};

// Reading stops at the first fault, so the "-f" after the refused "bad" leaves no entry. What was
// handled before the fault stays recorded: "-f", "--name" gives "flag" and then the missing value.
// A value is taken as it stands, even when it looks like an option.
const TReadCase ReadCases[] = {
    {"FlagsByEitherName", false, {"-f", "--flag"}, {"flag", "flag"}},
    {"ValueTakesTheNextArgumentWhatever", false, {"--name", "--flag"}, {"name=--flag"}},
    {"ValueRefused", false, {"--name", "bad", "-f"}, {"name=bad", "Špatné jméno."}},
    {"MissingValue", false, {"-f", "--name"}, {"flag", "Volba --name potřebuje hodnotu."}},
    {"MissingNumber", false, {"--few"}, {"Volba --few potřebuje hodnotu."}},
    {"NumberAtBothEnds", false, {"--few", "2", "--few", "5"}, {"few=2", "few=5"}},
    {"NumberBelowTheRange", false, {"--few", "1"}, {"Volba --few potřebuje celé číslo 2 až 5: 1"}},
    {"NumberAboveTheRange", false, {"--few", "6"}, {"Volba --few potřebuje celé číslo 2 až 5: 6"}},
    {"RangeFaultOfItsOwn", false, {"--port", "10"}, {"Port jen 0 až 9: 10"}},
    // Not a number is the table's fault, whatever the option's own range fault.
    {"NegativeIsNoNumber",
     false,
     {"--port", "-1"},
     {"Volba --port potřebuje celé číslo 0 až 9: -1"}},
    {"TrailingText", false, {"--few", "3x"}, {"Volba --few potřebuje celé číslo 2 až 5: 3x"}},
    {"LeadingBlank", false, {"--few", " 3"}, {"Volba --few potřebuje celé číslo 2 až 5:  3"}},
    {"Overflow",
     false,
     {"--few", "99999999999"},
     {"Volba --few potřebuje celé číslo 2 až 5: 99999999999"}},
    {"UnknownShownSafely", false, {"--n\x1b[2J"}, {"Neznámá volba: --n?[2J"}},
    {"GluedShortNamesAreUnknown", false, {"-fh"}, {"Neznámá volba: -fh"}},
    {"FinalEndsTheReading", false, {"-f", "-h", "--nope", "--few"}, {"flag", "help", "final"}},
    {"FaultBeforeFinalDecides", false, {"--nope", "--help"}, {"Neznámá volba: --nope"}},
    {"WithoutOperandsEveryArgumentIsAnOption", false, {"a"}, {"Neznámá volba: a"}},
    {"WithoutOperandsDashDashIsUnknown", false, {"--"}, {"Neznámá volba: --"}},
    {"OperandsAmongOptions",
     true,
     {"a", "-f", "-", "", "--name", "n"},
     {"operand=a", "flag", "operand=-", "operand=", "name=n"}},
    {"DashDashEndsTheOptions",
     true,
     {"--", "-f", "--", "--help"},
     {"operand=-f", "operand=--", "operand=--help"}},
    {"UnknownAmongOperands", true, {"a", "-x"}, {"operand=a", "Neznámá volba: -x"}},
};

class OptionTableReadTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(OptionTableReadTest, EachArgumentGoesToItsOptionsHandlerUntilAFaultOrAFinalOption) {
    const TReadCase& testCase = GetParam();
    TReading reading;
    const TOptionsRead read = ReadOptions(SmallTable(testCase.Operands), testCase.Args, reading);
    // The outcome is added to the calls so that one comparison checks both and their order. For
    // "-f", "-h", "--nope", "--few" the list is flag, help, final; had reading gone on, "--nope"
    // would have ended it with a fault.
    std::vector<std::string> seen = reading.Seen;
    if (read.Final) {
        seen.emplace_back("final");
    }
    if (read.Fault) {
        // A reading ends by a final option or by a fault, but not by both.
        EXPECT_FALSE(read.Final);
        seen.push_back(*read.Fault);
    }
    EXPECT_EQ(seen, testCase.Seen);
}

INSTANTIATE_TEST_SUITE_P(Arguments, OptionTableReadTest, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OptionTableHelpTest, NamesInTheirColumnsAndEachHelpLineAtTheHelpColumn) {
    const auto ignore = [](TReading&) {};
    // The names are chosen around the edge of column 23. Six columns of indent and the 16
    // characters of "--just-fits-here" make 22, which leaves one blank before the help.
    // "--too-long-for-it" is one character longer and leaves none, so its help moves to the next
    // line.
    TOptionTable<TReading> table{
        .Options =
            {
                TTestOption::Flag({"--yes", "-y"}, "short and long", ignore),
                TTestOption::Value(
                    {"--file"}, "SOUBOR", "long only,\non two lines",
                    [](TReading&, const std::string&) { return std::optional<std::string>(); }),
                TTestOption::Flag({"--just-fits-here"}, "one blank before the help", ignore),
                TTestOption::Flag({"--too-long-for-it"}, "help on the next line", ignore),
            },
        .Layout = {.ShortColumn = true, .HelpColumn = 23},
    };
    EXPECT_EQ(OptionsHelp(table),
              "  -y, --yes            short and long\n"
              "      --file SOUBOR    long only,\n"
              "                       on two lines\n"
              "      --just-fits-here one blank before the help\n"
              "      --too-long-for-it\n"
              "                       help on the next line\n");
    // Without the short column "-y" is not shown and long names start after two blanks. "--file
    // SOUBOR" then ends at 15, past the help column 12, so its help moves down, while "--yes" ends
    // at 7 and keeps its help on the same line.
    table.Layout = {.ShortColumn = false, .HelpColumn = 12};
    EXPECT_EQ(OptionsHelp(table),
              "  --yes     short and long\n"
              "  --file SOUBOR\n"
              "            long only,\n"
              "            on two lines\n"
              "  --just-fits-here\n"
              "            one blank before the help\n"
              "  --too-long-for-it\n"
              "            help on the next line\n");
}

// An option is made only with a handler of its kind.
static_assert(!std::is_default_constructible_v<TTestOption>);
// A name and a help text alone are not enough.
static_assert(!std::is_constructible_v<TTestOption, TOptionName, std::string_view>);

// Every option of a tool's table has its handler and names of its own, and is in the usage.
template <typename TState>
void ExpectWholeTable(const TOptionTable<TState>& table, const std::string& usage) {
    // Long and short names share one set, so a clash between options is found whichever kind of
    // name it is in.
    std::set<std::string_view> names;
    for (const TOption<TState>& option : table.Options) {
        const std::string name(option.Name.Long);
        // The handler is a variant with one alternative for each kind of option, and the generic
        // lambda tests whichever is held. The type rules out an option without a handler argument,
        // but an empty handler can only be found at run time.
        EXPECT_TRUE(
            std::visit([](const auto& handler) { return handler != nullptr; }, option.Handler))
            << name;
        EXPECT_TRUE(names.insert(option.Name.Long).second) << name;
        // Options without a short name have it empty; inserting those would report the second one
        // as a duplicate.
        if (!option.Name.Short.empty()) {
            EXPECT_TRUE(names.insert(option.Name.Short).second) << name;
        }
        // Formats the option with the table's own layout and looks for that exact text in the
        // usage, so a usage with other wording or columns fails as well as one that leaves the
        // option out.
        EXPECT_NE(usage.find(OptionHelp(option.Name, option.ValueName, option.Help, table.Layout)),
                  std::string::npos)
            << name;
    }
}

TEST(OptionTableHelpTest, EveryOptionOfBothToolsHasItsHandlerItsOwnNamesAndItsHelp) {
    // The two tables have state types of their own, which is why the check is a template. Each
    // table is compared with the help text of its own tool.
    ExpectWholeTable(SetIpOptionTable(), SetIpOptionsHelp());
    ExpectWholeTable(EmulatorOptionTable(), EmulatorUsage());
}

}  // namespace
}  // namespace krt40

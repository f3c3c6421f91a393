// SPDX-License-Identifier: MIT
// A tool's options as one table, each named once with what it takes, its help and its handler;
// the reading of the arguments and the usage text both read the table.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace krt40 {

// An option's names as typed: the long one, and a short one or none.
struct TOptionName {
    std::string_view Long;
    std::string_view Short = {};
};

// The whole numbers that a number option takes, both ends included.
struct TNumberRange {
    int Min = 0;
    int Max = 0;
};

// An option of a table whose reading goes into a TState. Made only by the four kinds below,
// each with the handler of its kind, so that no option is without one.
template <typename TState>
class TOption {
public:
    using TOnFlag = std::function<void(TState&)>;
    // Gives the fault, one line, terminal-safe, when it refuses the value.
    using TOnValue = std::function<std::optional<std::string>(TState&, const std::string&)>;
    using TOnNumber = std::function<void(TState&, int)>;

    // Takes nothing.
    static TOption Flag(const TOptionName& name, std::string_view help, TOnFlag on) {
        return TOption(name, {}, help, on);
    }
    // Takes nothing and ends the reading, as help and version do: later arguments are not read.
    static TOption Final(const TOptionName& name, std::string_view help, TOnFlag on) {
        TOption option(name, {}, help, on);
        option.EndsReading = true;
        return option;
    }
    // Takes the next argument, whatever it is, for its handler to judge.
    static TOption Value(const TOptionName& name, std::string_view valueName, std::string_view help,
                         TOnValue on) {
        return TOption(name, valueName, help, on);
    }
    // Takes the next argument as a whole number in range. A value that is no whole number, or
    // a negative one, is told with the table's number fault; a number outside the range with
    // rangeFault, or the table's number fault when that is empty; either followed by the value.
    static TOption Number(const TOptionName& name, std::string_view valueName, TNumberRange range,
                          std::string_view help, TOnNumber on, std::string_view rangeFault = {}) {
        TOption option(name, valueName, help, on);
        option.Range = range;
        option.RangeFault = rangeFault;
        return option;
    }

    TOptionName Name;
    // What the usage text calls the value; empty for an option that takes none.
    std::string_view ValueName;
    // Its lines in the usage text, one '\n' between each two.
    std::string_view Help;
    std::variant<TOnFlag, TOnValue, TOnNumber> Handler;
    bool EndsReading = false;
    TNumberRange Range;
    // A number option's fault for a number outside its range.
    std::string RangeFault;

private:
    template <typename THandler>
    TOption(const TOptionName& name, std::string_view valueName, std::string_view help, THandler on)
        : Name(name), ValueName(valueName), Help(help), Handler(std::move(on)) {}
};

// How a table's options are laid out in the usage text.
struct TOptionsLayout {
    // The short names in a column of their own, "-y, " or blank; without it they are not shown.
    bool ShortColumn = false;
    // Where each help begins; after a longer name, on the next line.
    std::size_t HelpColumn = 0;
};

// "Volba --jobs potřebuje celé číslo 1 až 256: ", the start of the error for a number option's
// value that is no number of its range.
std::string NumberInRangeFault(std::string_view name, TNumberRange range);

template <typename TState>
struct TOptionTable {
    // In the order of the usage text.
    std::vector<TOption<TState>> Options;
    TOptionsLayout Layout;
    // Takes an argument that is no option: one that does not begin with '-', "-" itself, an
    // empty one, and every argument after "--". Without it every argument is read as an option,
    // "--" too.
    void (*OnOperand)(TState&, const std::string&) = nullptr;
    // The start of the error for a number option's value that is no whole number, or negative.
    std::string (*NumberFault)(std::string_view name, TNumberRange range) = NumberInRangeFault;
};

// How a reading of the arguments ended.
struct TOptionsRead {
    // A final option ended it; its handler has said what it asks for.
    bool Final = false;
    // The first fault, terminal-safe, one line; nothing when every argument was read.
    std::optional<std::string> Fault;
};

// The parts of the reading and of the usage text that do not depend on the table's state.
bool IsOperand(const std::string& arg);
std::string UnknownOptionFault(const std::string& arg);
std::string MissingValueFault(const std::string& arg);
std::string ValueFault(std::string_view fault, const std::string& value);
// The whole decimal number that the text is, when it is one that is not negative.
std::optional<int> ReadWholeNumber(const std::string& text);
std::string OptionHelp(const TOptionName& name, std::string_view valueName, std::string_view help,
                       TOptionsLayout layout);

// Reads the arguments into state, in order, each with the handler of its option. The first
// fault or the first final option ends the reading.
template <typename TState>
TOptionsRead ReadOptions(const TOptionTable<TState>& table, const std::vector<std::string>& args,
                         TState& state) {
    using TThis = TOption<TState>;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (table.OnOperand != nullptr) {
            if (optionsEnded || IsOperand(arg)) {
                table.OnOperand(state, arg);
                continue;
            }
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
        }
        const TThis* option = nullptr;
        for (const TThis& candidate : table.Options) {
            if (arg == candidate.Name.Long ||
                (!candidate.Name.Short.empty() && arg == candidate.Name.Short)) {
                option = &candidate;
                break;
            }
        }
        if (option == nullptr) {
            return {.Fault = UnknownOptionFault(arg)};
        }
        if (const auto* on = std::get_if<typename TThis::TOnFlag>(&option->Handler)) {
            (*on)(state);
            if (option->EndsReading) {
                return {.Final = true, .Fault = std::nullopt};
            }
            continue;
        }
        if (i + 1 == args.size()) {
            return {.Fault = MissingValueFault(arg)};
        }
        const std::string& value = args[++i];
        if (const auto* on = std::get_if<typename TThis::TOnValue>(&option->Handler)) {
            if (std::optional<std::string> fault = (*on)(state, value)) {
                return {.Final = false, .Fault = std::move(fault)};
            }
            continue;
        }
        const std::optional<int> number = ReadWholeNumber(value);
        const TNumberRange range = option->Range;
        if (!number) {
            return {.Fault = ValueFault(table.NumberFault(option->Name.Long, range), value)};
        }
        if (*number < range.Min || *number > range.Max) {
            return {.Fault = ValueFault(option->RangeFault.empty()
                                            ? table.NumberFault(option->Name.Long, range)
                                            : option->RangeFault,
                                        value)};
        }
        std::get<typename TThis::TOnNumber>(option->Handler)(state, *number);
    }
    return {};
}

// The table's lines of the usage text, each option's names and value then its help.
template <typename TState>
std::string OptionsHelp(const TOptionTable<TState>& table) {
    std::string help;
    for (const TOption<TState>& option : table.Options) {
        help += OptionHelp(option.Name, option.ValueName, option.Help, table.Layout);
    }
    return help;
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "tools/options/option_table.h"

#include <charconv>

#include "text/shown_text.h"

namespace krt40 {

// Holds the parts of option reading and of the usage text that are the same for every table,
// called by the templates in the header. A value's fault is joined from a start and the value, and
// whatever the user typed passes through Shown before it enters a message.
std::string NumberInRangeFault(std::string_view name, TNumberRange range) {
    return "Volba " + std::string(name) + " potřebuje celé číslo " + std::to_string(range.Min) +
           " až " + std::to_string(range.Max) + ": ";
}

// "--" is no operand here; ReadOptions tests for it afterwards, as the end of the options.
bool IsOperand(const std::string& arg) {
    return arg.empty() || arg[0] != '-' || arg == "-";
}

std::string UnknownOptionFault(const std::string& arg) {
    return "Neznámá volba: " + Shown(arg);
}

std::string MissingValueFault(const std::string& arg) {
    return "Volba " + Shown(arg) + " potřebuje hodnotu.";
}

std::string ValueFault(std::string_view fault, const std::string& value) {
    return std::string(fault) + Shown(value);
}

std::optional<int> ReadWholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no plus sign. "12x" stops before the end, while an
    // empty text or a number too big for int sets the error, so all of these are refused.
    if (error != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::string OptionHelp(const TOptionName& name, std::string_view valueName, std::string_view help,
                       TOptionsLayout layout) {
    std::string lines = "  ";
    if (layout.ShortColumn) {
        lines += name.Short.empty() ? std::string("    ") : std::string(name.Short) + ", ";
    }
    lines += name.Long;
    if (!valueName.empty()) {
        lines += ' ';
        lines += valueName;
    }
    const std::string indent(layout.HelpColumn, ' ');
    // Keeps at least one blank before the help: with HelpColumn 20, a name part of 19 characters
    // is padded to 20, and one of 20 sends the help to the next line.
    if (lines.size() + 1 > layout.HelpColumn) {
        lines += '\n';
        lines += indent;
    } else {
        lines.resize(layout.HelpColumn, ' ');
    }
    for (const char c : help) {
        lines += c;
        if (c == '\n') {
            lines += indent;
        }
    }
    lines += '\n';
    return lines;
}

}  // namespace krt40

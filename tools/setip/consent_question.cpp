// SPDX-License-Identifier: MIT
#include "tools/setip/consent_question.h"

#include <algorithm>
#include <cctype>

namespace krt40 {
namespace {

bool IsConsent(std::string answer) {
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    answer.erase(answer.begin(), std::find_if_not(answer.begin(), answer.end(), isBlank));
    answer.erase(std::find_if_not(answer.rbegin(), answer.rend(), isBlank).base(), answer.end());
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return answer == "a" || answer == "ano" || answer == "y" || answer == "yes";
}

}  // namespace

bool AskConsent(TConsole& console, const std::string& question) {
    console.Err << question << " [ano/ne] " << std::flush;
    std::string answer;
    const bool answered = static_cast<bool>(std::getline(console.In, answer));
    if (!answered || !console.InIsTerminal) {
        console.Err << '\n';
    }
    return answered && IsConsent(answer);
}

}  // namespace krt40

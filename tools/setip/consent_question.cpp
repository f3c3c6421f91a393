// SPDX-License-Identifier: MIT
#include "tools/setip/consent_question.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <ios>

namespace krt40 {
namespace {

// More than a person types as an answer; a longer line is taken as no answer at all.
constexpr std::size_t AnswerLimit = 4096;
// How much more of a longer line is dropped, so that its rest is taken for nothing else; bounded,
// so that an input with no line end (such as /dev/zero) cannot keep the tool reading.
constexpr std::streamsize DroppedLimit = std::streamsize{1} << 20;

bool IsConsent(std::string answer) {
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    answer.erase(answer.begin(), std::find_if_not(answer.begin(), answer.end(), isBlank));
    answer.erase(std::find_if_not(answer.rbegin(), answer.rend(), isBlank).base(), answer.end());
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return answer == "a" || answer == "ano" || answer == "y" || answer == "yes";
}

// One answer line as typed, read no further than AnswerLimit and its end.
struct TAnswerLine {
    // Something came before the end of input: a line, even an empty one or an unended one.
    bool Answered = false;
    bool TooLong = false;
    std::string Text;
};

TAnswerLine ReadAnswerLine(std::istream& in) {
    TAnswerLine line;
    char c = 0;
    while (in.get(c)) {
        line.Answered = true;
        if (c == '\n') {
            return line;
        }
        if (line.Text.size() == AnswerLimit) {
            line.TooLong = true;
            in.ignore(DroppedLimit, '\n');
            return line;
        }
        line.Text.push_back(c);
    }
    return line;
}

}  // namespace

bool AskConsent(TConsole& console, const std::string& question) {
    console.Err << question << " [ano/ne] " << std::flush;
    const TAnswerLine answer = ReadAnswerLine(console.In);
    if (!answer.Answered || !console.InIsTerminal) {
        console.Err << '\n';
    }
    return answer.Answered && !answer.TooLong && IsConsent(answer.Text);
}

}  // namespace krt40

// SPDX-License-Identifier: MIT
// Czech texts that more than one place of krt40-setip's command line says.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace krt40 {

// The end of a refusal that came before the first send.
inline constexpr std::string_view MsgNothingSent = "Nic nebylo odesláno.";
inline constexpr std::string_view MsgPlanNotRun = "Plán nebyl proveden, nic nebylo odesláno.";

// The end of a refusal of --undo-from.
inline constexpr std::string_view MsgUndoNotWritten = "Plán zpět nebyl zapsán.";

// A file read no further than its limit; what is "Plán" or "Zpráva".
inline std::string TooLargeMessage(std::string_view what, std::size_t mebibytes) {
    return std::string(what) + " je větší než " + std::to_string(mebibytes) + " MiB; dál se nečte.";
}

// The machine's subnets were needed to check what; it is "plán" or "plán zpět".
inline std::string SubnetsUnknownMessage(std::string_view what) {
    return "Podsítě tohoto počítače nelze zjistit, " + std::string(what) + " nelze zkontrolovat.";
}

}  // namespace krt40

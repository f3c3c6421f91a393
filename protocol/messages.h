// SPDX-License-Identifier: MIT
// The device exchange's failure texts.
#pragma once

#include <string_view>

namespace krt40 {

// The device exchange's failure texts, shown exactly as they stand.
inline constexpr std::string_view MsgSocketsStartup = "Winsock nelze inicializovat.";
inline constexpr std::string_view MsgSocketCreate = "Nelze pridelit socket.";
inline constexpr std::string_view MsgBroadcast = "setsockopt";
inline constexpr std::string_view MsgBind = "bind";
inline constexpr std::string_view MsgDeviceAddress = "Chybná IP adresa";
inline constexpr std::string_view MsgSendPrefix = "send vrací ";
inline constexpr std::string_view MsgNoReply = "Zařízení se nehlásí.";

}  // namespace krt40

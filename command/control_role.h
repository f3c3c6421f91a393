// SPDX-License-Identifier: MIT
// The roles of the main window's controls, which both windows find them by.
#pragma once

namespace krt40 {

// What each control of the main window is for; the front-ends find their controls by it.
enum class TControlRole {
    Banner,
    DeviceAddressLabel,
    NewAddressLabel,
    SetButton,
    DeviceAddress,
    NewAddress,
    ModelName,
    Subtitle,
};

}  // namespace krt40

// SPDX-License-Identifier: MIT
// What the Qt window's program sets up before and after its application starts.
#pragma once

#include <array>

namespace krt40 {

// The command line as the toolkit sees it: the program's name alone. The program takes no
// arguments, and Qt would act on many (-platform, -platformpluginpath, -stylesheet,
// -qwindowgeometry, -qwindowtitle, -display...), so none of them reaches it.
class TToolkitArguments {
public:
    TToolkitArguments(int argc, char** argv);
    TToolkitArguments(const TToolkitArguments&) = delete;
    TToolkitArguments& operator=(const TToolkitArguments&) = delete;

    // For the application object, which keeps both for its whole life.
    int& Count() { return ArgumentCount; }
    char** Values() { return ArgumentValues.data(); }

private:
    int ArgumentCount;
    std::array<char*, 2> ArgumentValues;
};

// Before the application object exists: Qt's own scaling off and the session's scale factors
// dropped, because the form fits itself to the screen's density and never scales the banner.
// The screen's density itself, and what locates the display, stay as the session set them.
// The window's class is the program's own, whatever the session or the file name say.
void PrepareEnvironment();

// Once the application object exists: the application's name, the icon and the window font's
// stand-in.
void PrepareApplication();

}  // namespace krt40

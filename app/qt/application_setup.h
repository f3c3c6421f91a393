#pragma once

namespace krt40 {

// Before the application object exists: Qt's own scaling off, because the form fits itself to the
// screen's density and never scales the banner.
void PrepareEnvironment();

// Once the application object exists: the application icon and the window font's stand-ins.
void PrepareApplication();

}  // namespace krt40

// SPDX-License-Identifier: MIT
#include "app/core/window_command.h"

namespace krt40 {

bool TWindowCommand::Run(TSetAddressUi& ui, TSocketsLayer& sockets) {
    Running = true;
    RunSetAddressCommand(ui, sockets);
    Running = false;
    return CloseRequested;
}

bool TWindowCommand::MayClose() {
    if (Running) {
        CloseRequested = true;
    }
    return !Running;
}

}  // namespace krt40

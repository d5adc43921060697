// Routes one bridge message, {cmd, args} as JSON text, to the native command it names.
#ifndef VARKEL_HOST_COMMAND_DISPATCH_H_
#define VARKEL_HOST_COMMAND_DISPATCH_H_

#include <functional>
#include <string_view>

#include "command_result.h"
#include "launcher.h"
#include "open_manual.h"
#include "save_dialog.h"

namespace varkel::host {

struct CommandServices {
  SaveDialog& dialog;
  Launcher& launcher;
  std::function<ResourceDir()> resourceDir;
};

// Always replies exactly once; malformed messages and unknown commands get a message too.
void dispatchCommand(std::string_view messageJson, CommandServices& services, Reply reply);

}  // namespace varkel::host

#endif  // VARKEL_HOST_COMMAND_DISPATCH_H_

// The `open_manual` command and the lookup of the program's resource directory.
#ifndef VARKEL_HOST_OPEN_MANUAL_H_
#define VARKEL_HOST_OPEN_MANUAL_H_

#include <filesystem>
#include <optional>
#include <string>

#include "command_result.h"
#include "launcher.h"

namespace varkel::host {

// The resource directory, or why it cannot be known.
struct ResourceDir {
  std::filesystem::path path;
  std::string error;
};

// `override` wins when set and not empty; otherwise the installed share folder beside the
// executable's bin folder, then the source tree's resources/ for a build-tree executable; when
// neither exists, the installed location (where a missing manual is then reported).
ResourceDir resourceDirFor(const char* override, const std::optional<std::filesystem::path>& exe,
                           const std::string& exeError);

// The same for this process, from its environment and /proc/self/exe.
ResourceDir findResourceDir();

CommandResult open_manual(const ResourceDir& resources, Launcher& launcher);

}  // namespace varkel::host

#endif  // VARKEL_HOST_OPEN_MANUAL_H_

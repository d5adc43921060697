// Opens files and links with the desktop's xdg-open, started directly with no shell.
#ifndef VARKEL_HOST_SPAWN_LAUNCHER_H_
#define VARKEL_HOST_SPAWN_LAUNCHER_H_

#include "launcher.h"

namespace varkel::host {

class SpawnLauncher : public Launcher {
 public:
  std::optional<std::string> launch(const std::string& target) override;
};

}  // namespace varkel::host

#endif  // VARKEL_HOST_SPAWN_LAUNCHER_H_

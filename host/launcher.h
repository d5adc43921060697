// Starts the desktop's opener on a file or URL without waiting for it.
#ifndef VARKEL_HOST_LAUNCHER_H_
#define VARKEL_HOST_LAUNCHER_H_

#include <optional>
#include <string>

namespace varkel::host {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Returns the system's error text when the opener could not be started.
  virtual std::optional<std::string> launch(const std::string& target) = 0;
};

}  // namespace varkel::host

#endif  // VARKEL_HOST_LAUNCHER_H_

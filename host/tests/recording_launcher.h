// A launcher for the tests: records every target instead of starting a program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launcher.h"

namespace varkel::host {

class RecordingLauncher : public Launcher {
 public:
  std::optional<std::string> launch(const std::string& target) override {
    targets.push_back(target);
    return failure;
  }
  std::vector<std::string> targets;
  std::optional<std::string> failure;  // what the launch answers; nothing means it started
};

}  // namespace varkel::host

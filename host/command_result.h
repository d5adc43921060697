// What a native command hands back to the page: a value, none, or a message for the user.
#ifndef VARKEL_HOST_COMMAND_RESULT_H_
#define VARKEL_HOST_COMMAND_RESULT_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace varkel::host {

struct CommandResult {
  bool ok = true;
  std::optional<std::string> value;  // none reaches the page as null
  std::string error;

  static CommandResult success(std::optional<std::string> value = std::nullopt) {
    return {true, std::move(value), {}};
  }
  static CommandResult failure(std::string message) {
    return {false, std::nullopt, std::move(message)};
  }
};

// Commands that wait on the user (the save dialog) answer later, through this.
using Reply = std::function<void(CommandResult)>;

}  // namespace varkel::host

#endif  // VARKEL_HOST_COMMAND_RESULT_H_

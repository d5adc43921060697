// Routes one bridge message, {cmd, args} as JSON text, to the native command it names.
#include "command_dispatch.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app_config.h"
#include "open_external.h"
#include "save_file.h"

namespace varkel::host {
namespace {

using Json = nlohmann::json;

// Arguments of another type count as absent: the page sends null or leaves them out.
std::optional<std::string> stringArg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

void dispatchCommand(std::string_view messageJson, CommandServices& services, Reply reply) {
  Json message = Json::parse(messageJson, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    reply(CommandResult::failure("mensaje mal formado"));
    return;
  }
  std::string cmd = message["cmd"].get<std::string>();
  Json args = message.value("args", Json::object());
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    reply(CommandResult::failure("mensaje mal formado"));
    return;
  }

  if (cmd == "save_file") {
    SaveFileArgs saveArgs{stringArg(args, "name").value_or(""), stringArg(args, "text"),
                          stringArg(args, "base64Data")};
    save_file(saveArgs, services.dialog, std::move(reply));
  } else if (cmd == "open_manual") {
    reply(open_manual(services.resourceDir(), services.launcher));
  } else if (cmd == "open_external") {
    reply(open_external(stringArg(args, "url").value_or(""), kAllowedLinkPrefixes,
                        services.launcher));
  } else {
    reply(CommandResult::failure("orden desconocida: " + cmd));
  }
}

}  // namespace varkel::host

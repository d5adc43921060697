// Opens files and links with the desktop's xdg-open, started directly with no shell.
#include "spawn_launcher.h"

#include <glib.h>

namespace varkel::host {

std::optional<std::string> SpawnLauncher::launch(const std::string& target) {
  // The target is one argv entry, never parsed by a shell; GLib reaps the child.
  const gchar* argv[] = {"xdg-open", target.c_str(), nullptr};
  GError* error = nullptr;
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL);
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr, nullptr,
                     &error)) {
    std::string message = error->message;
    g_error_free(error);
    return message;
  }
  return std::nullopt;
}

}  // namespace varkel::host

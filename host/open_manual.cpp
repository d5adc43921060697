// The `open_manual` command and the lookup of the program's resource directory.
#include "open_manual.h"

#include <cstdlib>
#include <system_error>

#include "app_config.h"

namespace varkel::host {
namespace fs = std::filesystem;

// Turns an executable path or an override into a resource folder, then hands the manual inside it
// to a launcher. findResourceDir gathers the inputs, resourceDirFor decides from them and
// open_manual uses the result, so a failed lookup travels as an empty path plus its error text
// until the command reports it.
ResourceDir resourceDirFor(const char* override, const std::optional<fs::path>& exe,
                           const std::string& exeError) {
  if (override != nullptr && *override != '\0') return {fs::path(override), {}};
  if (!exe) return {{}, exeError};
  fs::path bin = exe->parent_path();
  // For an executable /usr/bin/x this is the data folder under /usr/share; the build-tree
  // candidate for /src/build/host/x is /src/resources.
  fs::path installed = bin / ".." / "share" / std::string(kDataFolder);
  fs::path buildTree = bin / ".." / ".." / "resources";
  std::error_code ec;
  // With the error_code overload, a folder that cannot be examined counts as absent instead of
  // throwing.
  if (fs::is_directory(installed, ec)) return {installed.lexically_normal(), {}};
  if (fs::is_directory(buildTree, ec)) return {buildTree.lexically_normal(), {}};
  return {installed.lexically_normal(), {}};
}

ResourceDir findResourceDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return resourceDirFor(std::getenv(std::string(kResourceDirEnv).c_str()), std::nullopt,
                          ec.message());
  return resourceDirFor(std::getenv(std::string(kResourceDirEnv).c_str()), exe, {});
}

CommandResult open_manual(const ResourceDir& resources, Launcher& launcher) {
  if (resources.path.empty()) {
    return CommandResult::failure("no encuentro el manual: " + resources.error);
  }
  fs::path manual = resources.path / std::string(kManualPath);
  std::error_code ec;
  if (!fs::is_regular_file(manual, ec))
    return CommandResult::failure("el manual no esta instalado");
  // The opener resolves a relative path against its own working directory, not ours.
  fs::path absolute = fs::absolute(manual, ec);
  if (ec) return CommandResult::failure("no encuentro el manual: " + ec.message());
  if (auto error = launcher.launch(absolute.string())) {
    return CommandResult::failure("no pude abrir el manual: " + *error);
  }
  return CommandResult::success();
}

}  // namespace varkel::host

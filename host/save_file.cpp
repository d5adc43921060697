// The `save_file` command: content from text or Base64, a native save dialog, a replacing write.
#include "save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "base64.h"

namespace varkel::host {
namespace {

// GTK's glob matching is case-sensitive and "SVG" files should show under an "svg" filter.
std::string caseInsensitiveGlob(std::string_view extension) {
  std::string glob = "*.";
  for (char c : extension) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(u));
      glob += static_cast<char>(std::toupper(u));
      glob += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == '\\') {
      glob += '\\';
      glob += c;
    } else {
      glob += c;
    }
  }
  return glob;
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace

SaveRequest saveRequestFor(std::string_view name) {
  // The page only suggests a file name; where it goes is the user's choice in the dialog.
  auto slash = name.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  SaveRequest request{std::string(base), std::nullopt};
  auto dot = base.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot != std::string_view::npos && dot > 0 && dot + 1 < base.size()) {
    std::string_view extension = base.substr(dot + 1);
    request.filter = SaveFilter{std::string(extension), caseInsensitiveGlob(extension)};
  }
  return request;
}

std::optional<std::string> writeReplacing(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errorText(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return errorText(error);
    }
    written += static_cast<std::size_t>(n);
  }
  // A full disk may only show up when the last buffers are flushed.
  if (::close(fd) != 0) return errorText(errno);
  return std::nullopt;
}

void save_file(const SaveFileArgs& args, SaveDialog& dialog, Reply reply) {
  auto content = std::make_shared<std::string>();
  if (args.text) {
    *content = *args.text;
  } else if (args.base64Data) {
    Base64Result decoded = decodeBase64(*args.base64Data);
    if (!decoded.ok) {
      reply(CommandResult::failure("el contenido llego dañado: " + decoded.error));
      return;
    }
    *content = std::move(decoded.bytes);
  } else {
    reply(CommandResult::failure("no llego contenido para guardar"));
    return;
  }

  dialog.ask(saveRequestFor(args.name), [content, reply](SaveOutcome outcome) {
    switch (outcome.kind) {
      case SaveOutcome::Kind::kCancelled:
        reply(CommandResult::success());
        return;
      case SaveOutcome::Kind::kUnusable:
        reply(CommandResult::failure("esa ubicacion no sirve: " + outcome.error));
        return;
      case SaveOutcome::Kind::kChosen:
        break;
    }
    if (auto error = writeReplacing(outcome.path, *content)) {
      reply(CommandResult::failure("no pude escribir el archivo: " + *error));
      return;
    }
    reply(CommandResult::success(outcome.displayPath));
  });
}

}  // namespace varkel::host

// The `save_file` command: content from text or Base64, a native save dialog, a replacing write.
#include "save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::optional<std::string> writeReplacing(const std::string& path, std::string_view bytes,
                                          const WriteProgress& progress) {
  // Pieces of a megabyte: a large file reports its progress, and an interruption finds it part way.
  constexpr std::size_t kPiece = 1 << 20;
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  // A short name of its own, hidden: the target's name may already be as long as names can be.
  std::string temporary = folder + "/.varkel-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errorText(errno);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return errorText(error);
  };
  struct stat existing;
  mode_t mode;
  if (::stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return fail(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t piece = std::min(kPiece, bytes.size() - written);
    ssize_t n = ::write(fd, bytes.data() + written, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
    if (progress) progress(written);
  }
  // A full disk may only show up when the last buffers reach it.
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return errorText(error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return errorText(error);
  }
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

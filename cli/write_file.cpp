// Writing a file whole: a temporary file beside it, flushed, then renamed over it.
#include "write_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varkel::cli {

bool writeWhole(const std::string& path, std::string_view bytes) {
  const size_t slash = path.find_last_of('/');
  // The temporary must share the folder of `path`: rename replaces a file in one step only within
  // one file system.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string temporary = folder + "/.varkel-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat existing;
  mode_t mode;
  if (::stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  for (size_t written = 0; ok && written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is tried again; a partial one continues from `written`.
    if (n < 0 && errno != EINTR) ok = false;
    if (n > 0) written += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // Closed even after a failure, so the descriptor is released.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace varkel::cli

// Splitting and joining of part ids and part paths.
#include "model/part_paths.h"

#include "support/text.h"

namespace varkel {

std::vector<std::string> splitPath(std::string_view id) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t slash = id.find('/', start);
    out.emplace_back(id.substr(start, slash == std::string_view::npos ? id.npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

std::string partPathOf(std::string_view id) {
  std::vector<std::string> segments = splitPath(id);
  if (segments.size() < 2) return std::string(id);
  return segments[segments.size() - 2] + "/" + segments.back();
}

std::optional<std::string> ownerNodeOf(std::string_view id) {
  std::vector<std::string> segments = splitPath(id);
  if (segments.size() < 2) return std::nullopt;
  return segments[segments.size() - 2];
}

std::vector<std::string> ancestorPath(std::string_view id) {
  std::vector<std::string> segments = splitPath(id);
  if (segments.size() < 2) return {};
  segments.pop_back();
  return segments;
}

std::string pairKey(std::string_view a, std::string_view b) {
  if (utf16Less(b, a)) std::swap(a, b);
  return std::string(a) + "|" + std::string(b);
}

}  // namespace varkel

// Splitting and joining of part ids and part paths.
#include "model/part_paths.h"

#include <utility>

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

namespace {

// Where the second-to-last segment starts (0 when it is the first), and where the last one does;
// npos for both when the id has no "/".
std::pair<size_t, size_t> lastTwoSegments(std::string_view id) {
  const size_t last = id.rfind('/');
  if (last == std::string_view::npos) return {last, last};
  const size_t before = last == 0 ? std::string_view::npos : id.rfind('/', last - 1);
  return {before == std::string_view::npos ? 0 : before + 1, last + 1};
}

}  // namespace

std::string_view partPathIn(std::string_view id) {
  const size_t start = lastTwoSegments(id).first;
  return start == std::string_view::npos ? id : id.substr(start);
}

std::string partPathOf(std::string_view id) { return std::string(partPathIn(id)); }

std::optional<std::string> ownerNodeOf(std::string_view id) {
  const auto [start, last] = lastTwoSegments(id);
  if (start == std::string_view::npos) return std::nullopt;
  return std::string(id.substr(start, last - 1 - start));
}

std::vector<std::string> ancestorPath(std::string_view id) {
  std::vector<std::string> segments = splitPath(id);
  if (segments.size() < 2) return {};
  segments.pop_back();
  return segments;
}

std::string pairKey(std::string_view a, std::string_view b) {
  if (utf16Less(b, a)) std::swap(a, b);
  std::string key;
  key.reserve(a.size() + 1 + b.size());
  key.append(a).append(1, '|').append(b);
  return key;
}

}  // namespace varkel

// One counter for the whole run, shared by every document.
#include "model/ids.h"

#include <atomic>
#include <cctype>

#include "support/text.h"

namespace varkel {

namespace {

// Hands out ids from one atomic counter and raises that counter to the numbers found in existing
// ids, so that later ids do not repeat them. Ids read from elsewhere must therefore be passed to
// `bumpIdCounter` before new ones are requested.
std::atomic<uint64_t> counter{0};
constexpr uint64_t kMaxHonoured = uint64_t{1} << 53;

// Only the id is lowered, so `prefix` must already be lower case.
bool startsWithNoCase(std::string_view id, std::string_view prefix) {
  if (id.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(id[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string newId(std::string_view prefix) {
  // Increments before use: with the counter at 35, the prefix "n" gives "n10".
  uint64_t n = ++counter;
  return std::string(prefix) + toBase36(n);
}

void bumpIdCounter(std::string_view id) {
  std::optional<uint64_t> number;
  // The word prefixes go first, otherwise "doc5" would be read as the letter d followed by the
  // number "oc5".
  for (std::string_view prefix : {"raiz", "doc"}) {
    if (!number && startsWithNoCase(id, prefix) && id.size() > prefix.size()) {
      number = parseBase36(id.substr(prefix.size()));
    }
  }
  if (!number && id.size() > 1 && std::isalpha(static_cast<unsigned char>(id[0]))) {
    number = parseBase36(id.substr(1));
  }
  if (!number || *number > kMaxHonoured) return;
  uint64_t current = counter.load();
  // A failed exchange reloads `current`, so the loop ends as soon as this or another thread has
  // brought the counter high enough.
  while (current < *number && !counter.compare_exchange_weak(current, *number)) {
  }
}

void bumpIdCounter(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) bumpIdCounter(id);
}

uint64_t idCounter() { return counter.load(); }

}  // namespace varkel

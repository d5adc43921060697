// Numbers groups of identical parts and engraves each number in a seven-segment figure.
#include "evaluate/numbering.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// toFixed(2) prints a tiny negative residue as "-0.00"; two copies of one outline must not get
// different keys because of the sign of such a residue.
std::string fixed2(double x) {
  std::string text = jsToFixed(x, 2);
  if (text == "-0.00") text.erase(0, 1);
  return text;
}

std::string printPoints(const std::vector<Vec2>& points) {
  std::string out;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ' ';
    out += fixed2(points[i].x);
    out += ',';
    out += fixed2(points[i].y);
  }
  return out;
}

void sortTexts(std::vector<std::string>& texts) {
  std::sort(texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
}

struct Group {
  std::string_view key;  // held by the memo or by the grouping
  size_t first = 0;      // index of the first part seen with this key
  double area = 0;
  int n = 0;
  int count = 0;
};

struct Grouping {
  std::vector<Group> groups;
  std::vector<size_t> groupOf;    // per part
  std::deque<std::string> owned;  // keys worked out without a memo
};

// A key with its hash worked out once: keys are long and share long beginnings.
struct HashedKey {
  size_t hash;
  std::string_view key;
  // Parts with the same coordinates share one key string: most equal keys are the same string.
  bool operator==(const HashedKey& other) const {
    return hash == other.hash &&
           (key.data() == other.key.data() ? key.size() == other.key.size() : key == other.key);
  }
};
struct HashOfKey {
  size_t operator()(const HashedKey& k) const { return k.hash; }
};

// A NaN area (from broken coordinates) would make the order inconsistent; it sorts last.
double sortableArea(double area) {
  return std::isnan(area) ? -std::numeric_limits<double>::infinity() : area;
}

void appendBytes(std::string& out, const std::vector<Vec2>& points) {
  out.append(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(Vec2));
  out += '|';
}

// The identity key, from the memo when a part with exactly these coordinates was keyed before.
std::shared_ptr<const std::string> memoisedIdentityKey(const FlatPart& part, LabelMemo& memo) {
  std::string bytes = part.materialId + '|';
  bytes.append(reinterpret_cast<const char*>(&part.thickness), sizeof part.thickness);
  appendBytes(bytes, part.nominal.outer);
  for (const Ring& hole : part.nominal.holes) appendBytes(bytes, hole);
  bytes += '#';
  for (const Polyline& cut : part.openCuts) appendBytes(bytes, cut);
  const std::string fingerprint = contentHash(bytes);
  auto hit = memo.keys.find(fingerprint);
  if (hit != memo.keys.end() && hit->second.materialId == part.materialId &&
      hit->second.thickness == part.thickness && hit->second.outline.outer == part.nominal.outer &&
      hit->second.outline.holes == part.nominal.holes && hit->second.openCuts == part.openCuts) {
    return hit->second.key;
  }
  auto key = std::make_shared<const std::string>(partIdentityKey(part));
  if (memo.keys.size() >= LabelMemo::kMaxEntries) memo.keys.clear();
  memo.keys[fingerprint] = {part.materialId, part.thickness, part.nominal, part.openCuts, key};
  return key;
}

Grouping groupParts(const std::vector<FlatPartPtr>& parts, LabelMemo* memo = nullptr) {
  Grouping out;
  out.groupOf.reserve(parts.size());
  std::unordered_map<HashedKey, size_t, HashOfKey> byKey;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Records stay where they are in the memo while the grouping lasts.
    const LabelMemo::Known* known = memo ? memo->byRecord.find(parts[i]) : nullptr;
    if (!known && memo) {
      std::shared_ptr<const std::string> key = memoisedIdentityKey(*parts[i], *memo);
      const size_t hash = std::hash<std::string_view>()(*key);
      known =
          &memo->byRecord.remember(parts[i], {std::move(key), hash, regionArea(parts[i]->nominal)});
    }
    HashedKey key;
    if (known) {
      key = {known->hash, *known->key};
    } else {
      const std::string& owned = out.owned.emplace_back(partIdentityKey(*parts[i]));
      key = {std::hash<std::string_view>()(owned), owned};
    }
    auto [it, added] = byKey.try_emplace(key, out.groups.size());
    if (added) {
      const double area = known ? known->area : regionArea(parts[i]->nominal);
      out.groups.push_back(Group{key.key, i, area, 0, 0});
    }
    ++out.groups[it->second].count;
    out.groupOf.push_back(it->second);
  }
  std::vector<size_t> order(out.groups.size());
  for (size_t g = 0; g < order.size(); ++g) order[g] = g;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const double areaA = sortableArea(out.groups[a].area);
    const double areaB = sortableArea(out.groups[b].area);
    if (areaA != areaB) return areaA > areaB;
    return utf16Less(out.groups[a].key, out.groups[b].key);
  });
  for (size_t rank = 0; rank < order.size(); ++rank) {
    out.groups[order[rank]].n = static_cast<int>(rank) + 1;
  }
  return out;
}

double distanceToEdges(const Ring& ring, Vec2 p) {
  double nearest = std::numeric_limits<double>::infinity();
  const size_t n = ring.size();
  for (size_t k = 0; k < n; ++k) {
    nearest = std::min(nearest, closestOnSegment(p, ring[k], ring[(k + 1) % n]).d);
  }
  return nearest;
}

}  // namespace

std::string hashTextList(std::vector<std::string> texts) {
  sortTexts(texts);
  uint32_t hash = kFnvOffsetBasis;
  for (const std::string& text : texts) hash = fnv1aUtf16(text, hash);
  return toBase36(hash);
}

std::string partIdentityKey(const FlatPart& part) {
  std::vector<std::string> holes;
  holes.reserve(part.nominal.holes.size());
  for (const Ring& hole : part.nominal.holes) holes.push_back(printPoints(hole));
  sortTexts(holes);
  std::string joinedHoles;
  for (size_t i = 0; i < holes.size(); ++i) {
    if (i > 0) joinedHoles += '|';
    joinedHoles += holes[i];
  }
  std::vector<std::string> cuts;
  cuts.reserve(part.openCuts.size());
  for (const Polyline& cut : part.openCuts) cuts.push_back(printPoints(cut));
  const std::string cutCount = jsNumber(static_cast<double>(cuts.size()));

  return part.materialId + ':' + fixed2(part.thickness) + ':' + printPoints(part.nominal.outer) +
         ':' + joinedHoles + ':' + cutCount + '#' + hashTextList(std::move(cuts));
}

std::map<std::string, PartGroup> groupIdenticalParts(const std::vector<FlatPartPtr>& parts) {
  const Grouping grouping = groupParts(parts);
  std::map<std::string, PartGroup> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Group& g = grouping.groups[grouping.groupOf[i]];
    out[parts[i]->id] = PartGroup{g.n, g.count, std::string(g.key)};
  }
  return out;
}

std::vector<FlatPartPtr> numberParts(const std::vector<FlatPartPtr>& parts, bool engrave,
                                     LabelMemo* memo) {
  const Grouping grouping = groupParts(parts, memo);
  // Parts of a group share their outline to 0.01 mm, so the first one's label fits them all.
  std::vector<std::vector<Polyline>> labels(grouping.groups.size());
  if (engrave) {
    for (size_t g = 0; g < grouping.groups.size(); ++g) {
      const Group& group = grouping.groups[g];
      const Region& outline = parts[group.first]->nominal;
      if (!memo) {
        labels[g] = labelStrokes(outline, group.n);
        continue;
      }
      const FlatPartPtr& first = parts[group.first];
      if (const LabelMemo::KnownLabel* known = memo->labelsByRecord.find(first);
          known && known->n == group.n) {
        labels[g] = known->strokes;
        continue;
      }
      std::string key = std::string(group.key) + "#" + std::to_string(group.n);
      auto hit = memo->entries.find(key);
      if (hit != memo->entries.end() && hit->second.outline.outer == outline.outer &&
          hit->second.outline.holes == outline.holes) {
        labels[g] = hit->second.strokes;
      } else {
        labels[g] = labelStrokes(outline, group.n);
        if (memo->entries.size() >= LabelMemo::kMaxEntries) memo->entries.clear();
        memo->entries[key] = {outline, labels[g]};
      }
      memo->labelsByRecord.remember(first, {group.n, labels[g]});
    }
  }
  // A numbered record is remembered under its number and label, the same for the whole group:
  // the tag is written once per group.
  std::vector<std::string> tags(memo ? grouping.groups.size() : 0);
  for (size_t g = 0; g < tags.size(); ++g) {
    const int numbers[2] = {grouping.groups[g].n, grouping.groups[g].count};
    std::string& tag = tags[g];
    tag.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    for (const Polyline& stroke : labels[g]) {
      const size_t n = stroke.size();
      tag.append(reinterpret_cast<const char*>(&n), sizeof n);
      tag.append(reinterpret_cast<const char*>(stroke.data()), n * sizeof(Vec2));
    }
  }
  std::vector<FlatPartPtr> out;
  out.reserve(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t g = grouping.groupOf[i];
    const Group& group = grouping.groups[g];
    const std::vector<Polyline>& label = labels[g];
    const FlatPartPtr& part = parts[i];
    const bool sameNumber =
        part->number && part->number->n == group.n && part->number->count == group.count;
    if (sameNumber && label.empty()) {
      out.push_back(part);
      continue;
    }
    if (memo) {
      if (FlatPartPtr known = memo->numbered.find(part, tags[g])) {
        out.push_back(std::move(known));
        continue;
      }
    }
    auto numbered = std::make_shared<FlatPart>(*part);
    numbered->number = PartNumber{group.n, group.count};
    numbered->engrave.insert(numbered->engrave.end(), label.begin(), label.end());
    if (memo) memo->numbered.remember(part, tags[g], numbered);
    out.push_back(std::move(numbered));
  }
  return out;
}

std::optional<LabelSpot> bestLabelSpot(const Region& region) {
  const Ring& outer = region.outer;
  if (outer.size() < 3) return std::nullopt;
  const Bounds2 box = ringBounds(outer);
  const double w = box.maxX - box.minX;
  const double h = box.maxY - box.minY;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;

  std::optional<LabelSpot> best;
  for (int i = 1; i < kLabelGrid; ++i) {
    for (int j = 1; j < kLabelGrid; ++j) {
      const Vec2 p{box.minX + w * i / kLabelGrid, box.minY + h * j / kLabelGrid};
      if (!pointInRing(outer, p)) continue;
      // pointInRing counts the boundary as inside, so a point on a hole's edge is refused.
      const bool inHole = std::any_of(region.holes.begin(), region.holes.end(), [&](const Ring& r) {
        return !r.empty() && pointInRing(r, p);
      });
      if (inHole) continue;
      double room = distanceToEdges(outer, p);
      for (const Ring& hole : region.holes) room = std::min(room, distanceToEdges(hole, p));
      // Rooms within a rounding of each other are equal: the first in the scan wins, whatever
      // the last bit the platform's square roots give.
      if (!best || room > best->room * (1 + 1e-9) + 1e-12) best = LabelSpot{p, room};
    }
  }
  return best;
}

std::vector<Polyline> labelStrokes(const Region& nominal, int n) {
  const std::optional<LabelSpot> spot = bestLabelSpot(nominal);
  if (!spot) return {};
  const Bounds2 box = ringBounds(nominal.outer);
  const double height = std::min({kLabelMaxHeight, std::max(0.0, (spot->room - kLabelMargin) * 2),
                                  0.5 * (box.maxY - box.minY)});
  // Written to refuse NaN as well.
  if (!(height >= kLabelMinHeight)) return {};
  const std::string text = jsNumber(n);
  SegmentTextOptions options;
  options.size = height;
  const double width = segmentTextWidth(text, options);
  // A number that does not fit is left out rather than drawn below the smallest height.
  if (!(width / 2 + kLabelMargin <= spot->room)) return {};
  return segmentText(text, Vec2{spot->at.x - width / 2, spot->at.y - height / 2}, options);
}

}  // namespace varkel

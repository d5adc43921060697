// Lid bindings: each pivoting lid bound to the panels its axle passes through.
#include "session/edit_rules.h"

#include <algorithm>

#include "joinery/pivots.h"

namespace varkel {

namespace {

// Adds missing lid bindings to a document and remembers recent answers. A document without
// pivoting lids comes back at once; otherwise resolve looks in the memo, and on a miss
// bindingsAdded evaluates the parts and appends new lid and panel pairs. A miss that adds bindings
// takes two memo entries, so four entries hold two such documents.
constexpr size_t kMemoSize = 4;

bool hasPivotingLids(const Document& doc) {
  const std::vector<NodePtr>& nodes = doc->nodes().ordered();
  return std::any_of(nodes.begin(), nodes.end(), [](const NodePtr& n) {
    const std::string_view kind = n->sourceKind();
    return kind == "t-lid" || kind == "stepped-lid";
  });
}

Document bindingsAdded(const Document& doc, EvaluationCache& cache) {
  EvaluateOptions options;
  options.cache = &cache;
  options.rawOnly = true;
  Assembly raw = evaluateDocument(doc, options);
  std::vector<LidBinding> found = findLidBindings(doc, raw.parts);
  const Json* existing = doc->field("tLidBindings");
  Json bindings = existing && existing->is_array() ? *existing : Json::array();
  size_t before = bindings.size();
  // The pair of ids decides what is known; an existing entry keeps its stored position. Entries
  // just appended are searched too, so a pair found twice is added once.
  for (const LidBinding& b : found) {
    bool known = false;
    for (const Json& e : bindings) {
      known = known || (member(e, "lidId") && e["lidId"] == b.lidId && member(e, "panelId") &&
                        e["panelId"] == b.panelId);
    }
    if (!known) {
      bindings.push_back(Json{
          {"lidId", b.lidId}, {"panelId", b.panelId}, {"at", Json{{"x", b.at.x}, {"y", b.at.y}}}});
    }
  }
  // Entries are only appended, so an equal size means nothing new. Returning the same pointer lets
  // resolve tell that case by comparison.
  if (bindings.size() == before) return doc;
  return doc->withField("tLidBindings", std::move(bindings));
}

}  // namespace

Document LidBindingResolver::resolve(const Document& doc) {
  if (!hasPivotingLids(doc)) return doc;
  for (auto it = memo_.begin(); it != memo_.end(); ++it) {
    // Identity is compared, not content. The weak pointer avoids matching a new document that
    // reuses a freed address.
    if (it->doc.lock() == doc) {
      memo_.splice(memo_.begin(), memo_, it);
      return memo_.front().resolved;
    }
  }
  Document resolved = bindingsAdded(doc, cache_);
  memo_.push_front({doc, resolved});
  // A resolved document resolves to itself: remember that too, it is what the store keeps.
  if (resolved != doc) memo_.push_front({resolved, resolved});
  while (memo_.size() > kMemoSize) memo_.pop_back();
  return resolved;
}

Document resolveLidBindings(const Document& doc) { return LidBindingResolver().resolve(doc); }

}  // namespace varkel

// The evaluation pipeline: a document and a hidden set become placed flat parts and problems.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "evaluate/numbering.h"
#include "joinery/joint_application.h"
#include "model/document.h"
#include "part/flat_part.h"
#include "part/part_memo.h"
#include "part/problem_report.h"

namespace varkel {

using HiddenSet = std::set<std::string>;

// Node builds memoised per material-and-fit context and node record.
struct EvaluationCache {
  struct Entry {
    std::weak_ptr<const Node> node;  // an expired entry is stale even if the address is reused
    std::vector<FlatPartPtr> parts;
    std::vector<ProblemReport> problems;  // replayed on a hit: each result describes its document
  };
  // The parts last built for a node id, with the node's fields: a node that differs from them
  // only in its placement has the same local parts (a shape being dragged).
  struct Built {
    std::vector<Node::Field> fields;
    std::vector<FlatPartPtr> parts;
    std::vector<ProblemReport> problems;
  };
  struct Table : std::unordered_map<const Node*, Entry> {
    std::unordered_map<std::string, Built> lastById;
  };
  std::list<std::pair<std::string, Table>> contexts;  // oldest first, at most kMaxContexts
  // The key last made and the document records it was made from: edits that leave the materials
  // and the fit alone share those records, so the key is not written again.
  struct LastContext {
    std::shared_ptr<const Json> material, materials, fit;
    std::string key;
    bool made = false;
  } lastContext;
  uint64_t hits = 0;
  uint64_t misses = 0;
  LabelMemo labels;
  JointCache joints;
  DerivedParts placed;  // local parts placed in the assembly, by path and frame
  static constexpr size_t kMaxContexts = 4;
};

struct EvaluateOptions {
  EvaluationCache* cache = nullptr;
  const HiddenSet* hidden = nullptr;
  ProblemSink onProblem;
  std::function<void(const std::vector<FlatPartPtr>&)> onParts;
  bool rawOnly = false;
  bool guides = false;  // also collect the guide curves the 3D view draws
};

// The evaluated model: solid parts in tree order, the parts of void shapes, and the contacts.
struct Assembly {
  std::string id, label;
  std::vector<FlatPartPtr> parts;
  std::vector<FlatPartPtr> voids;
  Vec3 size;
  std::vector<Json> crossings;
  // Each void node with each part it reaches: {void (node id), part (part id), node (the part's
  // node id), active (false when the void's skip list spares the part)}.
  std::vector<Json> voidPairs;
  // With `guides`: every open figure of a visible sketch node and the guide of every visible path
  // module, flattened, in world space and lifted 0.2 mm off their sketch plane.
  std::vector<std::vector<Vec3>> guides;
};

// Throws SolveError for invalid constraints, a solver failure or an unexpected error around a
// node build; generator failures become problems instead.
Assembly evaluateDocument(const Document& doc, const EvaluateOptions& options = {});

// The local parts of one shape node; never throws.
std::vector<FlatPartPtr> buildNodeParts(const Node& node, const Document& doc,
                                        const ProblemSink& onProblem);
// Through the cache's table for the document's materials and fit: `table` when the caller found
// it already, else looked up here.
std::vector<FlatPartPtr> cachedBuildNodeParts(const NodePtr& node, const Document& doc,
                                              EvaluationCache* cache, const ProblemSink& onProblem,
                                              EvaluationCache::Table* table = nullptr);
std::string contextKey(const Document& doc);
// The cache's table of local parts for the document's materials and fit; null without a cache.
EvaluationCache::Table* contextTable(const Document& doc, EvaluationCache* cache);

Vec3 assemblySize(const std::vector<FlatPartPtr>& parts);
std::vector<std::string> documentWarnings(const Document& doc);

}  // namespace varkel

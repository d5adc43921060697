// The generators by source kind: how each one builds its parts, and its defaults.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/materials.h"
#include "part/flat_part.h"

namespace varkel {

// What a generator is given to build one shape node's parts.
struct GeneratorInput {
  const Node& node;
  const Json& source;            // the node's source record
  const Json& params;            // its `params`, or an empty object
  const MaterialInfo& material;  // the material the node is cut from
  const Json& fit;               // the document's fit, or an empty object
  const Document& doc;
  // A notice about the node (a clamped parameter, a fit warning), without the node's name: the
  // evaluation prefixes it.
  std::function<void(const std::string&)> notice;
};

// Builds the local parts of one node; throws the generator's own error class when refused.
using GeneratorBuild = std::vector<FlatPartPtr> (*)(const GeneratorInput& input);

struct GeneratorEntry {
  std::string_view kind;
  GeneratorBuild build = nullptr;  // null: this version cannot build the kind yet
  double fingerWidth = 0;          // default target tooth of a finger-jointed generator, else 0
};

// Every generator kind, in a fixed order.
const std::vector<GeneratorEntry>& generatorEntries();
// The entry of a source kind; null for kinds no generator makes.
const GeneratorEntry* findGenerator(std::string_view kind);

}  // namespace varkel

// Kerf compensation of evaluated parts into toolpaths, and the cutting statistics of toolpaths.
#include "fabrication/toolpath.h"

#include <cmath>
#include <string>

#include "kernel/clipper_adapter.h"
#include "kernel/region_ops.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Moves part outlines by half a kerf and measures the paths that result. compensateRegion does the
// geometry and only reports what went wrong; compensatePart turns that report into a Toolpath or a
// ToolpathError. A KerfMemo, when the caller passes one, sits between the two and saves repeated
// offsets. documentCutStats runs each part through this with its own material and adds up what
// cutStats measures.
std::string count(int n) { return jsNumber(static_cast<double>(n)); }

// Expects lost to be at least 1; the flag picks singular or plural in each phrase.
std::string lostHolesMessage(const FlatPart& part, int lost, double kerf) {
  const bool one = lost == 1;
  return "la pieza " + part.id + " pierde " + count(lost) + (one ? " rasgo" : " rasgos") +
         " al compensar un kerf de " + jsNumber(kerf) +
         " mm: " + (one ? "es mas angosto" : "son mas angostos") + " que el haz y " +
         (one ? "se cerraria" : "se cerrarian") + " al cortar. Ensanchá " +
         (one ? "ese rasgo" : "esos rasgos") + " o cortá con un haz más fino";
}

}  // namespace

KerfOutcome compensateRegion(const Region& nominal, double kerf) {
  KerfOutcome out;
  out.regions = kerfOffset(nominal, kerf);
  // Without a kerf the outline is taken as it is; one that encloses nothing vanishes, as it does
  // under any kerf.
  std::erase_if(out.regions, [](const Region& r) {
    // The finiteness test is needed on its own, since a NaN area does not compare equal to zero.
    return r.outer.size() < 3 || signedArea(r.outer) == 0 || !std::isfinite(signedArea(r.outer));
  });
  // With no region or several, compensatePart refuses before it looks at lostHoles, so holes are
  // compared only here.
  if (out.regions.size() == 1) {
    // A hole that the offset splits in two raises the count; that is no loss. A hole drawn again
    // on top of itself is one hole: it is cut once, and the kerf has closed nothing.
    const int lost = static_cast<int>(distinctRings(nominal.holes)) -
                     static_cast<int>(out.regions[0].holes.size());
    // Both counts are made int first, because 1 - 2 in unsigned arithmetic would wrap to a huge
    // number.
    out.lostHoles = lost > 0 ? lost : 0;
  }
  return out;
}

KerfOutcomePtr KerfMemo::outcome(const FlatPartPtr& part, double kerf) {
  auto* kerfs = memo_.find(part);
  if (kerfs) {
    for (const auto& [k, outcome] : *kerfs) {
      if (k == kerf) return outcome;
    }
  }
  // Computed before the memo is touched, so an exception leaves no empty entry behind.
  auto made = std::make_shared<const KerfOutcome>(compensateRegion(part->nominal, kerf));
  if (!kerfs) kerfs = &memo_.remember(part, {});
  // The kerf added first goes, even if it was read recently. Callers still holding that outcome
  // keep it alive through their pointer.
  if (kerfs->size() >= kKerfsPerPart) kerfs->erase(kerfs->begin());
  kerfs->emplace_back(kerf, made);
  return made;
}

KerfOutcomePtr compensatedOutline(const FlatPartPtr& part, double kerf, KerfMemo* memo) {
  if (memo) return memo->outcome(part, kerf);
  return std::make_shared<const KerfOutcome>(compensateRegion(part->nominal, kerf));
}

Toolpath compensatePart(const FlatPartPtr& part, const MaterialInfo& material, KerfMemo* memo) {
  if (part->materialId != material.id) {
    throw ToolpathError("la pieza " + part->id + " es de material " + part->materialId +
                        " y se pidio cortarla en " + material.id);
  }
  // Without a memo this pointer is the outcome's only owner, so it has to outlive the reference
  // below.
  const KerfOutcomePtr held = compensatedOutline(part, material.kerf, memo);
  const KerfOutcome& outcome = *held;
  if (outcome.regions.empty()) {
    throw ToolpathError("la pieza " + part->id + " desaparece al compensar un kerf de " +
                        jsNumber(material.kerf) + " mm: algun rasgo es mas angosto que el haz");
  }
  if (outcome.regions.size() > 1) {
    throw ToolpathError("la pieza " + part->id + " se parte en " +
                        count(static_cast<int>(outcome.regions.size())) +
                        " pedazos al compensar el kerf");
  }
  if (outcome.lostHoles > 0) {
    throw ToolpathError(lostHolesMessage(*part, outcome.lostHoles, material.kerf));
  }
  Toolpath path;
  path.part = part;
  // The checks above leave exactly one region here.
  path.bounds = ringBounds(outcome.regions[0].outer);
  path.cut = outcome.regions;
  // Open cuts and engraving have no inside or outside to move towards, so they pass unchanged.
  path.openCuts = part->openCuts;
  path.engrave = part->engrave;
  return path;
}

CutStats cutStats(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material) {
  CutStats stats;
  for (const Toolpath& path : toolpaths) {
    for (const Region& region : path.cut) {
      stats.length += regionPerimeter(region);
      stats.area += regionArea(region);
    }
    for (const Polyline& line : path.openCuts) stats.length += polylineLength(line);
  }
  stats.seconds = material.cutSpeed > 0 ? stats.length / material.cutSpeed : 0;
  stats.pieces = static_cast<int>(toolpaths.size());
  return stats;
}

CutStats documentCutStats(const Document& doc, const std::vector<FlatPartPtr>& parts,
                          std::vector<FlatPartPtr>* failed, KerfMemo* memo) {
  CutStats total;
  for (const Json* record : materialsInUse(doc)) {
    const MaterialInfo material = readMaterial(*record);
    std::vector<Toolpath> toolpaths;
    for (const FlatPartPtr& part : parts) {
      // A part whose material is not in use matches no round of the outer loop, so it is neither
      // summed nor reported as failed.
      if (part->materialId != material.id || isBoughtPart(*part)) continue;
      try {
        toolpaths.push_back(compensatePart(part, material, memo));
      } catch (const VarkelError&) {
        // Refused by the compensation, or by the region operations (coordinates out of reach).
        if (failed) failed->push_back(part);
      }
    }
    if (toolpaths.empty()) continue;
    const CutStats stats = cutStats(toolpaths, material);
    total.length += stats.length;
    total.area += stats.area;
    // Times are added per material, since dividing the total length by one speed would be wrong.
    total.seconds += stats.seconds;
    total.pieces += stats.pieces;
  }
  return total;
}

}  // namespace varkel

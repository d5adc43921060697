// Nesting of compensated parts onto the rectangular sheets of their materials.
#pragma once

#include <vector>

#include "fabrication/fabrication_types.h"
#include "fabrication/toolpath.h"
#include "model/document.h"
#include "model/materials.h"
#include "part/flat_part.h"

namespace varkel {

// The document's stored options, read leniently: absent or unreadable fields keep their defaults
// (gap 4, no mode, rotations allowed) and a gap is held to 0..30 mm.
NestingOptions nestingOptionsOf(const Document& doc);

// The distance kept between compensated outlines: the wanted gap, never less than one kerf,
// since two cuts closer than the beam width would merge.
double nestingSpacing(const MaterialInfo& material, const NestingOptions& options);

// Places every part on the sheets of its material, the materials taken in list order (the main
// material first) with sheet indices continuing across them. Parts of a material not in the list
// and parts too large for their sheet are returned unplaced; bought parts are left out. Throws
// ToolpathError, and returns nothing, when a part cannot be compensated.
SheetLayout nestParts(const std::vector<FlatPartPtr>& parts,
                      const std::vector<MaterialInfo>& materials, const NestingOptions& options,
                      KerfMemo* kerfs = nullptr);

// The parts of one material on that material's sheets, indices from 0: the best of a shelf
// baseline, free-rectangle passes under several part orders and, for small jobs, the outline
// layout. Unplaced parts are listed in input order.
SheetLayout nestMaterial(const std::vector<FlatPartPtr>& parts, const MaterialInfo& material,
                         const NestingOptions& options, KerfMemo* kerfs = nullptr);

// The toolpath turned 90° counter-clockwise about the flat origin, bounds recomputed.
Toolpath rotateToolpath(const Toolpath& toolpath);

// The three layout strategies, each placing the toolpaths in the given order. Unplaced parts are
// listed in that order.
SheetLayout shelfLayout(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material,
                        const NestingOptions& options);
SheetLayout freeRectLayout(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material,
                           const NestingOptions& options);
SheetLayout outlineLayout(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material,
                          const NestingOptions& options);

// Placed cut area over the full area of the sheets used; 0 without sheets.
double layoutUsage(const SheetLayout& layout);

}  // namespace varkel

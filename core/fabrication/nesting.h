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
// A control, when given, supplies the clock of the time budget and hears the progress of long
// searches, which it may stop.
SheetLayout nestParts(const std::vector<FlatPartPtr>& parts,
                      const std::vector<MaterialInfo>& materials, const NestingOptions& options,
                      KerfMemo* kerfs = nullptr, const NestingControl* control = nullptr);

// The parts of one material on that material's sheets, indices from 0: the best of a shelf
// baseline, free-rectangle passes under several part orders and, for small jobs, the outline
// layout; beyond "quick", outline placements by no-fit polygons within the time budget and, in
// "maximum" and "remnant", a search over part orders and turns for the rest of it. Unplaced parts
// are listed in input order.
SheetLayout nestMaterial(const std::vector<FlatPartPtr>& parts, const MaterialInfo& material,
                         const NestingOptions& options, KerfMemo* kerfs = nullptr,
                         const NestingControl* control = nullptr);

// Where a point of a part's flat coordinates lands on the sheet under a placement's rotation (0,
// 90, 180 or 270, counter-clockwise about the flat origin) and its shift, applied after it: the
// one mapping by which every view of a layout puts a part where it will be cut.
Vec2 placedPoint(int rotation, Vec2 shift, Vec2 p);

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

// Materials: presets, acrylic colours, and which material each shape and part is cut from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace varkel {

struct SheetSize {
  double width = 600, height = 400, margin = 5;
};

// The numbers the core reads from a material record (absent numbers read as 0).
struct MaterialInfo {
  std::string id, name;
  double thickness = 0, kerf = 0, bendK = 0, cutSpeed = 0;
  double hingeTwist = 0;  // stiffness of its living hinges, when the material states one
  SheetSize sheet;
};
MaterialInfo readMaterial(const Json& material);
SheetSize readSheet(const Json& sheet);

// The interface's material list, in order; the first is the material of a new model.
const std::vector<Json>& materialPresets();
const Json& materialPreset(std::string_view id);  // throws DocumentError for an unknown id
Json defaultSheet();
// A new model's fit: clearance 0.1.
Json defaultFit();

struct AcrylicKind {
  std::string tipo, nombre;
};
struct AcrylicColour {
  std::string id, nombre, tipo, color;
  double opacidad;
};
const std::vector<AcrylicKind>& acrylicKinds();
const std::vector<AcrylicColour>& acrylicColours();

bool isAcrylic(const Json& material);
std::optional<AcrylicColour> colourOf(const Json& material);
Json colouredVariant(const Json& material, const AcrylicColour& colour);

// The default material unless the node is a shape naming another one that the document holds.
const Json& materialOf(const Document& doc, const Node& node);
// The default material first, then each further material named by a shape, once, in node order.
std::vector<const Json*> materialsInUse(const Document& doc);
Document registerMaterial(const Document& doc, const Json& material);
Document setNodeMaterial(const Document& doc, std::string_view id, const Json* material);
Document setPartMaterial(const Document& doc, std::string_view id, std::string_view localPartId,
                         const Json* material);

struct SheetArea {
  double width, height;
};
SheetArea usableSheetArea(const SheetSize& sheet);

}  // namespace varkel

// Model files (.varkel): writing, reading with its checks, and the file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/document.h"

namespace varkel {

constexpr const char* kModelFormat = "devav-varkel";
constexpr int kModelVersion = 1;

// new Date(ms).toISOString(): "2026-12-15T11:33:29.123Z".
std::string isoTimestamp(double unixMs);

// The model file text; two-space indentation, or none for the automatic save.
std::string serializeModel(const Document& doc, double nowMs, bool pretty = true);
// The document of a model file, repaired and checked; DocumentError with the reason otherwise.
Document parseModel(std::string_view text);
std::string modelFileName(const Document& doc);

// The name with everything but letters, digits, spaces, "_" and "-" removed and the ends
// trimmed; `fallback` when nothing is left.
std::string safeFileStem(std::string_view name, std::string_view fallback);

// Gives every group's children without repeats, the first listing kept.
Document dropRepeatedChildren(const Document& doc);
// Checks every node's placement (orthonormal within 1e-6) and that every non-group has a source.
void checkNodesBuildable(const NodeTable& nodes);

}  // namespace varkel

// Part bundles: a subtree carried between models, kept in the library or saved as a part file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace varkel {

constexpr const char* kPartFormat = "devav-varkel-pieza";
constexpr size_t kMaxPartFileChars = 20000000;
constexpr size_t kMaxBundleNodes = 5000;

// Bundles are kept as the JSON records they are stored as.
Json extractBundle(const Document& doc, std::string_view nodeId, const std::string* name = nullptr,
                   const Json& metadata = Json::object());

struct PasteResult {
  Document doc;
  std::string rootId;
};
using IdSource = std::function<std::string()>;
// "n" followed by 8 random base-36 characters.
std::string randomNodeId();
// Copies the bundle under a group with fresh ids; LibraryError on a bundle it cannot paste.
PasteResult pasteBundle(const Document& doc, std::string_view parentId, const Json& bundle,
                        const IdSource& newIdSource = randomNodeId);

struct BundleCounts {
  size_t nodes, joints;
};
BundleCounts bundleCounts(const Json& bundle);

std::string serializePartFile(const Json& bundle, double nowMs, bool pretty = true);
// The cleaned bundle of a part file; DocumentError with the reason otherwise.
Json parsePartFile(std::string_view text);
std::string partFileName(const Json& bundle);

// The library store's text: unreadable text or entries read as nothing, never as an error.
std::vector<Json> parseLibrary(std::string_view text);
std::string serializeLibrary(const std::vector<Json>& bundles);
// Adds the bundle, replacing one of the same name in place.
std::vector<Json> libraryPut(std::vector<Json> bundles, const Json& bundle);
std::vector<Json> libraryRemove(std::vector<Json> bundles, std::string_view name);

}  // namespace varkel

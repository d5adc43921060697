// Questions the page asks the core that change no model: the catalogue and its forms, the
// material presets, part bundles and their files, the library store's text and the library's
// preview pictures.
#pragma once

#include <string_view>

#include "model/document.h"

namespace varkel {

// Runs one named query; DocumentError for an unknown name or missing arguments, and the
// operation's own error when it refuses.
Json runPageQuery(std::string_view op, const Json& args);

// Queries about the present document: "extractBundle" {id, name?, metadata?}, and the generator
// panels' "generatorReadouts" {id} and "checkSource" {id, source} (session/generator_readouts.h).
Json runDocumentQuery(const Document& doc, std::string_view op, const Json& args);

// The shaded picture of what a catalogue source or a bundle makes with a material and a fit, in
// a 100 x 68 box (a part on a guide drawn as a strip of 72 segments): {faces: [{d, shade}]}
// farthest first, `d` an SVG path and `shade` the percent of the cut colour mixed with black;
// null when nothing can be built.
Json previewPicture(const Json* source, const Json* bundle, const Json& material, const Json& fit);

}  // namespace varkel

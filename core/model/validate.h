// Structural checks of a document read from outside: texts, never exceptions.
#pragma once

#include <string>
#include <vector>

#include "model/document.h"

namespace varkel {

std::vector<std::string> validateDocument(const Document& doc);
std::vector<std::string> validateConstraints(const Document& doc);

// True for a record {kind, axis, distance, duration} within the presentation ranges.
bool validMotion(const Json& motion);

// JavaScript's String(value) for a JSON value, as messages print foreign values.
std::string jsStringOf(const Json* value);

// A version number as a refusal names it: a number as written, anything else as its JSON text cut
// short, so the text "1" does not read as the version the program reads.
std::string versionText(const Json* value);

}  // namespace varkel

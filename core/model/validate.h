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

}  // namespace varkel

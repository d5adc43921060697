// JSON text written byte for byte as JSON.stringify writes it, with ordered objects.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace varkel {

using Json = nlohmann::ordered_json;

// JSON.stringify(value, null, indent): numbers in JavaScript's shortest form, non-finite numbers
// as null, no escaping beyond what JavaScript escapes. Iterative, so input depth cannot overflow.
std::string jsonStringify(const Json& value, int indent = 0);

// JSON.stringify of one string.
std::string jsonQuote(std::string_view text);

// Deepest nesting accepted from outside input: far beyond any file the program writes, and low
// enough that copying or comparing a parsed value can never exhaust the stack.
constexpr int kMaxJsonDepth = 512;

// Parses JSON text; nothing when it is not JSON (numbers out of double range included) or nests
// deeper than kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text);

// Values a JSON text holds (objects, lists and the items after each comma), counted outside
// strings without parsing and only up to `limit`: a parsed value takes tens of bytes however short
// its text, so readers of files refuse a text of too many before parsing it.
size_t jsonValueCount(std::string_view text, size_t limit);

// Most values a file of the program's may hold: a model with a million-point outline holds about
// three million.
constexpr size_t kMaxJsonValues = 4000000;

}  // namespace varkel

// Parameter schemas from which the interface builds a generator's form, and the form adapters
// that read a source into form values and write form values back into a source.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace varkel {

struct ParamOption {
  std::string value;
  std::string label;
};

// The field is shown only when the text form of values[key] is one of `values`.
struct ParamCondition {
  std::string key;
  std::vector<std::string> values;
};

// One form field.
struct ParamSpec {
  std::string key;
  std::string label;
  std::string kind;  // "number", "choice" or "boolean"
  Json initial;
  std::optional<double> min, max, step;  // numbers only
  std::string unit;                      // "mm", or empty for counts
  std::vector<ParamOption> options;      // choices only
  std::vector<ParamCondition> when;
};

struct FormAdapter {
  std::vector<ParamSpec> specs;
  Json values;  // the current source as form values, one per field
  // A new source of the same kind from form values. A key the values leave out keeps what the
  // source stores, so a partial set of values changes only the fields it names.
  std::function<Json(const Json& values)> write;
};

// True when every `when` condition of the field holds.
bool isFieldVisible(const ParamSpec& spec, const Json& values);
// values[key] when it is a finite number, else the fallback.
double readNumber(const Json& values, std::string_view key, double fallback);
// The adapter of truss, box, tray, flex-box, storage-rack, drawer-rack, t-lid and sliding-lid
// sources; nothing for every other kind.
std::optional<FormAdapter> formAdapterFor(const Json& source);

// The schemas, for the catalogue entries that offer them.
std::vector<ParamSpec> boxSchema(bool withLidChoice = true);
std::vector<ParamSpec> traySchema();
std::vector<ParamSpec> storageRackSchema();
std::vector<ParamSpec> drawerRackSchema();
std::vector<ParamSpec> tLidSchema();
std::vector<ParamSpec> slidingLidSchema();
std::vector<ParamSpec> flexBoxSchema();
std::vector<ParamSpec> trussSchema();

// A field as JSON: key, label, kind, initial, then the optional fields that apply.
Json toJson(const ParamSpec& spec);

// The whole preset of a flex pattern family ("recta", "rombo", "elipse", "onda", "serpentina");
// nothing for an unknown family.
std::optional<Json> hingePatternPreset(std::string_view family);

}  // namespace varkel

// The catalogue of things a user can insert, each making the source of a new shape.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/param_forms.h"
#include "support/json.h"

namespace varkel {

struct CatalogueEntry {
  std::string id;
  std::string name;
  std::string group;  // "estructura" or "plano"
  std::string about;
  std::optional<std::vector<ParamSpec>> params;
  // The source of a new shape. With form values: an entry with a schema writes them through its
  // adapter over its defaults; an entry made of `params` takes each value into its parameters; a
  // sketch entry ignores them.
  std::function<Json(const Json* values)> make;
};

struct CatalogueGroup {
  std::string id;
  std::string title;
};

// In display order.
const std::vector<CatalogueEntry>& catalogue();
// Nothing for an unknown id.
const CatalogueEntry* findCatalogueEntry(std::string_view id);
// The tabs entries may belong to, in order: "estructura", "plano", "curvo".
const std::vector<CatalogueGroup>& catalogueGroups();

}  // namespace varkel

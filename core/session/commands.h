// Named document edits with JSON arguments: how the page changes the model.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/history.h"

namespace varkel {

struct CommandOutcome {
  Document doc;
  Json result;  // what the page needs back (a new node's id...), null when nothing
};

// Runs one named edit on a document; DocumentError (or the edit's own error) when refused.
CommandOutcome runCommand(const Document& doc, std::string_view name, const Json& args);

// Every command with the arguments it reads and the fields of its result:
// {name: {args: [{name, type, optional?, nullable?}], result: [fields] or null}}, names in order.
Json commandTable();

// Applies a named edit through the store. The reply is {changed, revision, result} or, when the
// edit was refused, {changed: false, revision, errorClass, message}.
Json applyCommand(DocumentStore& store, std::string_view name, const Json& args,
                  const std::optional<std::string>& key, double nowMs);

}  // namespace varkel

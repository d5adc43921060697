// Rules the document store runs after every edit: lid bindings kept current.
#pragma once

#include <list>
#include <memory>

#include "evaluate/evaluation.h"
#include "model/document.h"

namespace varkel {

// Completes `tLidBindings` from the pivots of the raw parts. Memoised per document record, with one
// node cache across documents, so an edit rebuilds only the nodes it touched.
class LidBindingResolver {
 public:
  // The document with the bindings found added, or the same document when none is new.
  Document resolve(const Document& doc);

 private:
  struct Memo {
    std::weak_ptr<const DocumentData> doc;
    Document resolved;
  };
  std::list<Memo> memo_;  // newest first
  EvaluationCache cache_;
};

// One-off resolution with caches of its own.
Document resolveLidBindings(const Document& doc);

}  // namespace varkel

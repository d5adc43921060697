// The document store: the present document, undo and redo, and merging of rapid edits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "session/edit_rules.h"

namespace varkel {

using DocumentChange = std::function<Document(const Document&)>;

// Removes `constraints` and sets `autoFinger`: what every new, opened or restored model gets.
Document prepareDocument(const Document& doc);
// A new model: plywood 3 mm, clearance 0.1, named "Modelo nuevo", prepared.
Document newModel();

class DocumentStore {
 public:
  static constexpr size_t kHistoryDepth = 100;
  static constexpr double kCoalesceMs = 600;

  DocumentStore();

  const Document& present() const { return present_; }
  // Counts every change of `present`; the page re-reads the document when it moves.
  uint64_t revision() const { return revision_; }

  // Applies an edit; returns false when it changed nothing or was refused. A refused edit is logged
  // as "[doc] cambio rechazado: {message}" in warnings() and leaves the store untouched.
  bool apply(const DocumentChange& change, const std::optional<std::string>& key, double nowMs);
  void beginGesture(const std::string& key);
  void endGesture();
  bool undo();
  bool redo();
  bool canUndo() const { return !past_.empty(); }
  bool canRedo() const { return !future_.empty(); }
  // A fresh history around the prepared document (a new model when none is given).
  void reset(const std::optional<Document>& doc = std::nullopt);

  size_t pastSize() const { return past_.size(); }
  size_t futureSize() const { return future_.size(); }
  const std::vector<std::string>& warnings() const { return warnings_; }
  std::vector<std::string> takeWarnings();

 private:
  Document present_;
  std::deque<Document> past_;    // oldest first
  std::deque<Document> future_;  // next first
  std::optional<std::string> lastKey_, gesture_;
  double lastAt_ = 0;
  uint64_t revision_ = 0;
  std::vector<std::string> warnings_;
  LidBindingResolver lidBindings_;
};

// What the automatic save gives back at start: the saved model, else its backup, else a new model
// with the reason. Nothing when there was no save.
struct RestoredSave {
  Document doc;
  std::optional<std::string> problem;
};
std::optional<RestoredSave> restoreSaved(const std::optional<std::string>& saved,
                                         const std::optional<std::string>& backup);

}  // namespace varkel

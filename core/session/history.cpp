// Edit history with coalescing, lid bindings kept current, and recovery of the automatic save.
#include "session/history.h"

#include "model/materials.h"
#include "model/model_file.h"
#include "model/tree_ops.h"

namespace varkel {

// Holds the present document between two stacks of whole documents, and recovers an automatic
// save. An edit enters through apply, which runs the change, carries lid bindings over, completes
// them, and then either stores the old document in past_ or merges with the previous edit. undo
// and redo pass documents between the stacks through present_. lastKey_ decides merging, so
// starting a gesture, undoing, redoing or resetting clears it.
Document prepareDocument(const Document& doc) {
  Document out = doc->withoutField("constraints");
  const Json* autoFinger = out->field("autoFinger");
  if (!(autoFinger && autoFinger->is_boolean() && autoFinger->get<bool>())) {
    out = out->withField("autoFinger", true);
  }
  return out;
}

Document newModel() {
  return prepareDocument(newDocument(materialPreset("ply-3"), defaultFit(), "Modelo nuevo"));
}

DocumentStore::DocumentStore() : present_(newModel()) {}

bool DocumentStore::apply(const DocumentChange& change, const std::optional<std::string>& key,
                          double nowMs) {
  Document next;
  try {
    next = change(present_);
    if (!next || next == present_) return false;
    // Bindings found for the old document stay while the edit leaves the list untouched.
    Document resolvedOld = lidBindings_.resolve(present_);
    // The record pointers are compared, so this asks whether the edit replaced the list, not
    // whether its content differs. An edit that removed the list gets an empty one before
    // resolving.
    std::shared_ptr<const Json> bindings = next->fieldRecord("tLidBindings");
    if (bindings == present_->fieldRecord("tLidBindings")) {
      std::shared_ptr<const Json> kept = resolvedOld->fieldRecord("tLidBindings");
      if (kept) next = next->withFieldRecord("tLidBindings", kept);
    } else if (!bindings) {
      next = next->withField("tLidBindings", Json::array());
    }
    next = lidBindings_.resolve(next);
  } catch (const std::exception& e) {
    warnings_.push_back(std::string("[doc] cambio rechazado: ") + e.what());
    return false;
  }
  // lastAt_ moves with each applied edit, so a chain can outlast the window: one key at 0, 500 and
  // 1000 ms gives a single undo step. During a gesture with that key, time does not count.
  bool merge = key && lastKey_ && *key == *lastKey_ &&
               ((gesture_ && *gesture_ == *key) || nowMs - lastAt_ < kCoalesceMs);
  if (!merge) {
    past_.push_back(present_);
    while (past_.size() > kHistoryDepth) past_.pop_front();
  }
  // A merged edit also drops the redo stack, since those documents followed from a state now
  // replaced.
  future_.clear();
  present_ = std::move(next);
  lastKey_ = key;
  lastAt_ = nowMs;
  ++revision_;
  return true;
}

void DocumentStore::beginGesture(const std::string& key) {
  gesture_ = key;
  // Forgetting the key makes the gesture's first edit open its own undo step, even right after an
  // edit with the same key.
  lastKey_.reset();
}

void DocumentStore::endGesture() { gesture_.reset(); }

bool DocumentStore::undo() {
  if (past_.empty()) return false;
  future_.push_front(present_);
  while (future_.size() > kHistoryDepth) future_.pop_back();
  present_ = past_.back();
  past_.pop_back();
  // Otherwise a quick edit with the same key would merge and the document just restored would
  // never reach past_.
  lastKey_.reset();
  ++revision_;
  return true;
}

bool DocumentStore::redo() {
  if (future_.empty()) return false;
  past_.push_back(present_);
  while (past_.size() > kHistoryDepth) past_.pop_front();
  present_ = future_.front();
  future_.pop_front();
  lastKey_.reset();
  ++revision_;
  return true;
}

void DocumentStore::reset(const std::optional<Document>& doc) {
  present_ = doc ? prepareDocument(*doc) : newModel();
  past_.clear();
  future_.clear();
  lastKey_.reset();
  lastAt_ = 0;
  ++revision_;
}

std::vector<std::string> DocumentStore::takeWarnings() {
  std::vector<std::string> out;
  out.swap(warnings_);
  return out;
}

std::optional<RestoredSave> restoreSaved(const std::optional<std::string>& saved,
                                         const std::optional<std::string>& backup) {
  // Without a save the backup is not consulted.
  if (!saved || saved->empty()) return std::nullopt;
  std::string firstError;
  try {
    return RestoredSave{parseModel(*saved), std::nullopt};
  } catch (const std::exception& e) {
    firstError = e.what();
  }
  if (backup && !backup->empty()) {
    try {
      return RestoredSave{parseModel(*backup),
                          "el último guardado estaba dañado; se recuperó el respaldo anterior"};
    } catch (const std::exception&) {
    }
  }
  // The reason given is the failure of the save itself; the backup's own error is dropped.
  return RestoredSave{newModel(), firstError};
}

}  // namespace varkel

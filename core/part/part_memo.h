// What was worked out from a part record, remembered by the record itself. Records never change, so
// an evaluation that keeps an unchanged part's record finds everything about it at once; a record
// no evaluation holds any more is dropped as the table grows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "part/flat_part.h"

namespace varkel {

template <class T>
class RecordMemo {
 public:
  const T* find(const FlatPartPtr& part) const {
    auto it = entries_.find(part.get());
    // An expired record's address may belong to another record now.
    if (it == entries_.end() || it->second.part.lock() != part) return nullptr;
    return &it->second.value;
  }
  T* find(const FlatPartPtr& part) {
    return const_cast<T*>(static_cast<const RecordMemo&>(*this).find(part));
  }

  T& remember(const FlatPartPtr& part, T value) {
    Entry& entry = entries_[part.get()];
    entry = {part, std::move(value)};
    if (entries_.size() >= pruneAt_) {
      std::erase_if(entries_, [](const auto& e) { return e.second.part.expired(); });
      pruneAt_ = std::max<size_t>(kFirstPrune, entries_.size() * 2);
      return entries_[part.get()].value;
    }
    return entry.value;
  }

  void clear() {
    entries_.clear();
    pruneAt_ = kFirstPrune;
  }
  size_t size() const { return entries_.size(); }

 private:
  static constexpr size_t kFirstPrune = 64;
  struct Entry {
    std::weak_ptr<const FlatPart> part;
    T value;
  };
  std::unordered_map<const FlatPart*, Entry> entries_;
  size_t pruneAt_ = kFirstPrune;
};

// Records made from other records (a part placed in the assembly, a part numbered), each under a
// tag that holds everything else it was made from: an unchanged part gives the very same record.
class DerivedParts {
 public:
  FlatPartPtr find(const FlatPartPtr& from, std::string_view tag) const {
    if (const auto* made = memo_.find(from)) {
      for (const auto& [t, derived] : *made) {
        if (t == tag) return derived;
      }
    }
    return nullptr;
  }

  void remember(const FlatPartPtr& from, std::string tag, FlatPartPtr derived) {
    std::vector<Made>* made = memo_.find(from);
    if (!made) made = &memo_.remember(from, {});
    if (made->size() >= kPerSource) made->erase(made->begin());
    made->emplace_back(std::move(tag), std::move(derived));
  }

  // Records derived from one source (copies of a pattern, a part moved back and forth) kept at
  // most.
  static constexpr size_t kPerSource = 256;

 private:
  using Made = std::pair<std::string, FlatPartPtr>;
  RecordMemo<std::vector<Made>> memo_;
};

}  // namespace varkel

// The native save dialog as the save command sees it: a request in, one outcome out, later.
#ifndef VARKEL_HOST_SAVE_DIALOG_H_
#define VARKEL_HOST_SAVE_DIALOG_H_

#include <functional>
#include <optional>
#include <string>

namespace varkel::host {

struct SaveFilter {
  std::string name;     // shown to the user: the extension as written
  std::string pattern;  // glob matching that extension in any letter case
};

struct SaveRequest {
  std::string suggestedName;
  std::optional<SaveFilter> filter;
};

struct SaveOutcome {
  enum class Kind { kCancelled, kChosen, kUnusable };
  Kind kind = Kind::kCancelled;
  std::string path;         // kChosen: the file-system path, in the system's encoding
  std::string displayPath;  // kChosen: the same path as UTF-8 for the user
  std::string error;        // kUnusable: why the chosen location has no file-system path
};

class SaveDialog {
 public:
  using Done = std::function<void(SaveOutcome)>;
  virtual ~SaveDialog() = default;
  // Calls `done` exactly once, possibly before returning.
  virtual void ask(const SaveRequest& request, Done done) = 0;
};

}  // namespace varkel::host

#endif  // VARKEL_HOST_SAVE_DIALOG_H_

// The `save_file` command: content from text or Base64, a native save dialog, a replacing write.
#ifndef VARKEL_HOST_SAVE_FILE_H_
#define VARKEL_HOST_SAVE_FILE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command_result.h"
#include "save_dialog.h"

namespace varkel::host {

struct SaveFileArgs {
  std::string name;
  std::optional<std::string> text;
  std::optional<std::string> base64Data;
};

// Replies with the chosen path for display, none when the user cancelled, or a message.
void save_file(const SaveFileArgs& args, SaveDialog& dialog, Reply reply);

// What the dialog is asked for `name`: its last path component and, when it has an
// extension, one filter for it.
SaveRequest saveRequestFor(std::string_view name);

// Told how many bytes are written so far, after each piece.
using WriteProgress = std::function<void(std::size_t written)>;

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`: a write that fails or is interrupted leaves whatever was there whole. The replaced
// file's permissions are kept. The system's error text on failure.
std::optional<std::string> writeReplacing(const std::string& path, std::string_view bytes,
                                          const WriteProgress& progress = {});

}  // namespace varkel::host

#endif  // VARKEL_HOST_SAVE_FILE_H_

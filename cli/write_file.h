// Files the command line writes: whole, or the old file left as it was.
#pragma once

#include <string>
#include <string_view>

namespace varkel::cli {

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`, so that an interrupted write never leaves half a file. False when it could not.
bool writeWhole(const std::string& path, std::string_view bytes);

}  // namespace varkel::cli

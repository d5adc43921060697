// The `open_external` command: an allow-listed link opened in the default browser.
#ifndef VARKEL_HOST_OPEN_EXTERNAL_H_
#define VARKEL_HOST_OPEN_EXTERNAL_H_

#include <span>
#include <string_view>

#include "command_result.h"
#include "launcher.h"

namespace varkel::host {

// True when `url` starts with one of `prefixes` and carries nothing a browser or the opener could
// read as more than one link. A prefix that does not end with "/" ends with a host name, which
// must then be followed by the end, "/", "?" or "#", so a longer host name that merely begins the
// same way is refused.
bool isAllowedLink(std::string_view url, std::span<const std::string_view> prefixes);

CommandResult open_external(std::string_view url, std::span<const std::string_view> prefixes,
                            Launcher& launcher);

}  // namespace varkel::host

#endif  // VARKEL_HOST_OPEN_EXTERNAL_H_

// Kernel operations addressed by name with JSON arguments, for the CLI and the page module.
#pragma once

#include <string_view>

#include "support/json.h"

namespace varkel {

// Runs one named kernel operation; throws GeometryError on bad arguments or an unknown name.
Json runKernelOp(std::string_view op, const Json& args);

}  // namespace varkel

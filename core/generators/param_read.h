// Reading a generator's stored parameters into numbers without trusting their types.
#pragma once

#include <limits>
#include <string_view>

#include "model/document.h"

namespace varkel {

// An absent (or null) parameter takes its default; one that is there but is not a number reads
// as not-a-number, so the generator's own checks refuse it with their message.
inline double paramNumber(const Json& params, std::string_view key, double fallback) {
  const Json* value = member(params, key);
  if (!value || value->is_null()) return fallback;
  return value->is_number() ? value->get<double>() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace varkel

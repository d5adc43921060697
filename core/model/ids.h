// The run-wide identifier counter behind node, document and record ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varkel {

// Increments the counter and returns the prefix followed by the counter in base 36.
std::string newId(std::string_view prefix = "n");

// Raises the counter past the numbers of ids shaped as `raiz`, `doc` or one letter followed by
// base-36 digits (any case); never lowers it. Numbers beyond 2^53 are ignored: the counter can
// never climb that far, so they cannot collide, and honouring them would overflow it.
void bumpIdCounter(std::string_view id);
void bumpIdCounter(const std::vector<std::string>& ids);

uint64_t idCounter();

}  // namespace varkel

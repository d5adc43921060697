// Part paths: how document records point at evaluated parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varkel {

// The last two "/"-separated segments of a part id; the id itself when it has no "/".
std::string partPathOf(std::string_view id);
// The same, as a view into `id`.
std::string_view partPathIn(std::string_view id);
// The second-to-last segment: the shape node that made the part.
std::optional<std::string> ownerNodeOf(std::string_view id);
// All segments but the last (the node path); empty when there is no "/".
std::vector<std::string> ancestorPath(std::string_view id);
// The two texts ordered by UTF-16 code units and joined by "|".
std::string pairKey(std::string_view a, std::string_view b);

std::vector<std::string> splitPath(std::string_view id);

}  // namespace varkel

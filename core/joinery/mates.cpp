// Assembly mates: nothing moves until the constraint solver lands.
#include "joinery/mates.h"

namespace varkel {

std::vector<std::pair<std::string, Frame>> solveConstraints(const Document&,
                                                            const std::vector<FlatPartPtr>&) {
  return {};
}

}  // namespace varkel

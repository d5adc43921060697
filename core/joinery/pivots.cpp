// Lid pivots: no binding is found until the pivot stage lands.
#include "joinery/pivots.h"

namespace varkel {

std::vector<LidBinding> findLidBindings(const Document&, const std::vector<FlatPartPtr>&) {
  return {};
}

}  // namespace varkel

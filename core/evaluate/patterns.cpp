// Pattern modules: no copies are laid out until the pattern stage lands.
#include "evaluate/patterns.h"

namespace varkel {

PatternCopies patternCopies(const Document&, const Node&, const Frame&) { return {}; }

}  // namespace varkel

// Joint application: parts pass through unjoined until the joint stage lands.
#include "joinery/joint_application.h"

namespace varkel {

JoinResult applyJoints(const Document&, const std::vector<FlatPartPtr>& parts, JointCache*,
                       const ProblemSink&) {
  return {parts, {}};
}

}  // namespace varkel

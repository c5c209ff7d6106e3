// The deviation table. Every entry states the documented behaviour of this
// core that the real chip's recording does not show. Add a family's entries
// beside the others; nothing else in the harness needs to change.
#include "deviations.h"

#include "single_step.h"

namespace m68k_single_step {

const std::vector<Deviation>& Deviations() {
  static const std::vector<Deviation> table = {
      // {file, opMask, opValue, action, srMask, applies, cycles, rule}
  };
  return table;
}

}  // namespace m68k_single_step

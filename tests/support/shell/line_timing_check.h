// A check shared by the state tests of the three machines: line lengths that
// no region gives, in a state and in the running machine.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace state_test {

// Blocks of the running machine (build() gives one) with the 68000's or the
// Z80's cycles per line set to values no region gives are each refused with
// a message and leave the machine as it was. The same values set in the
// running machine give frames (runFrame) that end; the good block then loads
// again.
void ExpectHostileLineTimingRefused(const std::function<std::vector<uint8_t>()>& build,
                                    const std::function<void()>& runFrame);

}  // namespace state_test

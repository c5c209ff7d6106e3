#include "support/shell/same_start.h"

#include <cstdint>
#include <vector>

#include "rerecord/state_block.h"

namespace kivo_test {

bool SameStartAsFirst(const std::string& rom, std::string& error) {
  static std::string startedRom;
  static std::vector<uint8_t> startBlock;
  if (startedRom != rom) {
    startedRom = rom;
    startBlock.assign(StateBlockSize(), 0);
    startBlock.resize(StateBuild(startBlock.data(), startBlock.size()));
    return true;
  }
  if (StateImport(startBlock.data(), startBlock.size()) == 0) {
    error = "cannot restore the start of " + rom + ": " + StateImportError;
    return false;
  }
  return true;
}

}  // namespace kivo_test

/*
 * Makes later starts of a game in one process match the first, by loading back a saved state block
 * and by emptying the save folders. UseSaveFolders must come before CloseAndForgetSaves, which
 * clears whatever SramPath and BramPath name.
 */
#include "support/shell/same_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/settings.h"
#include "core/start.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"

namespace kivo_test {

bool SameStartAsFirst(const std::string& rom, std::string& error) {
  static std::string startedRom;
  static std::vector<uint8_t> startBlock;
  // One ROM is held at a time: after starts of A, B and A, the last counts as a first start and
  // stores a new block.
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

void UseSaveFolders(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "sram");
  std::filesystem::create_directories(root / "bram");
  SramPath = (root / "sram").string() + "/";
  BramPath = (root / "bram").string() + "/";
}

void CloseAndForgetSaves() {
  CloseRom();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path temp = fs::weakly_canonical(fs::temp_directory_path(), ec);
  for (const std::string* setting : {&SramPath, &BramPath}) {
    const fs::path folder = fs::weakly_canonical(ResolveProgramPath(*setting), ec);
    // Compares the paths part by part. With temp /tmp, the folder /tmp/x/sram passes; /tmp itself
    // leaves at at its end and /home/x leaves end short, so both are refused.
    const auto [end, at] = std::mismatch(temp.begin(), temp.end(), folder.begin(), folder.end());
    if (end != temp.end() || at == folder.end()) {
      ADD_FAILURE() << "the save folder " << folder << " is not in the temporary folder " << temp;
      continue;
    }
    for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
  }
}

}  // namespace kivo_test

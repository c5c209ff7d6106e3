// GYM logs grown by coverage (guided in the clang sanitizer build): every
// log opens and plays to its end within one frame per three bytes, touching
// only the chips' registers and the mix buffers.
#include "dump_fixture.h"
#include "support/guided_fuzz.h"

namespace {

using sound_test::DumpTest;

std::string gGymPath;

std::string PlayOneLog(const uint8_t* data, size_t size) {
  std::filesystem::remove(gGymPath);
  std::ofstream(gGymPath, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (GymStartPlay(gGymPath.c_str()) != 1) return "a readable log did not open";
  size_t frames = 0;
  std::string broken;
  while (GymPlayFrame() == 1) {
    if (++frames > size + 1) {
      broken = "more frames than the log has records";
      break;
    }
  }
  GymStopPlay();
  return broken;
}

TEST_F(DumpTest, GuidedFuzzGymLogsPlayToTheirEnd) {
  SystemFlags.LoadedGame = nullptr;
  gGymPath = Path("guided.gym");
  // Register records of both FM ports and the PSG, frame ends, and a
  // record cut short at the end.
  std::string log;
  for (int frame = 0; frame < 6; ++frame) {
    log += std::string("\x01\x28\xF0", 3) + std::string("\x02\xB4\xC0", 3) + std::string("\x03\x9F", 2);
    log += '\0';
  }
  log += std::string("\x01\x22", 2);
  EXPECT_EQ(kivo_test::GuidedFuzz({log, std::string("\x00\x00\x03\x80\x00", 5)},
                                  kivo_test::FuzzIsGuided() ? 4000 : 600, 1024, PlayOneLog),
            "");
}

}  // namespace

// The archive tests' common set-up: a scratch folder, a private temporary
// folder inside it, a platform that records message boxes and a "Choose
// File" dialog that answers as the test says.
#pragma once
#include <functional>

#include "archive_maker.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/archive.h"
#include "host/archive_obtain.h"
#include "host/temp_files.h"
#include "host/host_fixture.h"

struct ChooserCall {
  std::string Title;
  std::vector<ArchiveCandidate> Candidates;
};

inline std::vector<ChooserCall> gChooserCalls;
// The answer: an item index, or a function of the candidates.
inline std::function<int(const std::vector<ArchiveCandidate>&)> gChooserAnswer;

inline int FakeChooser(const std::string& title, const std::vector<ArchiveCandidate>& candidates) {
  gChooserCalls.push_back({title, candidates});
  return gChooserAnswer ? gChooserAnswer(candidates) : -1;
}

// The bytes this process has handed to write() so far (counted by the
// kernel).
inline uint64_t BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// The CD BIOS settings and "Country", put back as they were at the end of
// the scope.
struct BiosSettingsKept {
  std::string Usa = UsaCdBiosPath, Japan = JapanCdBiosPath, Europe = EuropeCdBiosPath;
  int KeptCountry = Country;
  ~BiosSettingsKept() {
    UsaCdBiosPath = Usa;
    JapanCdBiosPath = Japan;
    EuropeCdBiosPath = Europe;
    Country = KeptCountry;
  }
};

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir("archive");
    fs::create_directories(dir / "tmp");
    ASSERT_TRUE(InitTempFolder((dir / "tmp").string()));
    temp = TempFolder();
    Platform = &platform;
    ChooseFileHook = FakeChooser;
    gChooserCalls.clear();
    gChooserAnswer = nullptr;
    ProgramFolder.clear();
  }
  void TearDown() override {
    DeleteAllTempFiles();
    Platform = nullptr;
    ChooseFileHook = nullptr;
    gChooserAnswer = nullptr;
    ArchiveItemByteLimit = 1ull << 30;
    ArchiveMemberByteLimit = 8u << 20;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The temporary files that exist (the record file aside).
  std::vector<fs::path> TempFilesOnDisk() const {
    std::vector<fs::path> out;
    for (const fs::path& p : FilesBelow(temp))
      if (p.filename() != "KivoTempFileRecords" && p.filename() != "KivoTempFileRecords.lock") out.push_back(p);
    return out;
  }
  std::string P(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
  std::string temp;
  FakePlatform platform;
};

// Fake CD-ROM drives behind the drive layer's opener: drives "found" at
// chosen device paths, each answering INQUIRY with its own data and
// accepting every other command.
#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "segacd/cd_drive.h"

struct FakeCdDrives {
  // Device path -> the drive's INQUIRY answer (from byte 0).
  static std::map<std::string, std::vector<uint8_t>>& Present() {
    static std::map<std::string, std::vector<uint8_t>> m;
    return m;
  }
  // The paths opened, in order.
  static std::vector<std::string>& Opened() {
    static std::vector<std::string> v;
    return v;
  }
  // The paths of the drives open now (the probes are closed once read).
  static std::vector<std::string>& Alive() {
    static std::vector<std::string> v;
    return v;
  }
  // An INQUIRY answer with the identification text at byte 8 and the
  // additional length that covers it.
  static std::vector<uint8_t> Inquiry(const std::string& text) {
    std::vector<uint8_t> a(96, 0);
    a[0] = 0x05;  // a CD-ROM device
    a[4] = 31;
    std::memcpy(&a[8], text.data(), std::min<size_t>(text.size(), 88));
    return a;
  }

  class Drive : public CdDriveDevice {
   public:
    Drive(std::string path, std::vector<uint8_t> inquiry) : path_(std::move(path)), inquiry_(std::move(inquiry)) {
      Alive().push_back(path_);
    }
    ~Drive() override { std::erase(Alive(), path_); }
    int Execute(const uint8_t* cdb, int, uint8_t* data, uint32_t length, bool, int) override {
      if (cdb[0] != 0x12) return 0;
      if (inquiry_.empty()) return 2;  // the drive does not answer
      std::memcpy(data, inquiry_.data(), std::min<size_t>(length, inquiry_.size()));
      return 0;
    }

   private:
    std::string path_;
    std::vector<uint8_t> inquiry_;
  };

  static std::unique_ptr<CdDriveDevice> Open(const std::string& path) {
    auto it = Present().find(path);
    if (it == Present().end()) return nullptr;
    Opened().push_back(path);
    return std::make_unique<Drive>(path, it->second);
  }

  // Installs the fake opener with no drive present; the destructor puts the
  // real one back and leaves no drive in use.
  FakeCdDrives() {
    Present().clear();
    Opened().clear();
    RealDriveUse(nullptr);
    CdDriveOpener = Open;
  }
  ~FakeCdDrives() {
    RealDriveUse(nullptr);
    CdDriveList.clear();
    CdDriveOpener = OpenSgDrive;
  }
};

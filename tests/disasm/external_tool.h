// Running the outside disassemblers and assemblers the reference tests
// compare against, in a private temporary folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace disasm_test {

// The full path of a program on PATH, or empty when it is not installed.
std::filesystem::path FindProgram(const std::string& name);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs a program with arguments (no shell), standard output to outFile and
// standard error to errFile (either may be empty for /dev/null); the exit
// status, or -1 when it could not be started.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& outFile, const std::filesystem::path& errFile = {});

void WriteText(const std::filesystem::path& path, const std::string& text);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::filesystem::path& path);
std::vector<std::string> ReadLines(const std::filesystem::path& path);

}  // namespace disasm_test

/*
 * Checks a rule over the seeds first, then over inputs derived from them. With KIVO_LIBFUZZER the
 * derived inputs come from libFuzzer in a forked child, whose wait status carries the verdict
 * back; otherwise a loop in this process mutates the seeds. Either way an empty string means the
 * rule held.
 */
#include "support/guided_fuzz.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#if defined(KIVO_LIBFUZZER)
extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));
#endif

namespace kivo_test {

namespace {

#if !defined(KIVO_LIBFUZZER)
// The same mutations as the plain fuzz tests: insert, erase, replace bytes.
std::string Mutate(std::string s, std::mt19937& rng, size_t maxLength) {
  // One to eight edits. A position equal to the length appends on insert and does nothing on erase
  // or replace, so an empty string can only grow.
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const size_t at = rng() % (s.size() + 1);
    switch (rng() % 3) {
      case 0: s.insert(at, 1, static_cast<char>(rng())); break;
      case 1: if (at < s.size()) s.erase(at, 1); break;
      default: if (at < s.size()) s[at] = static_cast<char>(rng()); break;
    }
  }
  if (s.size() > maxLength) s.resize(maxLength);
  return s;
}
#endif

#if defined(KIVO_LIBFUZZER)
// libFuzzer's callback has no context argument, so the child sets the rule here before starting
// the driver.
FuzzOne gOne = nullptr;
int Callback(const uint8_t* data, size_t size) {
  const std::string broken = gOne(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "fuzz rule broken: %s\n", broken.c_str());
    std::abort();  // libFuzzer saves the input and ends the run
  }
  return 0;
}
#endif

}  // namespace

bool FuzzIsGuided() {
#if defined(KIVO_LIBFUZZER)
  return true;
#else
  return false;
#endif
}

std::string GuidedFuzz(const std::vector<std::string>& seeds, int runs, size_t maxLength, FuzzOne one) {
  for (const std::string& seed : seeds) {
    const std::string broken = one(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    if (!broken.empty()) return "seed: " + broken;
  }
#if defined(KIVO_LIBFUZZER)
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kivo-guided-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "corpus");
  for (size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(dir / "corpus" / std::to_string(i), std::ios::binary) << seeds[i];
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "cannot start the fuzz run";
  if (child == 0) {
    gOne = one;
    std::vector<std::string> args = {"kivo-fuzz",
                                     "-runs=" + std::to_string(runs),
                                     "-seed=1",
                                     "-max_len=" + std::to_string(maxLength),
                                     "-artifact_prefix=" + (dir / "").string(),
                                     "-print_final_stats=1",
                                     "-detect_leaks=0",
                                     (dir / "corpus").string()};
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must stay unchanged while the driver
    // runs.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    char** p = argv.data();
    LLVMFuzzerRunDriver(&argc, &p, Callback);
    // Ends the child without running the exit handlers and static destructors it inherited from
    // the test process.
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::error_code ec;
  std::string crash;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("crash-", 0) == 0) crash = e.path().string();
  std::string result;
  // The number shown is the raw wait status: on Linux, exit code 1 appears as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    result = "the guided run ended with status " + std::to_string(status) + (crash.empty() ? "" : " on the input " + crash);
  // After a failure the folder stays, so the input named in the result can be run again.
  if (result.empty()) fs::remove_all(dir, ec);
  return result;
#else
  // The fixed seed makes input n the same on every run with the same seeds and length limit.
  std::mt19937 rng(20261228);
  // Seeds take turns: with three, n = 5 mutates seeds[2]. With none, the loop is skipped and the
  // result is empty.
  for (int n = 0; n < runs && !seeds.empty(); ++n) {
    const std::string input = Mutate(seeds[static_cast<size_t>(n) % seeds.size()], rng, maxLength);
    const std::string broken = one(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    if (!broken.empty()) return "input " + std::to_string(n) + ": " + broken;
  }
  return {};
#endif
}

}  // namespace kivo_test

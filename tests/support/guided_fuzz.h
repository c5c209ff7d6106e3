// Fuzz runs that libFuzzer's coverage counters guide where the build has
// them (the clang sanitizer build), and a fixed series of mutations of the
// seeds elsewhere; bounded by a count of inputs, never by time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo_test {

// Whether the runs are coverage-guided in this build.
bool FuzzIsGuided();

// Runs one over runs inputs grown from the seeds; one returns an empty text
// when the input kept every rule, else what it broke. The guided form runs
// in a child process (libFuzzer ends its process) with its corpus and any
// crash files in a temporary folder. The result: empty when every input kept
// the rules, else the first broken rule (or how the child ended).
using FuzzOne = std::string (*)(const uint8_t* data, size_t size);
std::string GuidedFuzz(const std::vector<std::string>& seeds, int runs, size_t maxLength, FuzzOne one);

}  // namespace kivo_test

// A small file system of a test's own, to fill up or make read-only: a
// tmpfs mounted in a child process that has a mount namespace of its own,
// so that nothing of it reaches the rest of the machine. The child runs the
// test's body and reports what the body found.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace kivo_test {

// Runs body in a child process with a tmpfs of bytes mounted at folder
// (made when missing), and gives back what body returned; "skip: REASON"
// when no private mount can be made here (the caller skips), "child: ..."
// when the child ended otherwise. The body runs in a copy of the test
// process: what it changes stays in the child.
std::string RunInPrivateMount(const std::filesystem::path& folder, size_t bytes,
                              const std::function<std::string()>& body);
bool IsSkip(const std::string& report);

// Inside the body: the mount made read-only, or writable again at its
// size; false with errno set when the system refuses.
bool RemountReadOnly(const std::filesystem::path& folder);
bool RemountWritable(const std::filesystem::path& folder, size_t bytes);

// Inside the body: the file "fill" in folder grows until the file system
// takes no more, then gives back leave bytes (whole pages of it), so that
// about that much stays free.
void FillUp(const std::filesystem::path& folder, size_t leave = 0);

}  // namespace kivo_test

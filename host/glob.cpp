/*
 * Matches file names against wildcard patterns, ignoring ASCII case. FilterMatch splits a list at
 * semicolons and succeeds on the first pattern GlobMatch accepts.
 */
#include "host/glob.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool GlobMatch(const std::string& pattern, const std::string& name) {
  // "*.*" also takes names without a dot, which the loop below would refuse.
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative match with one backtrack point per '*': linear in practice,
  // never exponential.
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      // The last '*' takes one more character and matching resumes after it: "*.bin" on "a.b.bin"
      // fails at the first dot and succeeds at the second.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool FilterMatch(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    while (!one.empty() && one.back() == ' ') one.pop_back();
    // Blank patterns are skipped, so an empty list matches nothing.
    if (!one.empty() && GlobMatch(one, name)) return true;
    start = end + 1;
  }
  return false;
}

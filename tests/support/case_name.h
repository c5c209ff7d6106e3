// Readable names for the cases of parameterised tests, for
// INSTANTIATE_TEST_SUITE_P: "Suite/Test.Name/ADDX_B_carry_out" in place of
// "/3", and stable from build to build.
//   INSTANTIATE_TEST_SUITE_P(Docs, Ops, Values(...), kivo_test::CaseName{});
// names each case after its `name` or `what` member, else its `opcode` or
// `op` member (or the value itself, for integers) in hex;
//   kivo_test::CaseNameBy<T>([](const T& c) { return ...; })
// names it by the text the function gives. Characters other than letters
// and digits become '_'; a name given twice gets a number after it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

namespace kivo_test {

inline std::string CaseIdentifier(const std::string& raw) {
  // The address modes keep their tell-tale signs: -(An), (An)+ and #.
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw.compare(i, 2, "-(") == 0) text += " pre (", ++i;
    else if (raw.compare(i, 2, ")+") == 0) text += ") post ", ++i;
    else if (raw[i] == '#') text += " imm ";
    else if (raw[i] == '+') text += " plus ";
    else text += raw[i];
  }
  std::string id;
  for (char c : text) {
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word) id += c;
    else if (!id.empty() && id.back() != '_') id += '_';
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id;
}

inline std::string CaseHex(unsigned long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04llX", v);
  return buf;
}

// Unique within one instantiation: gtest names the cases of one
// instantiation in order, index 0 first.
inline std::string UniqueCaseName(std::string name, size_t index) {
  static std::map<std::string, int> seen;
  if (index == 0) seen.clear();
  if (name.empty()) name = "case" + std::to_string(index);
  int n = ++seen[name];
  return n == 1 ? name : name + "_" + std::to_string(n);
}

struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    const T& p = info.param;
    std::string n;
    if constexpr (requires { std::string(p.name); }) n = CaseIdentifier(p.name);
    else if constexpr (requires { std::string(p.what); }) n = CaseIdentifier(p.what);
    else if constexpr (requires { static_cast<unsigned long long>(p.opcode); }) n = "op" + CaseHex(p.opcode);
    else if constexpr (requires { static_cast<unsigned long long>(p.op); }) n = "op" + CaseHex(p.op);
    else if constexpr (std::is_integral_v<T>) n = "op" + CaseHex(static_cast<unsigned long long>(p));
    return UniqueCaseName(n, info.index);
  }
};

template <class T>
std::function<std::string(const ::testing::TestParamInfo<T>&)> CaseNameBy(std::function<std::string(const T&)> text) {
  return [text](const ::testing::TestParamInfo<T>& info) {
    return UniqueCaseName(CaseIdentifier(text(info.param)), info.index);
  };
}

// What gtest prints for a case ("GetParam() = ..."): its name or opcode.
template <class T>
concept NamedCase = requires(const T& c) { std::string(c.name); } || requires(const T& c) { std::string(c.what); } ||
                    requires(const T& c) { static_cast<unsigned long long>(c.opcode); } ||
                    requires(const T& c) { static_cast<unsigned long long>(c.op); };

template <NamedCase T>
std::string CaseLabel(const T& c) {
  if constexpr (requires { std::string(c.name); }) return "\"" + std::string(c.name) + "\"";
  else if constexpr (requires { std::string(c.what); }) return "\"" + std::string(c.what) + "\"";
  else if constexpr (requires { static_cast<unsigned long long>(c.opcode); }) return "opcode $" + CaseHex(c.opcode);
  else return "opcode $" + CaseHex(c.op);
}

}  // namespace kivo_test

// Put once in the namespace of a file's case structs: gtest then prints a
// case by its name or opcode instead of its bytes.
#define KIVO_PRINT_CASES_BY_NAME()                                    \
  template <::kivo_test::NamedCase T>                                 \
  [[maybe_unused]] void PrintTo(const T& c, ::std::ostream* os) {     \
    *os << ::kivo_test::CaseLabel(c);                                 \
  }

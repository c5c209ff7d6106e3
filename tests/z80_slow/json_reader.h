// A small pull reader for JSON text: enough for the single-step test files
// (objects, arrays, integers, strings, null), without building a tree.
#pragma once
#include <cstdint>
#include <string_view>

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool ok() const { return ok_; }
  // Objects: BeginObject(), then NextKey() until it returns false; read or
  // Skip() the value after each key. Arrays: BeginArray(), then NextElement().
  bool BeginObject() { return Expect('{'); }
  bool NextKey(std::string_view& key);
  bool BeginArray() { return Expect('['); }
  bool NextElement();
  int64_t Int();
  std::string_view String();
  bool IsNull();  // consumes a null
  void Skip();

 private:
  // Past a separating comma: false at the closing `close` (consumed) or at
  // the end of the text (a failure), else true.
  bool NextMember(char close);
  void Ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Expect(char c);
  bool Fail() {
    ok_ = false;
    p_ = end_;
    return false;
  }

  const char* p_;
  const char* end_;
  bool ok_ = true;
};

/*
 * Reads JSON through one cursor that each call moves past what it consumed. A failure clears ok_
 * and moves the cursor to the end, so NextKey and NextElement loops stop and a caller can check
 * ok() once after reading. Strings are views into the source text, which must outlive them.
 */
#include "json_reader.h"

bool JsonReader::Expect(char c) {
  Ws();
  if (p_ < end_ && *p_ == c) {
    ++p_;
    return true;
  }
  return Fail();
}

// The comma is optional, so one call serves first and later members alike.
bool JsonReader::NextMember(char close) {
  Ws();
  if (p_ < end_ && *p_ == ',') {
    ++p_;
    Ws();
  }
  if (p_ >= end_) return Fail();
  if (*p_ == close) {
    ++p_;
    return false;
  }
  return true;
}

bool JsonReader::NextKey(std::string_view& key) {
  if (!NextMember('}')) return false;
  key = String();
  return Expect(':') && ok_;
}

bool JsonReader::NextElement() { return NextMember(']'); }

int64_t JsonReader::Int() {
  Ws();
  bool neg = false;
  if (p_ < end_ && *p_ == '-') {
    neg = true;
    ++p_;
  }
  if (p_ >= end_ || *p_ < '0' || *p_ > '9') {
    Fail();
    return 0;
  }
  int64_t v = 0;
  while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
    // Keeps v * 10 + 9 within int64_t before the next digit is added.
    if (v > (INT64_MAX - 9) / 10) {
      Fail();
      return 0;
    }
    v = v * 10 + (*p_++ - '0');
  }
  if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) {
    Fail();  // the files hold integers only
    return 0;
  }
  return neg ? -v : v;
}

std::string_view JsonReader::String() {
  Ws();
  if (p_ >= end_ || *p_ != '"') {
    Fail();
    return {};
  }
  const char* start = ++p_;
  while (p_ < end_ && *p_ != '"') {
    if (*p_ == '\\') ++p_;  // escapes are kept raw; the files use none in keys
    ++p_;
  }
  if (p_ >= end_) {
    Fail();
    return {};
  }
  std::string_view s(start, static_cast<size_t>(p_ - start));
  ++p_;
  return s;
}

// Returns false without a failure, so the caller can still read the value as another type.
bool JsonReader::IsNull() {
  Ws();
  if (end_ - p_ >= 4 && std::string_view(p_, 4) == "null") {
    p_ += 4;
    return true;
  }
  return false;
}

void JsonReader::Skip() {
  Ws();
  if (p_ >= end_) {
    Fail();
    return;
  }
  char c = *p_;
  if (c == '{') {
    ++p_;
    std::string_view k;
    while (NextKey(k)) Skip();
  } else if (c == '[') {
    ++p_;
    while (NextElement()) Skip();
  } else if (c == '"') {
    String();
  } else if (c == 'n') {
    if (!IsNull()) Fail();
  } else if (c == 't' && end_ - p_ >= 4) {
    p_ += 4;
  } else if (c == 'f' && end_ - p_ >= 5) {
    p_ += 5;
  } else {
    // Whatever is left must be an integer; Int() fails on anything else.
    Int();
  }
}

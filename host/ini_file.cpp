/*
 * Keeps a settings text as an ordered list of lines, where a line holds its raw text and line end
 * beside the kind, name and value parsed from them. Text enters through FromText, which cuts it
 * into lines and has ParseLine classify them, and leaves through ToText, which joins raw text and
 * line ends. Lookups go from a section header to the next header and compare the parsed fields. An
 * edit must therefore update the raw text and the parsed fields together, or reading and saving
 * would disagree. Line indices hold only until the next insert or erase.
 */
#include "host/ini_file.h"

#include "host/file_write.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Strips spaces and tabs only, since FromText has already cut the line ends off. A blank string
// ends with b == e and gives an empty result.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Folds A-Z alone, whatever the locale. Bytes above 127 must match exactly, so accented letters in
// different case are different names.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// A line starts as kOther and changes kind only when it fully qualifies. Blank lines, ';' lines, a
// '[' without ']' and text without '=' thus stay in the list for ToText but match no lookup.
IniFile::Line IniFile::ParseLine(const std::string& raw) {
  Line l;
  l.raw = raw;
  std::string t = Trim(raw);
  if (t.empty() || t[0] == ';') return l;
  if (t[0] == '[') {
    // The first ']' closes the name and whatever follows it is ignored: "[ Pads ] x" gives the
    // section "Pads".
    size_t close = t.find(']');
    if (close != std::string::npos) {
      l.kind = Line::kSection;
      l.name = Trim(t.substr(1, close - 1));
    }
    return l;
  }
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return l;
  l.kind = Line::kKey;
  l.name = Trim(t.substr(0, eq));
  std::string v = Trim(t.substr(eq + 1));
  // The length test keeps a lone quote character as a value. Trimming came before this, so blanks
  // inside the quotes survive: the value " a " in quotes keeps both spaces.
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    v = v.substr(1, v.size() - 2);
  l.value = v;
  // A line such as "=5" has no name to look up and goes back to kOther.
  if (l.name.empty()) l.kind = Line::kOther;
  return l;
}

IniFile IniFile::FromText(const std::string& text) {
  // A line ends at LF, CR LF or a CR alone; each line keeps its own end, so
  // that the text written back is the text read, byte for byte.
  IniFile f;
  size_t pos = 0;
  bool sawCrlf = false, sawOther = false;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string raw = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    std::string eol;
    if (end != std::string::npos) {
      // CR LF has to be tested before the single character; otherwise one line end would count as
      // two and add an empty line.
      if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') eol = "\r\n";
      else eol = text.substr(end, 1);
      (eol == "\r\n" ? sawCrlf : sawOther) = true;
    }
    Line l = ParseLine(raw);
    l.eol = eol;
    f.lines_.push_back(std::move(l));
    // Reached when the last line has no line end; its eol stays empty. Text that does end in a
    // line end leaves through the loop condition, without an extra empty line.
    if (end == std::string::npos) break;
    pos = end + eol.size();
  }
  // New lines get CR LF only if all line ends read were CR LF. Mixed text, or text without any
  // line end, gets LF.
  f.crlf_ = sawCrlf && !sawOther;
  return f;
}

bool IniFile::Load(const std::string& path) {
  *this = IniFile();
  // Only a regular file is read: a folder or a device given as the path is
  // "cannot be read" (reading a folder's stream throws).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;
  }
  if (in.bad()) return false;
  *this = FromText(text);
  return true;
}

// Name and value play no part here, so a changed line shows up in the output only if its raw text
// was rebuilt.
std::string IniFile::ToText() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.raw;
    out += l.eol;
  }
  return out;
}

void IniFile::InsertLine(size_t at, Line line) {
  // New lines end as the file's lines do; a last line without a line end
  // gets one before a line is put after it.
  const char* eol = crlf_ ? "\r\n" : "\n";
  line.eol = eol;
  // Without this, adding "y=2" to a text ending in "x=1" would produce the single line "x=1y=2".
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol;
  lines_.insert(lines_.begin() + static_cast<long>(at), std::move(line));
}

bool IniFile::Save(const std::string& path, std::string* errorText) const {
  const std::string text = ToText();
  std::string why;
  if (WriteFileAtomically(path, text.data(), text.size(), &why)) return true;
  if (errorText) *errorText = "cannot write " + path + ": " + why;
  return false;
}

// With duplicate headers the first one wins, and keys under a later header of the same name are
// out of reach for Find, SetString and Remove.
int IniFile::FindSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Line::kSection && SameName(lines_[i].name, section)) return static_cast<int>(i);
  return -1;
}

// Returns the index one past the section's last line: the next header, or the line count for the
// last section.
int IniFile::SectionEnd(int sectionLine) const {
  size_t i = static_cast<size_t>(sectionLine) + 1;
  while (i < lines_.size() && lines_[i].kind != Line::kSection) ++i;
  return static_cast<int>(i);
}

int IniFile::FindKey(int sectionLine, const std::string& key) const {
  int end = SectionEnd(sectionLine);
  for (int i = sectionLine + 1; i < end; ++i)
    if (lines_[i].kind == Line::kKey && SameName(lines_[i].name, key)) return i;
  return -1;
}

// A key written as "key=" is present and gives an empty string, so callers can tell it from a
// missing key.
std::optional<std::string> IniFile::Find(const std::string& section, const std::string& key) const {
  int s = FindSection(section);
  if (s < 0) return std::nullopt;
  int k = FindKey(s, key);
  if (k < 0) return std::nullopt;
  return lines_[k].value;
}

// The limit counts bytes and applies to the default as well as to a stored value.
std::string IniFile::GetString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, size_t maxLength) const {
  std::string v = Find(section, key).value_or(defaultValue);
  if (v.size() > maxLength) v.resize(maxLength);
  return v;
}

int32_t IniFile::GetInt(const std::string& section, const std::string& key, int32_t defaultValue) const {
  auto v = Find(section, key);
  if (!v) return defaultValue;
  const std::string& s = *v;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i++] - '0');
    // Capping at 2147483648 on each digit keeps the next n * 10 within 64 bits. The cap is one
    // above INT32_MAX so that "-2147483648" still comes out exactly; without a sign it is lowered
    // to 2147483647 below.
    if (n > static_cast<int64_t>(INT32_MAX) + 1) n = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  return static_cast<int32_t>(n);
}

void IniFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
  Line kl;
  kl.kind = Line::kKey;
  kl.name = key;
  kl.value = value;
  kl.raw = key + "=" + value;
  int s = FindSection(section);
  if (s < 0) {
    Line sl;
    sl.kind = Line::kSection;
    sl.name = section;
    sl.raw = "[" + section + "]";
    // The header goes in first; lines_.size() is then read again, which puts the key right behind
    // it.
    InsertLine(lines_.size(), sl);
    InsertLine(lines_.size(), kl);
    return;
  }
  int k = FindKey(s, key);
  if (k >= 0) {
    // Keep the stored key's spelling.
    kl.name = lines_[k].name;
    // The line is rebuilt without its old spacing or quotes: "Key = '1'" set to 2 becomes "Key=2".
    kl.raw = lines_[k].name + "=" + value;
    kl.eol = lines_[k].eol;
    lines_[k] = kl;
    return;
  }
  // After the section's last key (blank lines and comments at its end stay after it).
  int end = SectionEnd(s);
  int insert = end;
  // Steps back over blank lines but not past the header. For "[A]", "x=1", a blank line and "[B]",
  // insert goes from 3 to 2, so the new key lands under "x=1" and the blank line still separates
  // the sections.
  while (insert - 1 > s && lines_[insert - 1].kind == Line::kOther && Trim(lines_[insert - 1].raw).empty())
    --insert;
  InsertLine(static_cast<size_t>(insert), kl);
}

void IniFile::SetInt(const std::string& section, const std::string& key, int32_t value) {
  SetString(section, key, std::to_string(value));
}

bool IniFile::Remove(const std::string& section, const std::string& key) {
  int s = FindSection(section);
  if (s < 0) return false;
  bool removed = false;
  // Searches again after each erase because the following lines move up. The header index s stays
  // valid, as the erased lines lie behind it.
  for (int k; (k = FindKey(s, key)) >= 0;) {
    lines_.erase(lines_.begin() + k);
    removed = true;
  }
  return removed;
}

// A section whose header appears twice is listed twice, although lookups use the first.
std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (l.kind == Line::kSection) out.push_back(l.name);
  return out;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
  std::vector<std::string> out;
  int s = FindSection(section);
  if (s < 0) return out;
  int end = SectionEnd(s);
  for (int i = s + 1; i < end; ++i)
    if (lines_[i].kind == Line::kKey) out.push_back(lines_[i].name);
  return out;
}

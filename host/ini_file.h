// Reader and writer of the initialisation-file format used by "Kivo.cfg",
// language.dat and the temporary-file record: "[Section]" lines, then
// "key=value" lines. It behaves as the settings code expects of that format:
// section and key names match in any case, the first match wins, values are
// trimmed and lose one pair of enclosing quotes, and everything it does not
// change (comments, unknown keys, blank lines, order, line endings) is kept
// when the file is written back. Writing goes to a temporary file that then
// replaces the original, so an interrupted save never leaves half a file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IniFile {
 public:
  IniFile() = default;

  // Parses text (any mix of LF, CR LF and CR line ends). Never fails;
  // ToText gives the same text back until something is changed.
  static IniFile FromText(const std::string& text);
  // Reads a file; false (and an empty document) when it cannot be read.
  bool Load(const std::string& path);
  // Writes the document to path atomically; false with errorText set on failure.
  bool Save(const std::string& path, std::string* errorText = nullptr) const;
  std::string ToText() const;

  // The value of the first matching key, or nothing when the key is absent.
  std::optional<std::string> Find(const std::string& section, const std::string& key) const;
  // Text value (up to maxLength characters) or the default when absent.
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& defaultValue, size_t maxLength = 1023) const;
  // Decimal integer: an optional sign and the leading digits; a present value
  // without digits reads as 0; absent keys give the default. Saturates at the
  // 32-bit range instead of overflowing.
  int32_t GetInt(const std::string& section, const std::string& key, int32_t defaultValue) const;

  // Replaces the first matching key's value in place, or appends the key at
  // the end of its section, or appends the section at the end of the file.
  void SetString(const std::string& section, const std::string& key, const std::string& value);
  void SetInt(const std::string& section, const std::string& key, int32_t value);
  // Removes every line of the key in the section; true when one was there.
  bool Remove(const std::string& section, const std::string& key);

  // Section names in file order, and key names of a section in order.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(const std::string& section) const;

 private:
  struct Line {
    std::string raw;      // the line as read (without its line end)
    std::string eol;      // its line end as read: LF, CR LF, CR, or none (the last line)
    enum Kind { kOther, kSection, kKey } kind = kOther;
    std::string name;     // section name or key, trimmed
    std::string value;    // key value, trimmed, quotes removed
  };
  static Line ParseLine(const std::string& raw);
  // Index of the first line of the section header, or -1.
  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;
  int SectionEnd(int sectionLine) const;
  void InsertLine(size_t at, Line line);

  std::vector<Line> lines_;
  bool crlf_ = false;
};

/*
 * Turns a Pin into text and text back into a Pin. PinText writes the facts in one fixed order,
 * while ReadPin splits each line into words, lets the first word decide what the line is, and
 * stops at the first error with its line number. The reader is looser about order than the writer:
 * it only needs the columns line before the hashes and the state line last. The widths that Hex8
 * and Hex16 pad to are the ones the reader insists on.
 */
#include "pin_file.h"

#include <cstdio>
#include <sstream>

namespace replay {

// Sixteen digits and the closing zero fill the 17 chars. The padding matters, since ParseHex
// refuses a shorter word: 0x2A becomes 000000000000002a.
std::string Hex16(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string Hex8(uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

// Names are written as they are, and ReadPin splits lines at white space, so a name must contain
// none to be read back. Each line should carry as many hashes as there are columns; that is
// checked on reading, not here.
std::string PinText(const Pin& pin, const std::vector<std::string>& header) {
  std::string out;
  for (const std::string& h : header) out += h.empty() ? "#\n" : "# " + h + "\n";
  out += "item " + pin.item + "\n";
  out += "crc32 " + Hex8(pin.crc) + "\n";
  for (const auto& [name, crc] : pin.boot) out += "boot " + name + " " + Hex8(crc) + "\n";
  out += "input " + pin.input + " " + std::to_string(pin.inputFrames) + " " + Hex16(pin.inputHash) + "\n";
  out += "columns frames";
  for (const std::string& c : pin.columns) out += " " + c;
  out += "\n";
  for (const PinLine& line : pin.lines) {
    out += std::to_string(line.frames);
    for (uint64_t h : line.hashes) out += " " + Hex16(h);
    out += "\n";
  }
  out += "state " + Hex16(pin.state) + "\n";
  return out;
}

namespace {

// A hex number of exactly `digits` digits.
bool ParseHex(const std::string& word, size_t digits, uint64_t& v) {
  // The fixed width also rules out overflow: the callers ask for 8 or 16 digits, and 16 digits of
  // 4 bits just fill v.
  if (word.size() != digits) return false;
  v = 0;
  for (char c : word) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  return true;
}

// Takes plain digits only, so a sign is refused. Nine digits give at most 999,999,999, which fits
// an int; a tenth could overflow it.
bool ParseCount(const std::string& word, int& v) {
  if (word.empty() || word.size() > 9) return false;
  v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

// The pin is cleared first and filled as lines are read, so after a failure it holds the part read
// up to then.
bool ReadPin(const std::string& text, Pin& pin, std::string& error) {
  pin = Pin{};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool item = false, crc = false, input = false, columns = false, state = false;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    // Only comments and blank lines may follow the state line. This also catches a second state
    // line, which is why that branch tests no flag.
    if (state) return fail("text after the state line");
    uint64_t v = 0;
    const std::string& key = w[0];
    if (key == "item") {
      if (item || w.size() != 2) return fail("\"item NAME\" expected once");
      pin.item = w[1];
      item = true;
    } else if (key == "crc32") {
      if (crc || w.size() != 2 || !ParseHex(w[1], 8, v)) return fail("\"crc32 XXXXXXXX\" expected once");
      pin.crc = static_cast<uint32_t>(v);
      crc = true;
    } else if (key == "boot") {
      // There may be several boot lines or none, so no flag guards them and the final check does
      // not ask for them.
      if (w.size() != 3 || !ParseHex(w[2], 8, v)) return fail("\"boot FILE XXXXXXXX\" expected");
      pin.boot.emplace_back(w[1], static_cast<uint32_t>(v));
    } else if (key == "input") {
      if (input || w.size() != 4 || !ParseCount(w[2], pin.inputFrames) || !ParseHex(w[3], 16, pin.inputHash))
        return fail("\"input NAME FRAMES HASH\" expected once");
      pin.input = w[1];
      input = true;
    } else if (key == "columns") {
      // At least one hashed column must follow the word frames, which is itself left out of
      // pin.columns.
      if (columns || w.size() < 3 || w[1] != "frames") return fail("\"columns frames NAME...\" expected once");
      pin.columns.assign(w.begin() + 2, w.end());
      columns = true;
    } else if (key == "state") {
      if (w.size() != 2 || !ParseHex(w[1], 16, pin.state)) return fail("\"state HASH\" expected");
      state = true;
    } else {
      // A word that is no key must be a frame count, so a misspelt key ends up here and is named
      // in the error.
      PinLine l;
      if (!ParseCount(key, l.frames)) return fail("a key or a frame count expected, not \"" + key + "\"");
      if (!columns) return fail("a line of hashes before the columns line");
      if (w.size() != pin.columns.size() + 1)
        return fail(std::to_string(pin.columns.size()) + " hashes expected after the frame count");
      // Counts must rise strictly: after 60, another 60 is refused as well as 59.
      if (!pin.lines.empty() && l.frames <= pin.lines.back().frames) return fail("frame counts out of order");
      for (size_t i = 1; i < w.size(); ++i) {
        if (!ParseHex(w[i], 16, v)) return fail("\"" + w[i] + "\" is not a hash of 16 hex digits");
        l.hashes.push_back(v);
      }
      pin.lines.push_back(l);
    }
  }
  ++number;
  if (!item || !crc || !input || !columns || !state) return fail("the pin ends before its item, crc32, input, columns and state lines");
  return true;
}

}  // namespace replay

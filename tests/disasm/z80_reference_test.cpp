// Every Z80 opcode, unprefixed and behind the CB, ED, DD, FD, DDCB and FDCB
// prefixes, against Debian's z80dasm; the documented instructions are then
// assembled again with z80asm from our text (in standard spelling) and must
// give back their bytes. Both lines are brought to one spelling first (our
// accumulator shorthand, OUTA/INA, LD PC,HL and the like written out in
// standard form, numbers parsed), with the known differences in one table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/memory.h"
#include "debug/disasm_z80.h"
#include "external_tool.h"
#include "support/data.h"

namespace {

// Checks the Z80 disassembler against two external programs, over two sets of operand bytes.
// BuildSlots gives each opcode a slot of its own and keeps our text, bytes and length for it; both
// tests start from that list. One test turns the text into assembler source through
// StandardSpelling and AssemblerText and walks the resulting binary at a running offset. The other
// writes the slots as one image, has it disassembled, and finds each slot's line by address in the
// map from ParseReference. A mismatch there passes only if the entry from FindKnownDifference
// accepts it. When its program is not found, a test is skipped.
constexpr uint32_t kSlotBytes = 8;
// The variable only has to exist; its value is not read, so an empty one also lifts the limit. The
// limit cuts the messages and not the failure count.
const int kShownFailures = std::getenv("DISASM_SHOW_ALL") ? 1000000 : 40;

enum class Group { Main, Cb, Ed, Dd, Fd, DdCb, FdCb };

// The names end in a space so that the opcode's hexadecimal digits can follow directly: Group::Dd
// with 8F prints "DD 8F", and Group::Main adds nothing.
const char* GroupName(Group g) {
  switch (g) {
    case Group::Main: return "";
    case Group::Cb: return "CB ";
    case Group::Ed: return "ED ";
    case Group::Dd: return "DD ";
    case Group::Fd: return "FD ";
    case Group::DdCb: return "DDCB ";
    case Group::FdCb: return "FDCB ";
  }
  return "";
}

// One opcode with its operands, as placed in the image. Slot i of the list starts at address i * 8
// there, so the order of the list must not change between writing the image and looking up the
// lines.
struct Slot {
  Group group;
  // Behind DDCB and FDCB this is the fourth byte, after the displacement, and not the byte that
  // follows the prefix.
  uint8_t op;
  // Holds zeros from `length` on, so the reference reads NOPs up to the next slot.
  uint8_t bytes[kSlotBytes];
  uint32_t length;
  std::string mnemonic;  // ours, without the address and byte field
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A string that is empty or holds only spaces and tabs gives an empty string; without that test
// the substr below would get npos as its start.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Numbers to one form: "#<hex>"; index displacements and relative jumps as
// the raw displacement byte. `ours` marks our text, whose hexadecimal
// numbers may start with a letter ("FBh").
std::string CanonicalNumbers(const std::string& s, bool ours) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    // A hexadecimal letter inside a word must not start a number: the "d" of "ld" is passed over
    // because a letter stands before it.
    bool boundary = i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1]));
    // The reference writes a relative jump as a distance from the instruction's start, while our
    // text has the raw byte, which counts from the end of the two-byte instruction. Hence the 2
    // taken off: "$+7" gives 5, and "$-3" gives -5, which is FB as a byte.
    if (c == '$' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      size_t j = i + 2;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) j++;
      long v = std::stol(s.substr(i + 2, j - i - 2));
      if (s[i + 1] == '-') v = -v;
      char buf[16];
      std::snprintf(buf, sizeof buf, "#%lx", static_cast<unsigned long>((v - 2) & 0xFF));
      out += buf;
      i = j;
      continue;
    }
    // In the reference's text a number has to start with a decimal digit, so a register name such
    // as "a" is not tried there. In ours it is tried, and the suffix test below decides.
    if (boundary && std::isxdigit(static_cast<unsigned char>(c)) &&
        (ours || std::isdigit(static_cast<unsigned char>(c)))) {
      size_t j = i;
      while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) j++;
      // An "h" that ends the word makes it hexadecimal. In "ld a,ah" the first "a" has no "h" and
      // stays a register, while "ah" becomes "#a"; "add" is all hexadecimal digits but has no "h"
      // either and is copied.
      bool hex = j < s.size() && s[j] == 'h' && (j + 1 == s.size() || !std::isalnum(static_cast<unsigned char>(s[j + 1])));
      // Without the suffix only pure decimal digits count, which covers bit numbers and interrupt
      // modes: "bit 7,a" becomes "bit #7,a" on both sides.
      bool decimal = !hex && std::all_of(s.begin() + i, s.begin() + j, [](char d) { return std::isdigit(static_cast<unsigned char>(d)); }) &&
                     (j == s.size() || !std::isalnum(static_cast<unsigned char>(s[j])));
      if (hex || decimal) {
        unsigned long v = std::stoul(s.substr(i, j - i), nullptr, hex ? 16 : 10);
        // Recognises "ix+" or "iy+" (or a minus) right before the number by the "i" three
        // characters back.
        bool indexed = i >= 1 && (s[i - 1] == '+' || s[i - 1] == '-') && i >= 3 && s[i - 3] == 'i';
        if (indexed) {
          // A negative displacement becomes its byte and the sign already copied to `out` turns
          // into a plus: "(ix-5)" gives 0x100 - 5 = FB, so "(ix+#fb)", the same as our "(ix+fbh)".
          if (s[i - 1] == '-') v = (0x100 - v) & 0xFF;
          out.back() = '+';
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%lx", v);
        out += buf;
        // Steps over the "h" too when there was one, or it would be left behind the converted
        // number.
        i = hex ? j + 1 : j;
        continue;
      }
    }
    out += c;
    i++;
  }
  return out;
}

// Our mnemonic in standard spelling, lower case.
std::string StandardSpelling(const std::string& mnemonic) {
  // The patterns and searches below are all in lower case, so this has to come first.
  std::string s = Lower(mnemonic);
  // Matches our DDCB and FDCB lines, where the indexed operand follows the operation after a comma
  // and a space, with two digits and no "h": "RLC xHL, (IX+05)".
  static const std::regex kIndexedCb(R"(^(.*), \((i[xy])\+([0-9a-f]{2})\)$)");
  std::smatch m;
  if (std::regex_match(s, m, kIndexedCb)) {
    std::string base = m[1];
    // The "h" is added here so that CanonicalNumbers and AssemblerText see a hexadecimal number
    // like the others.
    std::string operand = "(" + std::string(m[2]) + "+" + std::string(m[3]) + "h)";
    // This branch returns before the general "sll" replacement further down, so it needs its own.
    if (base.rfind("sll ", 0) == 0) base.replace(0, 3, "sli");
    // When the operation names memory, the operand takes the place of that name: "bit 0,(hl),
    // (ix+80)" becomes "bit 0,(ix+80h)".
    for (const char* memory : {"xhl", "(hl)"})
      if (size_t at = base.find(memory); at != std::string::npos) return base.replace(at, std::strlen(memory), operand);
    // A register-copy form: the operation on memory, its result copied into
    // the named register.
    size_t at = base.find_last_of(" ,") + 1;
    std::string reg = base.substr(at);
    return base.substr(0, at) + operand + " & ld " + reg + "," + operand;
  }
  if (size_t at = s.find("xhl"); at != std::string::npos) s.replace(at, 3, "(hl)");
  // The undocumented shift left that sets bit 0 is "sli" to the reference.
  if (s.rfind("sll ", 0) == 0) s.replace(0, 3, "sli");
  // Accumulator arithmetic without its "a,".
  for (const char* op : {"add ", "adc ", "sbc "})
    if (s.rfind(op, 0) == 0 && s.find(',') == std::string::npos) s.insert(4, "a,");
  // Each pattern is anchored to the whole text, so at most one of them applies to a line. "outa
  // (10h)" becomes "out (10h),a", and "ex hl,(sp)" becomes "ex (sp),hl".
  static const std::pair<std::regex, const char*> kForms[] = {
      {std::regex(R"(^outa \((.*)\)$)"), "out ($1),a"},
      {std::regex(R"(^ina \((.*)\)$)"), "in a,($1)"},
      {std::regex(R"(^ex (hl|ix|iy),\(sp\)$)"), "ex (sp),$1"},
      {std::regex(R"(^ld pc,(hl|ix|iy)$)"), "jp ($1)"},
  };
  for (const auto& [pattern, replacement] : kForms) s = std::regex_replace(s, pattern, replacement);
  return s;
}

// ---------------------------------------------------------------------------
// Known differences, first match wins.

enum class Allow {
  Anything,  // any text and length
  // We show "DB ED,xx" (two bytes), the reference one byte of data.
  EdData,
  // A second encoding of another opcode that the reference does not know:
  // the same text as that opcode, with the prefix counted in the length.
  Mirror,
  // The reference shows data for the prefix; we show the unprefixed
  // instruction with the prefix counted in its length.
  AsUnprefixed,
};

// An entry covers the opcodes of its group for which (op & mask) == value. Mask FF names one
// opcode, F7 with 66 names 66 and 6E, and mask 00 with value 00 takes the whole group.
struct KnownDifference {
  Group group;
  uint8_t mask;
  uint8_t value;
  Allow allow;
  // Printed when the entry was never used, so it should tell which entry is meant.
  const char* reason;
  Group mirrorGroup = Group::Main;  // Allow::Mirror: the opcode it repeats
  uint8_t mirrorOp = 0;
};

// Order matters: the entries with mask 00 match everything in their group, so they have to stay
// behind the narrower ones of that group. An entry that no longer excuses a mismatch fails the
// comparison test and has to be removed.
const KnownDifference kKnownDifferences[] = {
    {Group::Ed, 0xC7, 0x44, Allow::Mirror, "the NEG mirrors at every x4 and xC of ED 40-7F", Group::Ed, 0x44},
    {Group::Ed, 0xC7, 0x45, Allow::Mirror, "the RETN mirrors of ED 40-7F", Group::Ed, 0x45},
    {Group::Ed, 0xFF, 0x4E, Allow::Mirror, "the IM 0 mirror at ED 4E", Group::Ed, 0x46},
    {Group::Ed, 0xF7, 0x66, Allow::Mirror, "the IM 0 mirrors at ED 66 and 6E", Group::Ed, 0x46},
    {Group::Ed, 0xFF, 0x76, Allow::Mirror, "the IM 1 mirror at ED 76", Group::Ed, 0x56},
    {Group::Ed, 0xFF, 0x7E, Allow::Mirror, "the IM 2 mirror at ED 7E", Group::Ed, 0x5E},
    {Group::Ed, 0xF7, 0x77, Allow::Mirror, "ED 77 and 7F do nothing: NOP", Group::Main, 0x00},
    {Group::Ed, 0xFF, 0x63, Allow::Mirror, "ED 63 stores HL as 22 does", Group::Main, 0x22},
    {Group::Ed, 0xFF, 0x6B, Allow::Mirror, "ED 6B loads HL as 2A does", Group::Main, 0x2A},
    {Group::Ed, 0x00, 0x00, Allow::EdData,
     "an ED code with no instruction shows as a two-byte data line; the reference shows one byte of "
     "data and goes on with the next"},
    {Group::Dd, 0xFF, 0xDD, Allow::Anything, "a prefix after a prefix shows as the second prefix's name"},
    {Group::Dd, 0xFF, 0xED, Allow::Anything, "a prefix after a prefix shows as the second prefix's name"},
    {Group::Dd, 0xFF, 0xFD, Allow::Anything, "a prefix after a prefix shows as the second prefix's name"},
    {Group::Fd, 0xFF, 0xDD, Allow::Anything, "a prefix after a prefix shows as the second prefix's name"},
    {Group::Fd, 0xFF, 0xED, Allow::Anything, "a prefix after a prefix shows as the second prefix's name"},
    {Group::Fd, 0xFF, 0xFD, Allow::Anything, "a prefix after a prefix shows as the second prefix's name"},
    {Group::Dd, 0xFF, 0xEB, Allow::Anything,
     "DD EB shows as EX DE,IX; the processor exchanges DE with HL there, and the reference shows data"},
    {Group::Fd, 0xFF, 0xEB, Allow::Anything,
     "FD EB shows as EX DE,IY; the processor exchanges DE with HL there, and the reference shows data"},
    {Group::Dd, 0x00, 0x00, Allow::AsUnprefixed,
     "DD before an opcode that uses no index register: the instruction as it stands, two bytes or more"},
    {Group::Fd, 0x00, 0x00, Allow::AsUnprefixed,
     "FD before an opcode that uses no index register: the instruction as it stands, two bytes or more"},
};

// Returns null if no entry covers the opcode, as for the groups Main, Cb, DdCb and FdCb, which
// have none; a mismatch there is always a failure.
const KnownDifference* FindKnownDifference(Group group, uint8_t op) {
  for (const KnownDifference& d : kKnownDifferences)
    if (d.group == group && (op & d.mask) == d.value) return &d;
  return nullptr;
}

// What the reference says about one address: the instruction text without its trailing comments,
// and the number of bytes it took.
struct ReferenceLine {
  std::string text;
  uint32_t length = 0;
};

// z80dasm's lines by address: "\t<text>\t\t;<addr>\t<bytes> \t<ascii>".
std::map<uint32_t, ReferenceLine> ParseReference(const std::vector<std::string>& lines) {
  std::map<uint32_t, ReferenceLine> out;
  for (const std::string& line : lines) {
    size_t mark = std::string::npos;
    // A semicolon counts as the address mark only with four hexadecimal digits and a tab behind
    // it, and the last such mark wins. Other semicolons, for instance in the character column, do
    // not qualify.
    for (size_t p = line.find(';'); p != std::string::npos; p = line.find(';', p + 1)) {
      if (p + 5 < line.size() && line[p + 5] == '\t' &&
          std::all_of(line.begin() + p + 1, line.begin() + p + 5, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        mark = p;
    }
    // Lines without an address field, such as headings, are passed over.
    if (mark == std::string::npos) continue;
    uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(mark + 1, 4), nullptr, 16));
    size_t bytesEnd = line.find('\t', mark + 6);
    // The byte field starts after the semicolon, four digits and a tab, six characters in all, and
    // runs to the next tab or the end of the line.
    std::string bytes = line.substr(mark + 6, bytesEnd == std::string::npos ? std::string::npos : bytesEnd - mark - 6);
    uint32_t count = 0;
    for (char c : bytes)
      if (std::isxdigit(static_cast<unsigned char>(c))) count++;
    std::string text = line.substr(0, mark);
    // The reference may put a comment of its own between the instruction and the address; it must
    // not take part in the comparison.
    if (size_t comment = text.find(';'); comment != std::string::npos) text = text.substr(0, comment);
    // Two digits make a byte, so "dd 21 34 12" has 8 digits and a length of 4. A later line with
    // the same address replaces the earlier one.
    out[address] = {Trim(text), count / 2};
  }
  return out;
}

struct Corpus {
  const char* name;
  uint8_t filler[4];  // the bytes after the opcode: displacement, immediates
};

// GoogleTest finds this overload by argument lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const Corpus& c, std::ostream* os) { *os << c.name; }

std::vector<Slot> BuildSlots(const Corpus& corpus) {
  std::vector<Slot> slots;
  // Lays out one instruction, disassembles it at address 0 and records what came back. At most 7
  // bytes are laid down, which leaves room in a slot of 8.
  auto add = [&](Group group, std::vector<uint8_t> head, uint8_t op) {
    Slot slot{group, op, {}, 0, {}};
    std::vector<uint8_t> bytes = head;
    // Behind these prefixes the displacement comes before the opcode: DD CB 05 06 is RLC (IX+05h).
    // The first filler byte is therefore the displacement in both layouts.
    if (group == Group::DdCb || group == Group::FdCb) {
      bytes.push_back(corpus.filler[0]);
      bytes.push_back(op);
      for (int i = 1; i < 4; ++i) bytes.push_back(corpus.filler[i]);
    } else {
      bytes.push_back(op);
      for (uint8_t f : corpus.filler) bytes.push_back(f);
    }
    bytes.resize(kSlotBytes, 0);
    std::vector<uint8_t> ram(kZ80RamSize, 0);
    std::copy(bytes.begin(), bytes.end(), ram.begin());
    char text[kZ80DisasmTextSize];
    // The disassembler moves the cursor past the instruction; as it starts at 0, its final value
    // is the length.
    uint32_t cursor = 0;
    Z80Disassemble(ram.data(), cursor, text);
    slot.length = cursor;
    std::string line = text;
    // Drops the 18 characters of address and byte field in front and the newline at the end, 19 in
    // all.
    slot.mnemonic = line.substr(18, line.size() - 19);
    // Filler that the instruction did not use is cleared. Left in place it could decode as further
    // instructions in the reference and run across the start of the next slot.
    for (uint32_t i = 0; i < kSlotBytes; ++i) slot.bytes[i] = i < slot.length ? bytes[i] : 0;
    slots.push_back(slot);
  };
  for (int op = 0; op < 256; ++op) {
    // The four prefix bytes are not instructions by themselves and have their own groups, and so
    // has CB behind DD or FD. That makes 252 + 2 * 256 + 2 * 255 + 2 * 256 = 1786 slots.
    if (op != 0xCB && op != 0xDD && op != 0xED && op != 0xFD) add(Group::Main, {}, static_cast<uint8_t>(op));
    add(Group::Cb, {0xCB}, static_cast<uint8_t>(op));
    add(Group::Ed, {0xED}, static_cast<uint8_t>(op));
    if (op != 0xCB) {
      add(Group::Dd, {0xDD}, static_cast<uint8_t>(op));
      add(Group::Fd, {0xFD}, static_cast<uint8_t>(op));
    }
    add(Group::DdCb, {0xDD, 0xCB}, static_cast<uint8_t>(op));
    add(Group::FdCb, {0xFD, 0xCB}, static_cast<uint8_t>(op));
  }
  return slots;
}

// Our standard spelling as assembler input: numbers as "0<hex>h", index
// displacements signed, relative jumps as "$" plus the distance from the
// instruction's start.
std::string AssemblerText(const std::string& standard) {
  static const std::regex kIndex(R"(\((i[xy])\+([0-9a-f]+)h\))");
  // Only a relative jump with a plain number at its end matches; group 2 keeps the condition, as "
  // nz," in "jr nz,5h".
  static const std::regex kRelative(R"(^(jr|djnz)(.*[ ,])([0-9a-f]+)h$)");
  static const std::regex kNumber(R"((^|[ ,(])([0-9a-f]+)h\b)");
  std::smatch m;
  std::string s = standard;
  if (std::regex_match(s, m, kRelative)) {
    // The byte is signed and counts from the end of the two-byte instruction, so 2 is added: 05
    // gives "$+7" and FB gives -5 + 2, "$-3". CanonicalNumbers does the reverse.
    int d = static_cast<int8_t>(std::stoul(m[3], nullptr, 16)) + 2;
    return std::string(m[1]) + std::string(m[2]) + (d < 0 ? "$-" : "$+") + std::to_string(d < 0 ? -d : d);
  }
  std::string out;
  auto begin = std::sregex_iterator(s.begin(), s.end(), kIndex);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += s.substr(last, it->position() - last);
    // The assembler gets a signed decimal displacement: "(ix+fbh)" becomes "(ix-5)". Without its
    // "h" it is no longer touched by the number pattern below.
    int d = static_cast<int8_t>(std::stoul((*it)[2], nullptr, 16));
    out += "(" + std::string((*it)[1]) + (d < 0 ? "-" : "+") + std::to_string(d < 0 ? -d : d) + ")";
    last = it->position() + it->length();
  }
  out += s.substr(last);
  // The leading 0 keeps "ah" from being read as a name: "ld a,ah" becomes "ld a,0ah". In the
  // replacement the group is written $01 so that the 0 after it stays a literal digit; "$10" would
  // mean group 10.
  return std::regex_replace(out, kNumber, "$010$2h");
}

class Z80Reference : public ::testing::TestWithParam<Corpus> {};

// The documented instructions, written in standard spelling from our text,
// assemble back to their bytes.
TEST_P(Z80Reference, DocumentedInstructionsAssembleBack) {
  auto z80asm = disasm_test::FindProgram("z80asm");
  if (z80asm.empty()) GTEST_SKIP() << "z80asm not installed (Debian package z80asm); encoding check skipped";
  const Corpus& corpus = GetParam();
  // These point into `slots`, which must not grow or go away while they are in use.
  std::vector<const Slot*> chosen;
  std::string source;
  std::vector<Slot> slots = BuildSlots(corpus);
  std::set<std::string> seen;
  for (const Slot& slot : slots) {
    std::string standard = StandardSpelling(slot.mnemonic);
    // A second encoding of the same text (the ED mirrors of NEG, RETN and IM,
    // the ED NOPs) cannot come back from an assembler.
    if (!seen.insert(standard).second) continue;
    // Left out: what the assembler does not know (the index register
    // halves, the undocumented shift and register-copy forms, data lines,
    // prefix names), and a prefix before an opcode without an index register.
    if (std::regex_search(standard, std::regex(R"(i[xy][hl]|sli|&|db |pfx_|ex de,i)"))) continue;
    if ((slot.group == Group::Dd || slot.group == Group::Fd) && standard.find("(i") == std::string::npos &&
        standard.find("ix") == std::string::npos && standard.find("iy") == std::string::npos)
      continue;
    chosen.push_back(&slot);
    // One instruction per line in the order of `chosen`, which is the order the comparison below
    // relies on.
    source += " " + AssemblerText(standard) + "\n";
  }
  // Guards against filters that drop too much, since a short list would pass without testing much.
  ASSERT_GT(chosen.size(), 680u);

  disasm_test::TempFolder folder;
  disasm_test::WriteText(folder / "all.asm", source);
  ASSERT_EQ(disasm_test::RunProgram(z80asm, {"-i", (folder / "all.asm").string(), "-o", (folder / "all.bin").string()},
                                    {}, folder / "z80asm.err"),
            0)
      << disasm_test::ReadText(folder / "z80asm.err");
  std::vector<uint8_t> assembled = kivo_test::ReadFileBytes(folder / "all.bin");
  size_t offset = 0;
  for (const Slot* slot : chosen) {
    std::vector<uint8_t> expected(slot->bytes, slot->bytes + slot->length);
    // The size test comes first because std::equal would read past the end of a short binary.
    bool same = offset + slot->length <= assembled.size() &&
                std::equal(expected.begin(), expected.end(), assembled.begin() + static_cast<long>(offset));
    if (!same) {
      std::ostringstream got;
      for (size_t i = offset; i < offset + slot->length && i < assembled.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", assembled[i]);
        got << hex;
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", slot->op);
      // Stops at the first mismatch: if the assembler chose another length, the offsets of the
      // later instructions would no longer fit.
      FAIL() << corpus.name << " " << GroupName(slot->group) << hex << ": \"" << slot->mnemonic << "\" written as \""
             << AssemblerText(StandardSpelling(slot->mnemonic)) << "\" assembles to " << got.str()
             << "(later lines not checked)";
    }
    offset += slot->length;
  }
  // Nothing may be left over behind the last instruction.
  EXPECT_EQ(offset, assembled.size());
}

TEST_P(Z80Reference, EveryOpcodeAgreesWithTheDisassembler) {
  auto z80dasm = disasm_test::FindProgram("z80dasm");
  if (z80dasm.empty()) GTEST_SKIP() << "z80dasm not installed (Debian package z80dasm); reference comparison skipped";
  const Corpus& corpus = GetParam();
  std::vector<Slot> slots = BuildSlots(corpus);
  std::vector<uint8_t> image;
  for (const Slot& s : slots) image.insert(image.end(), s.bytes, s.bytes + kSlotBytes);
  // The reference's addresses have four digits; 1786 slots of 8 bytes take 14288.
  ASSERT_LE(image.size(), 0x10000u);

  disasm_test::TempFolder folder;
  disasm_test::WriteBytes(folder / "all.bin", image);
  // Origin 0 makes the printed addresses equal to offsets in the image, which the lookup by slot
  // number needs.
  ASSERT_EQ(disasm_test::RunProgram(z80dasm, {"-a", "-t", "-u", "-g", "0", "-o", (folder / "all.asm").string(),
                                              (folder / "all.bin").string()},
                                    {}, folder / "z80dasm.err"),
            0)
      << disasm_test::ReadText(folder / "z80dasm.err");
  auto reference = ParseReference(disasm_test::ReadLines(folder / "all.asm"));

  // The plain form of each opcode, for judging a prefix that has no effect on it.
  std::map<uint8_t, const Slot*> unprefixed;
  for (const Slot& s : slots)
    if (s.group == Group::Main) unprefixed[s.op] = &s;

  int failures = 0;
  int compared = 0;
  std::map<const KnownDifference*, int> used;
  for (size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    // No line at a slot's start means that an instruction of the reference began earlier and ran
    // across it.
    auto it = reference.find(static_cast<uint32_t>(i * kSlotBytes));
    std::string why;
    std::string refText;
    uint32_t refLength = 0;
    if (it == reference.end()) {
      why = "the reference is out of step here";
    } else {
      refText = it->second.text;
      refLength = it->second.length;
      std::string ours = CanonicalNumbers(StandardSpelling(slot.mnemonic), true);
      std::string theirs = CanonicalNumbers(refText, false);
      // Length is compared first, so a message about text means that the lengths agreed.
      if (slot.length != refLength)
        why = "length " + std::to_string(slot.length) + " vs " + std::to_string(refLength);
      else if (ours != theirs)
        why = "text \"" + ours + "\" vs \"" + theirs + "\"";
    }
    if (why.empty()) {
      compared++;
      continue;
    }
    // The table is asked only after a mismatch, so an entry that also covers agreeing opcodes,
    // such as ED 44 itself, does no harm.
    if (const KnownDifference* known = FindKnownDifference(slot.group, slot.op)) {
      bool fits = known->allow == Allow::Anything;
      if (known->allow == Allow::Mirror) {
        const Slot* base = nullptr;
        for (const Slot& other : slots)
          if (other.group == known->mirrorGroup && other.op == known->mirrorOp) base = &other;
        // Judged against our own text for the repeated opcode. ED 4C has the 2 bytes of ED 44,
        // while ED 63 takes 4, the 3 of opcode 22 and one for the prefix.
        fits = base && base->mnemonic == slot.mnemonic &&
               slot.length == base->length + (base->group == Group::Main ? 1 : 0);
      }
      if (known->allow == Allow::EdData) {
        char data[16];
        std::snprintf(data, sizeof data, "DB ED,%02X", slot.op);
        // Both sides are pinned down: our two-byte data line with the right opcode, and a
        // reference line that starts with the ED byte.
        fits = slot.mnemonic == data && slot.length == 2 && refText.rfind("defb 0edh", 0) == 0;
      }
      // Applies only where the reference shows data. DD 00 must then read "NOP" like 00, with
      // length 2 against 1; otherwise `fits` stays false.
      if (known->allow == Allow::AsUnprefixed && refText.rfind("defb", 0) == 0) {
        auto plain = unprefixed.find(slot.op);
        fits = plain != unprefixed.end() && plain->second->mnemonic == slot.mnemonic &&
               plain->second->length + 1 == slot.length;
      }
      if (fits) {
        used[known]++;
        continue;
      }
    }
    if (++failures <= kShownFailures) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", slot.op);
      ADD_FAILURE() << corpus.name << " " << GroupName(slot.group) << hex << ": ours \"" << slot.mnemonic << "\" ("
                    << slot.length << ") reference \"" << refText << "\" (" << refLength << "): " << why;
    }
  }
  EXPECT_EQ(failures, 0) << "opcodes that disagree (first 40 shown; DISASM_SHOW_ALL=1 shows all)";
  // Keeps the known differences from swallowing the comparison: most of the 1786 slots have to
  // agree exactly.
  EXPECT_GT(compared, 1200) << "opcodes that agree";
  // The check runs for each corpus by itself, so an entry must be needed with both sets of
  // operands. Indexing the map gives 0 for an entry that was not used.
  for (const KnownDifference& d : kKnownDifferences)
    EXPECT_GT(used[&d], 0) << "known difference never seen: " << d.reason;
  std::printf("%s: %d of %zu opcodes agree exactly\n", corpus.name, compared, slots.size());
}

// The first filler byte serves as displacement: 05 is +5 and FB is -5, so both signs are tried in
// jumps and index operands. FB as an immediate also gives a number that starts with a letter.
// Sixteen-bit operands are low byte first, so LD HL,nn reads 0A05h in the first set.
INSTANTIATE_TEST_SUITE_P(Operands, Z80Reference,
                         ::testing::Values(Corpus{"positive", {0x05, 0x0A, 0x34, 0x12}},
                                           Corpus{"negative", {0xFB, 0x80, 0xFE, 0xFF}}),
                         [](const ::testing::TestParamInfo<Corpus>& info) { return std::string(info.param.name); });

}  // namespace

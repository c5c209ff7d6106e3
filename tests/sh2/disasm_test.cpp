// SH2 instruction text: the fixed lines, and every one of the 65,536 words
// against the SH binutils disassembler in SH-2 mode (skipped when it is not
// installed).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/sh2/sh2.h"
#include "cpu/sh2/sh2_disasm.h"

namespace {

// Checks the SH2 disassembler in three ways: against fixed strings, against the interpreter's
// opcode tables, and against objdump for every 16-bit word. The first two call the disassembler
// directly or compare its verdict on each opcode with the handler table. The objdump test writes
// all words to a file, parses the listing into an array indexed by word, and compares it with our
// text. As the two syntaxes differ, OursAsBinutils rewrites our operands and NormaliseBinutils
// reduces objdump's to the same form; a change to the printed syntax must be followed there.
std::string Line(uint32_t address, uint16_t op) {
  char buf[64];
  Sh2Disassemble(address, op, buf, sizeof buf);
  return buf;
}
// Gives only the mnemonic and operands, without the address and opcode prefix that Line includes.
std::string Text(uint32_t address, uint16_t op) {
  char buf[64];
  Sh2InstructionText(address, op, buf, sizeof buf);
  return buf;
}

struct TextCase {
  uint32_t address;
  uint16_t op;
  const char* text;
};

TEST(Sh2Disasm, FixedTexts) {
  // Branch targets depend on the address: 0x8B7F at 06000200 gives 06000200 + 4 + 127 * 2 =
  // 06000302. PC-relative displacements are printed with the 4 of the pipeline offset included, so
  // 0xC705 shows 5 * 4 + 4 = 018 whatever the address. The last case wraps below zero to FFFFF104.
  const TextCase cases[] = {
      {0x06000100, 0x8BFE, "bf 06000100"},
      {0x06000200, 0xAFFE, "bra 06000200"},
      {0x06000100, 0xAFFE, "bra 06000100"},
      {0x06000200, 0x8BFE, "bf 06000200"},
      {0x06000200, 0x8B7F, "bf 06000302"},
      {0x06000010, 0x8BFD, "bf 0600000E"},
      {0, 0x6123, "mov r2, r1"},
      {0, 0x8512, "mov.w (004, r1), r0"},
      {0, 0x8412, "mov.b (002, r1), r0"},
      {0, 0xC705, "mova (018, pc), r0"},
      {0, 0xC700, "mova (004, pc), r0"},
      {0x12345678, 0xD203, "mov.l (010, pc), r2"},
      {0, 0xC3FF, "trapa #FF"},
      {0, 0xC305, "trapa #5"},
      {0, 0x7F80, "add #80, r15"},
      {0, 0xFFFF, "unrecognized"},
      {0, 0x0009, "nop"},
      {0, 0x1234, "mov.l r3, (010, r2)"},
      {0, 0x5234, "mov.l (010, r3), r2"},
      {0, 0x8123, "mov.w r0, (006, r2)"},
      {0, 0x4F22, "sts.l pr, -(r15)"},
      {0, 0x4F26, "lds.l (r15)+, pr"},
      {0, 0x035F, "mac.l (r5)+, (r3)+"},
      {0, 0xCD12, "and.b #12, (r0, gbr)"},
      {0, 0x8DFF, "bt/s 00000002"},
      {0x100, 0xB800, "bsr FFFFF104"},
  };
  for (const TextCase& t : cases) EXPECT_EQ(Text(t.address, t.op), t.text) << std::hex << t.op;
  EXPECT_EQ(Line(0x06000100, 0x8BFE), "06000100:8BFE   bf 06000100");
  EXPECT_EQ(Line(0, 0xFFFF), "00000000:FFFF   unrecognized");
}

// The size counts the terminator: 8 bytes leave seven characters, and a size of 5 leaves four even
// though the array is larger.
TEST(Sh2Disasm, ShortBufferIsCutAndTerminated) {
  char buf[8];
  Sh2Disassemble(0x06000100, 0x0009, buf, sizeof buf);
  EXPECT_STREQ(buf, "0600010");
  Sh2InstructionText(0, 0x4F22, buf, 5);
  EXPECT_STREQ(buf, "sts.");
}

// The opcodes the interpreter runs are exactly those the text knows.
TEST(Sh2Disasm, RecognizedSetEqualsTheLegalOpcodeSet) {
  Sh2Context* c = new Sh2Context;
  Sh2Init(c, 0);
  // 0xFFFF is not an instruction, so its entry identifies the illegal handler; any other opcode
  // with the same pointer is illegal too.
  Sh2OpHandler illegal = Sh2OpcodeTable[0][0xFFFF];
  int legal = 0;
  for (uint32_t op = 0; op < 65536; ++op) {
    bool runs = Sh2OpcodeTable[0][op] != illegal;
    legal += runs;
    EXPECT_EQ(runs, Sh2IsRecognized(static_cast<uint16_t>(op))) << std::hex << op;
  }
  EXPECT_EQ(legal, 65536 - 11784);
  // The delay-slot table runs the same set less the branches, RTS, RTE and TRAPA.
  Sh2OpHandler slotIllegal = Sh2OpcodeTable[1][0xFFFF];
  for (uint32_t op = 0; op < 65536; ++op) {
    // The masks cover families: 0xF900 takes in 0x89, 0x8B, 0x8D and 0x8F (BT, BF and their /S
    // forms), and 0xF0DF ignores bit 5, pairing BSRF with BRAF and JSR with JMP.
    bool branch = (op & 0xF000) == 0xA000 || (op & 0xF000) == 0xB000 || (op & 0xF900) == 0x8900 ||
                  (op & 0xF0DF) == 0x0003 || (op & 0xF0DF) == 0x400B || op == 0x000B || op == 0x002B ||
                  (op & 0xFF00) == 0xC300;
    bool slotRuns = Sh2OpcodeTable[1][op] != slotIllegal;
    EXPECT_EQ(slotRuns, Sh2OpcodeTable[0][op] != illegal && !branch) << std::hex << op;
  }
  delete c;
}

// ---- Against objdump ----

// Our operand syntax turned into the binutils syntax, numbers normalised.
std::string HexToDec(const std::string& hex) { return std::to_string(std::strtoul(hex.c_str(), nullptr, 16)); }

// Splits only at commas outside parentheses, so "(010, r3), r2" gives "(010, r3)" and "r2". An
// empty string gives no operands.
std::vector<std::string> SplitOperands(const std::string& s) {
  std::vector<std::string> out;
  int depth = 0;
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if (ch == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
      continue;
    }
    cur += ch;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Keeps the low byte as unsigned decimal, so that a signed -1 and our #FF both become "#255".
std::string Imm(long v) { return "#" + std::to_string(static_cast<unsigned long>(v) & 0xFF); }

std::string OursAsBinutils(uint32_t address, uint16_t op) {
  std::string t = Text(address, op);
  if (t == "unrecognized") return ".word";
  size_t sp = t.find(' ');
  std::string mn = t.substr(0, sp);
  std::string rest = sp == std::string::npos ? "" : t.substr(sp + 1);
  if (mn == "bf/s") mn = "bf.s";
  if (mn == "bt/s") mn = "bt.s";
  std::vector<std::string> ops = SplitOperands(rest);
  std::string out = mn;
  for (size_t i = 0; i < ops.size(); ++i) {
    std::string o = ops[i], r;
    if (o[0] == '#') {
      r = Imm(std::strtol(o.c_str() + 1, nullptr, 16));
    } else if (o.size() == 8 && std::isxdigit(static_cast<unsigned char>(o[0]))) {
      // Eight characters starting with a hex digit are a branch target; reprinting the number
      // drops leading zeros, as in 06000100 to 0x6000100.
      char b[16];
      std::snprintf(b, sizeof b, "0x%lx", std::strtoul(o.c_str(), nullptr, 16));
      r = b;
    } else if (o[0] == '-') {
      // Pre-decrement: "-(r15)" becomes "@-r15".
      r = "@-" + o.substr(2, o.size() - 3);
    } else if (o[0] == '(' && o.back() == '+') {
      // Post-increment: "(r15)+" becomes "@r15+".
      r = "@" + o.substr(1, o.size() - 3) + "+";
    } else if (o[0] == '(') {
      std::string in = o.substr(1, o.size() - 2);
      size_t comma = in.find(", ");
      if (comma == std::string::npos) {
        r = "@" + in;
      } else {
        std::string a = in.substr(0, comma), b = in.substr(comma + 2);
        if (b == "pc") {
          uint32_t disp = static_cast<uint32_t>(std::strtoul(a.c_str(), nullptr, 16));
          // The displacement already holds the 4. Word loads add it to the address directly, while
          // mov.l and mova first align the PC down to a multiple of 4. For 0xD201 at 0x1A402,
          // 0x1A406 aligns to 0x1A404, and adding 8 - 4 gives 0x1A408.
          uint32_t abs = mn == "mov.w" ? address + disp : ((address + 4) & ~3u) + disp - 4;
          char buf[16];
          std::snprintf(buf, sizeof buf, "0x%x", abs);
          r = buf;
        } else if (a == "r0") {
          // Must be tested before the numeric case, where HexToDec would turn "r0" into 0.
          r = "@(r0," + b + ")";
        } else {
          r = "@(" + HexToDec(a) + "," + b + ")";
        }
      }
    } else {
      r = o;
    }
    out += (i == 0 ? " " : ",") + r;
  }
  return out;
}

std::string NormaliseBinutils(const std::string& mn, std::string ops) {
  // The data value is dropped because our side has only "unrecognized" to compare.
  if (mn == ".word") return ".word";
  size_t bang = ops.find('\t');
  if (bang != std::string::npos) ops = ops.substr(0, bang);
  while (!ops.empty() && (ops.back() == ' ' || ops.back() == '\t')) ops.pop_back();
  // Immediates as unsigned bytes, addresses to 32 bits.
  std::string out;
  // Each branch advances i itself, past a whole number or by one character.
  for (size_t i = 0; i < ops.size();) {
    if (ops[i] == '#') {
      size_t j = i + 1;
      while (j < ops.size() && (ops[j] == '-' || std::isdigit(static_cast<unsigned char>(ops[j])))) ++j;
      out += Imm(std::strtol(ops.substr(i + 1, j - i - 1).c_str(), nullptr, 10));
      i = j;
    } else if (ops.compare(i, 2, "0x") == 0) {
      size_t j = i + 2;
      while (j < ops.size() && std::isxdigit(static_cast<unsigned char>(ops[j]))) ++j;
      char b[16];
      // Parsed as 64 bits and then masked, so a sign-extended address compares equal to our 32-bit
      // one.
      std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(std::strtoull(ops.substr(i + 2, j - i - 2).c_str(), nullptr, 16) & 0xFFFFFFFFull));
      out += b;
      i = j;
    } else {
      out += ops[i++];
    }
  }
  return out.empty() ? mn : mn + " " + out;
}

TEST(Sh2Disasm, EveryWordMatchesBinutils) {
  const char* tool = "sh4-linux-gnu-objdump";
  if (std::system("command -v sh4-linux-gnu-objdump >/dev/null 2>&1") != 0)
    GTEST_SKIP() << tool << " not installed (Debian package binutils-sh4-linux-gnu)";
  std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "kivo_sh2_disasm";
  std::filesystem::create_directories(dir);
  std::filesystem::path blob = dir / "all_words.bin";
  {
    std::ofstream f(blob, std::ios::binary);
    for (uint32_t w = 0; w < 65536; ++w) {
      // High byte first, matching --endian=big. Word w thus lies at address 2 * w, which is what
      // lets the listing be indexed by addr / 2.
      char b[2] = {static_cast<char>(w >> 8), static_cast<char>(w)};
      f.write(b, 2);
    }
  }
  // A raw binary carries no machine type or section information, hence the explicit -m, the byte
  // order and -D. The quotes keep a path with spaces in one piece.
  std::string cmd = std::string(tool) + " -b binary -m sh2 --endian=big -D '" + blob.string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> ref(65536);
  char line[512];
  int parsed = 0;
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    // "   addr:\tbytes \tmnemonic\toperands"
    size_t colon = s.find(":\t");
    // Headings and blank lines have no colon followed by a tab.
    if (colon == std::string::npos) continue;
    unsigned long addr = std::strtoul(s.c_str(), nullptr, 16);
    std::vector<std::string> f;
    std::stringstream ss(s.substr(colon + 2));
    std::string part;
    while (std::getline(ss, part, '\t')) f.push_back(part);
    // Accepts only even addresses within the 131072 bytes written, which keeps addr / 2 inside
    // ref.
    if (f.size() < 2 || addr >= 131072 || (addr & 1)) continue;
    std::string mn = f[1];
    while (!mn.empty() && mn.back() == ' ') mn.pop_back();
    // Fields after the operands, such as a trailing comment set off by a tab, are ignored.
    std::string ops = f.size() > 2 ? f[2] : "";
    if (mn.rfind(".word", 0) == 0) mn = ".word";
    ref[addr / 2] = NormaliseBinutils(mn, ops);
    ++parsed;
  }
  pclose(p);
  // Stops here if the listing was not understood in full, rather than reporting thousands of false
  // mismatches against empty entries.
  ASSERT_EQ(parsed, 65536);
  // The normalised reference keeps the operands that are compared.
  EXPECT_EQ(ref[0x9201], "mov.w 0x12408,r2");
  EXPECT_EQ(ref[0xD201], "mov.l 0x1a408,r2");
  EXPECT_EQ(ref[0x71FF], "add #255,r1");
  EXPECT_EQ(ref[0x8BFF], "bf 0x11800");
  EXPECT_EQ(ref[0x1501], "mov.l r0,@(4,r5)");
  EXPECT_EQ(ref[0xFFFF], ".word");
  int bad = 0;
  for (uint32_t w = 0; w < 65536; ++w) {
    // The address must be the word's place in the file, or PC-relative operands would differ.
    std::string ours = OursAsBinutils(w * 2, static_cast<uint16_t>(w));
    // bad rises only on a mismatch; the first 20 are printed and the rest just counted.
    if (ours != ref[w] && bad++ < 20) ADD_FAILURE() << std::hex << w << ": ours '" << ours << "', binutils '" << ref[w] << "'";
  }
  EXPECT_EQ(bad, 0);
}

}  // namespace

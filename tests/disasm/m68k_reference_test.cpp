// Every 68000 opcode word, each followed by fixed extension words, against
// the GNU binutils disassembler for the m68k (MIT syntax). The two write
// different notations, so both lines are reduced to the same shape first:
// mnemonic root and size, and per operand its addressing kind, registers and
// numbers. Instruction lengths, registers, immediates, displacements and
// branch targets must agree, except where the table of known differences
// says why not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "external_tool.h"
#include "m68k_stream.h"

namespace {

using disasm_test::DisassembleWords;

// An instruction takes at most 10 bytes, so it ends within its slot. Opcode op sits at op * 16:
// 0x4E71 is at 0x4E710 on both sides.
constexpr uint32_t kSlotBytes = 16;  // opcode + 7 extension words
// The limit applies to the printed failures only; all of them are counted.
const int kShownFailures = std::getenv("DISASM_SHOW_ALL") ? 1000000 : 40;

// ---------------------------------------------------------------------------
// The common shape of one disassembled line.

struct Number {
  int64_t value = 0;
  // For a hexadecimal field this is four bits per digit, so "$FFFE" has 16 and equals a reference
  // value of -2.
  int bits = 0;  // width of the printed field; 0 = exact decimal
};

struct Operand {
  std::string kind;  // reg, imm, ind, postinc, predec, disp, index, abs, pcdisp, pcindex, list
  // Canonical names in printed order. PC is left out where the kind already says it.
  std::vector<std::string> regs;
  std::vector<Number> numbers;
};

struct Shape {
  std::string root;
  // The size letter, or 0 when the text shows none; Compare then skips the size.
  char size = 0;
  std::vector<Operand> operands;
};

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Splits at commas outside brackets.
std::vector<std::string> SplitOperands(const std::string& s) {
  // For "$10(A0,D1.W),D2" the first comma is at depth 1 and stays, so two operands come out.
  std::vector<std::string> out;
  int depth = 0;
  std::string current;
  for (char c : s) {
    if (c == '(' || c == '{' || c == '[') depth++;
    if (c == ')' || c == '}' || c == ']') depth--;
    if (c == ',' && depth == 0) {
      out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // The last piece has no comma after it. It is dropped when blank, so an instruction without
  // operands gives an empty list.
  if (!Trim(current).empty()) out.push_back(Trim(current));
  return out;
}

// The reference may write a7 as sp and a6 as fp; both sides must use one name before they are
// compared.
std::string CanonicalRegister(const std::string& name) {
  std::string r = Lower(name);
  if (r == "sp") return "a7";
  if (r == "fp") return "a6";
  return r;
}

// Expects lower case. It keeps size letters and other words of an operand out of the register
// list.
bool IsRegisterName(const std::string& lower) {
  static const char* const kNames[] = {"sp", "fp", "pc", "sr", "ccr", "usp"};
  for (const char* n : kNames)
    if (lower == n) return true;
  return lower.size() == 2 && (lower[0] == 'd' || lower[0] == 'a') && lower[1] >= '0' && lower[1] <= '7';
}

// ---------------------------------------------------------------------------
// Our text.

Operand OurOperand(const std::string& s) {
  // Reduces one operand of our text. The first loop collects registers and numbers wherever they
  // stand, then the leading characters decide the kind. The text must not be empty, since its
  // first character is read.
  Operand op;
  // Registers and numbers, in order.
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '$') {
      size_t j = i + 1;
      while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) j++;
      // The number of digits gives the width: "$24" has 8 bits and "$1024" has 16.
      op.numbers.push_back({static_cast<int64_t>(std::stoull(s.substr(i + 1, j - i - 1), nullptr, 16)),
                            static_cast<int>(4 * (j - i - 1))});
      i = j;
    } else if (c == '#' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      size_t j = i + 1;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) j++;
      // Decimal fields (bit numbers, quick data, shift counts) are at most a
      // byte; the reference prints bit numbers signed.
      op.numbers.push_back({std::stoll(s.substr(i + 1, j - i - 1)), 8});
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) j++;
      // The whole run of letters and digits is taken at once, so "D1.W" gives "d1" and then "w",
      // which is no register.
      std::string word = Lower(s.substr(i, j - i));
      if (IsRegisterName(word)) op.regs.push_back(CanonicalRegister(word));
      i = j;
    } else {
      i++;
    }
  }
  if (s.front() == '{') {
    // "{d0-a7}[hh ll]": the raw mask as two hexadecimal bytes.
    op.kind = "list";
    // What the loop picked up from the braces and brackets is dropped, because lists are compared
    // by their mask alone. "[10 24]" becomes 0x1024.
    op.regs.clear();
    op.numbers.clear();
    unsigned high = 0, low = 0;
    size_t bracket = s.find('[');
    std::sscanf(s.c_str() + bracket, "[%x %x]", &high, &low);
    op.numbers.push_back({static_cast<int64_t>(high << 8 | low), 16});
  } else if (s.front() == '#') {
    // With a bracket after it the number is a displacement from a register, otherwise an
    // immediate.
    op.kind = s.find('(') != std::string::npos ? "disp" : "imm";
  } else if (s.rfind("-(", 0) == 0) {
    op.kind = "predec";
  } else if (s.front() == '(') {
    // "(A0)+" is a postincrement, "($00000300)" an absolute address and "(A0)" plain indirect.
    if (s.size() > 2 && s.substr(s.size() - 2) == ")+")
      op.kind = "postinc";
    else
      op.kind = s[1] == '$' ? "abs" : "ind";
  } else if (s.front() == '$') {
    // A leading number is a displacement; PC as the base and a comma for an index register select
    // among the four kinds.
    bool pc = s.find("(PC") != std::string::npos;
    bool indexed = s.find(',') != std::string::npos;
    op.kind = pc ? (indexed ? "pcindex" : "pcdisp") : (indexed ? "index" : "disp");
    // PC stands before any index register, so it is the first entry.
    if (pc) op.regs.erase(op.regs.begin());
  } else {
    op.kind = "reg";
  }
  return op;
}

// Reduces a whole line of our disassembler: first the branch target is cut off, then the mnemonic
// is split from its size, and last the operands are reduced one by one.
Shape OurShape(std::string text) {
  Shape shape;
  std::optional<uint32_t> target;
  // A trailing " [0001:2340]" is the resolved target 0x00012340. The bracket of a register list
  // follows its brace without a space and so is not taken for a target.
  if (size_t bracket = text.find(" ["); bracket != std::string::npos && text.back() == ']') {
    unsigned high = 0, low = 0;
    std::sscanf(text.c_str() + bracket, " [%x:%x]", &high, &low);
    target = high << 16 | low;
    text = text.substr(0, bracket);
  }
  if (text == "Unknown Opcode" || text == "Bad Opcode") {
    // A rejected word has a root and no operands; the test below recognises it by these two roots.
    shape.root = text == "Bad Opcode" ? "bad" : "unknown";
    return shape;
  }
  size_t space = text.find(' ');
  std::string mnemonic = Lower(text.substr(0, space));
  std::string rest = space == std::string::npos ? "" : Trim(text.substr(space));
  if (size_t dot = mnemonic.find('.'); dot != std::string::npos) {
    // "move.w" gives the size w and the root move.
    shape.size = mnemonic[dot + 1];
    mnemonic = mnemonic.substr(0, dot);
  }
  // Our spellings on the left, the reference's on the right.
  static const std::map<std::string, std::string> kAliases = {
      {"dbfa", "dbf"}, {"dbtr", "dbt"}, {"sfa", "sf"}, {"str", "st"}, {"ulnk", "unlk"}};
  if (auto it = kAliases.find(mnemonic); it != kAliases.end()) mnemonic = it->second;
  shape.root = mnemonic;
  for (const std::string& o : SplitOperands(rest)) shape.operands.push_back(OurOperand(o));
  // The memory shifts spell out their count of one; the reference does not.
  static const char* const kShifts[] = {"asr", "asl", "lsr", "lsl", "roxr", "roxl", "ror", "rol"};
  // "ASL.W #1,(A0)" loses its count, while a shift of a data register keeps it, as both sides
  // print it there.
  if (std::find(std::begin(kShifts), std::end(kShifts), shape.root) != std::end(kShifts) &&
      shape.operands.size() == 2 && shape.operands[1].kind != "reg" && shape.operands[0].kind == "imm")
    shape.operands.erase(shape.operands.begin());
  if (target && !shape.operands.empty()) {
    // The branch's raw displacement gives way to its target.
    Operand& last = shape.operands.back();
    last.kind = "abs";
    last.regs.clear();
    // 32 bits wide, so the complete target must agree and not just its low word.
    last.numbers = {{static_cast<int64_t>(*target), 32}};
  }
  return shape;
}

// ---------------------------------------------------------------------------
// The reference's text.

uint32_t RegisterIndex(const std::string& canonical) {
  // d0 to d7 give 0 to 7 and a0 to a7 give 8 to 15. Only canonical data and address register names
  // may be passed.
  return (canonical[0] == 'a' ? 8u : 0u) + static_cast<uint32_t>(canonical[1] - '0');
}

// Reduces one operand in MIT syntax, where "%a0@(4)" is a displacement, "%a0@+" a postincrement
// and "%a0@-" a predecrement. As with our own text, numbers and registers are collected first and
// the kind is chosen afterwards; the operand must not be empty.
Operand ReferenceOperand(const std::string& s) {
  Operand op;
  bool pc = s.rfind("%pc@", 0) == 0;
  // The displacement of an indexed operand is printed in hexadecimal.
  size_t open = s.find("@(");
  // A comma inside the bracket after "@" means that an index register follows the displacement.
  bool indexed = open != std::string::npos && s.find(',', open) != std::string::npos;
  bool inParens = false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '(') inParens = true;
    if (c == '%') {
      size_t j = i + 1;
      while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) j++;
      op.regs.push_back(CanonicalRegister(s.substr(i + 1, j - i - 1)));
      i = j;
      // Steps over the colon and the size letter of an index such as "%d1:w".
      if (i < s.size() && s[i] == ':') i += 2;  // index size
    } else if (c == '#' || c == '-' || std::isxdigit(static_cast<unsigned char>(c))) {
      // "#n" and "@(n" are decimal, except the resolved address of a
      // PC-relative operand; a bare number is a hexadecimal address.
      size_t j = i;
      if (s[j] == '#') j++;
      bool negative = j < s.size() && s[j] == '-';
      if (negative) j++;
      // So "%a0@(16)" is decimal 16, but the same digits in "%a0@(16,%d1:w)" are 0x16. Reading
      // either in the wrong base would report differences that are not there.
      bool hex = (!inParens && c != '#') || ((pc || indexed) && inParens);
      // A written 0x prefix overrides the rule above.
      if (s.compare(j, 2, "0x") == 0) {
        hex = true;
        j += 2;
      }
      size_t start = j;
      while (j < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[j]))
                                  : std::isdigit(static_cast<unsigned char>(s[j]))))
        j++;
      // A minus sign without digits comes from "@-" or from a register range. The index must still
      // move on by at least one character, or the loop would never end.
      if (j == start) {
        i = j > i ? j : i + 1;
        continue;
      }
      int64_t v = static_cast<int64_t>(std::stoull(s.substr(start, j - start), nullptr, hex ? 16 : 10));
      // The reference's numbers carry no width; the comparison takes it from our side.
      op.numbers.push_back({negative ? -v : v, 0});
      i = j;
    } else {
      i++;
    }
  }
  if (s.front() == '#') {
    op.kind = "imm";
  } else if (s.front() == '%') {
    size_t at = s.find('@');
    if (at == std::string::npos) {
      // A list of one register would look like a plain register here. The masks in use, 0x1024 and
      // 0x9880, name several registers, so a dash or slash is present.
      if (s.find_first_of("-/") != std::string::npos) {
        // A register list: d0 = bit 0 .. a7 = bit 15.
        uint32_t mask = 0;
        std::stringstream items(s);
        std::string item;
        while (std::getline(items, item, '/')) {
          size_t dash = item.find('-');
          // Skips the percent sign before the first name, and below the dash and percent sign
          // before the second. "%d0-%d3/%a0" sets bits 0 to 3 and bit 8: 0x010F.
          std::string from = CanonicalRegister(item.substr(1, dash == std::string::npos ? std::string::npos : dash - 1));
          std::string to = dash == std::string::npos ? from : CanonicalRegister(item.substr(dash + 2));
          for (uint32_t r = RegisterIndex(from); r <= RegisterIndex(to); ++r) mask |= 1u << r;
        }
        op.kind = "list";
        op.regs.clear();
        op.numbers = {{static_cast<int64_t>(mask), 0}};
      } else {
        op.kind = "reg";
      }
    } else {
      // What follows the "@" decides the kind; anything but nothing, "+" or "-" is a bracket with
      // a displacement.
      std::string tail = s.substr(at + 1);
      if (tail.empty())
        op.kind = "ind";
      else if (tail == "+")
        op.kind = "postinc";
      else if (tail == "-")
        op.kind = "predec";
      else
        op.kind = pc ? (indexed ? "pcindex" : "pcdisp") : (indexed ? "index" : "disp");
      // The kind already says PC, and our side drops it too, so the register lists stay
      // comparable.
      if (pc) op.regs.erase(op.regs.begin());
    }
  } else {
    // What starts with neither "#" nor "%" is a bare address, as in jumps, branches and absolute
    // operands.
    op.kind = "abs";
  }
  return op;
}

// True for a b followed by a two-letter condition, with bra and bsr included. The length check
// keeps bchg, bclr and bset out.
bool IsBranchRoot(const std::string& root) {
  static const char* const kConditions[] = {"ra", "sr", "hi", "ls", "cc", "cs", "ne", "eq",
                                            "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
  if (root.size() != 3 || root[0] != 'b') return false;
  for (const char* c : kConditions)
    if (root.compare(1, 2, c) == 0) return true;
  return false;
}

Shape ReferenceShape(std::string text) {
  // Drop the symbol annotations ("<s5+0x2>").
  for (size_t lt; (lt = text.find(" <")) != std::string::npos;) {
    size_t gt = text.find('>', lt);
    // The space before the "<" goes as well, so the operands stay joined as they were.
    text.erase(lt, gt == std::string::npos ? std::string::npos : gt - lt + 1);
  }
  Shape shape;
  text = Trim(text);
  size_t space = text.find(' ');
  std::string mnemonic = text.substr(0, space);
  std::string rest = space == std::string::npos ? "" : Trim(text.substr(space));
  // Mnemonics whose last letter is part of the name or that carry no size to compare. Without this
  // list "illegal" would lose its final l as if it were a size.
  static const char* const kUnsized[] = {"lea",  "pea",   "exg",  "swap", "nbcd", "tas",  "illegal", "rts",
                                         "rte",  "rtr",   "nop",  "reset", "trapv", "stop", "trap", "unlk",
                                         "jsr",  "jmp",   "abcd", "sbcd", "moveq", "btst", "bchg", "bclr",
                                         "bset", ".short"};
  bool unsized = std::find(std::begin(kUnsized), std::end(kUnsized), mnemonic) != std::end(kUnsized);
  // The DBcc and Scc names are kept whole for the same reason: "dbpl" and "spl" end in an l that
  // belongs to the condition. "sub" is the three-letter name starting with s that is no Scc.
  if (unsized || mnemonic.rfind("db", 0) == 0 ||
      (mnemonic[0] == 's' && mnemonic.size() <= 3 && mnemonic != "sub")) {
    shape.root = mnemonic;
  } else if (mnemonic.size() == 4 && IsBranchRoot(mnemonic.substr(0, 3)) &&
             (mnemonic[3] == 's' || mnemonic[3] == 'w')) {
    // "beqs" and "beqw" become beq. The letter is not kept as a size; a wrong displacement size
    // shows in the instruction length instead.
    shape.root = mnemonic.substr(0, 3);
  } else if (char last = mnemonic.back(); last == 'b' || last == 'w' || last == 'l') {
    // "movew" gives move and w, "moveml" gives movem and l.
    shape.root = mnemonic.substr(0, mnemonic.size() - 1);
    shape.size = last;
  } else {
    shape.root = mnemonic;
  }
  if (shape.root == "movea") shape.root = "move";  // we print MOVEA as MOVE
  for (const std::string& o : SplitOperands(rest)) shape.operands.push_back(ReferenceOperand(o));
  return shape;
}

// ---------------------------------------------------------------------------
// Comparison.

bool SameModulo(int64_t reference, const Number& ours) {
  // Without a width the two values must be equal as they stand.
  if (ours.bits == 0) return reference == ours.value;
  uint64_t mask = ours.bits >= 64 ? ~0ull : (1ull << ours.bits) - 1;
  // Compares only the bits that were printed. A reference value of -2 and our 16-bit 0xFFFE differ
  // by 0x10000, whose low 16 bits are zero, so they agree. The unsigned arithmetic lets the
  // difference wrap without undefined behaviour.
  return ((static_cast<uint64_t>(reference) - static_cast<uint64_t>(ours.value)) & mask) == 0;
}

// Bit 0 trades places with bit 15, bit 1 with bit 14 and so on: 0x1024 becomes 0x2408.
uint32_t Reverse16(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 16; ++i)
    if (v & (1u << i)) r |= 1u << (15 - i);
  return r;
}

// Empty when the shapes agree, else what differs.
std::string Compare(const Shape& ours, const Shape& ref, uint32_t address) {
  // The checks go from coarse to fine and the first difference ends them, so the message names the
  // cause and not what follows from it.
  std::ostringstream why;
  if (ours.root != ref.root) {
    why << "mnemonic " << ours.root << " vs " << ref.root;
    return why.str();
  }
  // Compared only when both sides print a size, since the reference leaves it off many mnemonics.
  if (ours.size && ref.size && ours.size != ref.size) {
    why << "size " << ours.size << " vs " << ref.size;
    return why.str();
  }
  if (ours.operands.size() != ref.operands.size()) {
    why << "operand count " << ours.operands.size() << " vs " << ref.operands.size();
    return why.str();
  }
  bool predecrement = false;
  // The predecrement operand stands after the register list it affects, so the whole instruction
  // is searched before the operands are compared.
  for (const Operand& o : ours.operands) predecrement |= o.kind == "predec";
  for (size_t i = 0; i < ours.operands.size(); ++i) {
    // EXG names the register of bits 0-2 first, the reference the other.
    const Operand& a = ours.operands[ours.root == "exg" ? ours.operands.size() - 1 - i : i];
    const Operand& b = ref.operands[i];
    if (a.kind != b.kind) {
      why << "operand " << i << " kind " << a.kind << " vs " << b.kind;
      return why.str();
    }
    if (a.regs != b.regs) {
      why << "operand " << i << " registers";
      return why.str();
    }
    // Equal counts are also needed for the loop below, which uses one index for both lists.
    if (a.numbers.size() != b.numbers.size()) {
      why << "operand " << i << " number count";
      return why.str();
    }
    for (size_t n = 0; n < a.numbers.size(); ++n) {
      int64_t reference = b.numbers[n].value;
      bool same;
      if (a.kind == "pcdisp" || a.kind == "pcindex") {
        // The reference resolves the address from the extension word's own
        // address, which is 2, 4, 6 or 8 bytes into the instruction.
        same = false;
        // For opcode 0x4EBA at 0x4EBA0 the extension word is at 0x4EBA2. With the displacement
        // 0x1024 the reference prints 0x4FBC6, and the first try gives 0x1024 back.
        for (uint32_t k = 1; k <= 4 && !same; ++k)
          same = SameModulo(reference - static_cast<int64_t>(address + 2 * k), a.numbers[n]);
      } else if (a.kind == "list") {
        uint32_t mask = static_cast<uint32_t>(reference);
        // With predecrement the processor's mask runs from a7 in bit 0 to d0 in bit 15. Our side
        // shows this raw mask, while the reference's list was turned into one with d0 in bit 0, so
        // it is reversed first.
        same = (predecrement ? Reverse16(mask) : mask) == static_cast<uint32_t>(a.numbers[n].value);
      } else {
        same = SameModulo(reference, a.numbers[n]);
      }
      if (!same) {
        why << "operand " << i << " number " << n << ": " << std::hex << a.numbers[n].value << " vs "
            << reference;
        return why.str();
      }
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// The known differences, first match wins. Each row covers the opcode words
// with (op & mask) == value.

enum class Allow {
  // We print "Bad Opcode" for a word the reference decodes.
  WeReject,
  // The reference rejects the word; we decode its fields as they stand. A
  // word differing from it only in one of the two addressing-mode fields
  // (bits 0-5 or bits 6-11, or both) that the reference accepts must give
  // our mnemonic.
  AsValidSibling,
  // Same instruction, but we read more extension words.
  ExtraWords,
  // Anything of sane length.
  Anything,
};

struct KnownDifference {
  // Bits that are clear here may have any value: mask 0xF1FF with value 0x013C covers 0x013C,
  // 0x033C and so on up to 0x0F3C, one word per data register.
  uint16_t mask;
  // Must have no bit outside the mask, or the row could never match.
  uint16_t value;
  Allow allow;
  // Printed when the row was not needed in a run, so it should let a reader find the row.
  const char* reason;
};

const KnownDifference kKnownDifferences[] = {
    {0xF1FF, 0x013C, Allow::ExtraWords,
     "a register-numbered bit test against an immediate reads the immediate as a long, as every "
     "register-numbered bit operation decodes its operand with size long"},
    {0xFFFF, 0x003C, Allow::ExtraWords, "ORI to CCR: the destination field decodes as a byte immediate of its own"},
    {0xFFFF, 0x007C, Allow::ExtraWords, "ORI to SR: the destination field decodes as a word immediate of its own"},
    {0xFFFF, 0x023C, Allow::ExtraWords, "ANDI to CCR, as ORI to CCR"},
    {0xFFFF, 0x027C, Allow::ExtraWords, "ANDI to SR, as ORI to SR"},
    {0xFFFF, 0x0A3C, Allow::ExtraWords, "EORI to CCR, as ORI to CCR"},
    {0xFFFF, 0x0A7C, Allow::ExtraWords, "EORI to SR, as ORI to SR"},
    {0xFFFF, 0x4AFC, Allow::Anything, "the illegal-instruction word shows as TAS with an immediate byte"},
    {0xFFFF, 0x4AFD, Allow::Anything,
     "the reference reads this TAS word with no addressing mode as a later processor's table instruction"},
    {0xF000, 0xF000, Allow::WeReject,
     "line F is a trap on this processor; the reference decodes coprocessor instructions there"},
    {0xF000, 0x0000, Allow::AsValidSibling,
     "immediate and bit operations on an address register, a PC-relative or an immediate destination"},
    {0xF000, 0x1000, Allow::AsValidSibling,
     "MOVE.B to an address register, MOVE to a PC-relative or immediate destination"},
    {0xE000, 0x2000, Allow::AsValidSibling, "MOVE to a PC-relative or immediate destination"},
    {0xF000, 0x4000, Allow::AsValidSibling,
     "line 4 forms with addressing modes they do not take, and the CHK.L and LEA opmodes of later "
     "processors, decoded as CHK.W and LEA"},
    {0xF000, 0x5000, Allow::AsValidSibling, "ADDQ, SUBQ and Scc with addressing modes they do not take"},
    {0xF100, 0x7100, Allow::AsValidSibling, "MOVEQ with bit 8 set"},
    {0xF000, 0x8000, Allow::AsValidSibling,
     "OR, DIVU and DIVS with addressing modes they do not take (a later processor's PACK and UNPK among them)"},
    {0xF000, 0x9000, Allow::AsValidSibling, "SUB, SUBA with addressing modes they do not take"},
    {0xF000, 0xB000, Allow::AsValidSibling, "CMP and EOR with addressing modes they do not take"},
    {0xF000, 0xC000, Allow::AsValidSibling, "AND, MULU and MULS with addressing modes they do not take"},
    {0xF000, 0xD000, Allow::AsValidSibling, "ADD, ADDA with addressing modes they do not take"},
    {0xF000, 0xE000, Allow::AsValidSibling,
     "memory shifts with addressing modes they do not take, and a later processor's bit-field words, "
     "decoded as memory shifts"},
};

// Null when no row covers the word; a difference is then a failure.
const KnownDifference* FindKnownDifference(uint16_t op) {
  for (const KnownDifference& d : kKnownDifferences)
    if ((op & d.mask) == d.value) return &d;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Running the reference.

struct ReferenceLine {
  std::string text;
  // In bytes, with the continuation lines of a long instruction added.
  uint32_t length = 0;
};

// The first instruction of every slot, by slot number.
std::vector<ReferenceLine> ParseReference(const std::vector<std::string>& lines, size_t slots) {
  std::vector<ReferenceLine> out(slots);
  // No slot is open yet; lines before the first label are skipped.
  long slot = -1;
  bool inFirst = false;
  bool awaitingFirst = false;
  for (const std::string& line : lines) {
    unsigned long address = 0;
    unsigned long number = 0;
    char tail[4] = {};
    // A label line such as "00000010 <s1>:" opens slot 1. All three fields must be read, so the
    // closing colon is required, and an instruction line does not pass as a label.
    if (std::sscanf(line.c_str(), "%lx <s%lu>%1[:]", &address, &number, tail) == 3) {
      // A label number outside the table closes the slot instead of writing past the end.
      slot = number < slots ? static_cast<long>(number) : -1;
      awaitingFirst = slot >= 0;
      inFirst = false;
      continue;
    }
    size_t tab1 = line.find('\t');
    // Instruction lines have the address and a colon before the first tab; headings and blank
    // lines do not.
    if (tab1 == std::string::npos || line.find(':') > tab1) {
      inFirst = false;
      continue;
    }
    size_t tab2 = line.find('\t', tab1 + 1);
    // The column between the two tabs holds the raw bytes. "4eb9 0000 0300" has 12 hexadecimal
    // digits, so 6 bytes.
    std::string raw = line.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1);
    uint32_t bytes = 0;
    for (char c : raw)
      if (std::isxdigit(static_cast<unsigned char>(c))) bytes++;
    bytes /= 2;
    // A line with a third column starts an instruction; one without it only continues the bytes of
    // the line before.
    bool hasText = tab2 != std::string::npos;
    if (hasText) {
      if (awaitingFirst) {
        // Only the first instruction after the label counts.
        out[slot].text = line.substr(tab2 + 1);
        out[slot].length = bytes;
        awaitingFirst = false;
        inFirst = true;
      } else {
        // Extension words that the first instruction did not use are decoded as further
        // instructions. Their continuation lines must not add to its length.
        inFirst = false;
      }
    } else if (inFirst) {
      out[slot].length += bytes;
    }
  }
  return out;
}

struct Corpus {
  const char* name;
  std::vector<uint16_t> extension;  // 7 words after every opcode
};

// Lets googletest print the name of a parameter in place of its raw bytes.
void PrintTo(const Corpus& c, std::ostream* os) { *os << c.name; }

class M68kReference : public ::testing::TestWithParam<Corpus> {};

TEST_P(M68kReference, AllOpcodeWordsAgree) {
  // Both tools are needed; without them the test is skipped and does not fail.
  auto as = disasm_test::FindProgram("m68k-linux-gnu-as");
  auto objdump = disasm_test::FindProgram("m68k-linux-gnu-objdump");
  if (as.empty() || objdump.empty())
    GTEST_SKIP() << "m68k-linux-gnu-as / m68k-linux-gnu-objdump not installed "
                    "(Debian package binutils-m68k-linux-gnu); reference comparison skipped";
  const Corpus& corpus = GetParam();
  // The copy into words further down relies on this count, as it fills the places after the
  // opcode.
  ASSERT_EQ(corpus.extension.size(), kSlotBytes / 2 - 1);

  disasm_test::TempFolder folder;
  std::string source;
  source.reserve(65536 * 64);
  source += ".text\n";
  char line[160];
  for (uint32_t op = 0; op < 0x10000; ++op) {
    // The words are given as plain data, so the assembler does not judge them. The decimal label
    // is what ParseReference finds the slot by.
    int n = std::snprintf(line, sizeof line, "s%u: .short 0x%04x", op, op);
    source.append(line, n);
    for (uint16_t w : corpus.extension) {
      n = std::snprintf(line, sizeof line, ",0x%04x", w);
      source.append(line, n);
    }
    source += '\n';
  }
  disasm_test::WriteText(folder / "all.s", source);
  ASSERT_EQ(disasm_test::RunProgram(as, {"-m68000", "-o", (folder / "all.o").string(), (folder / "all.s").string()},
                                    {}, folder / "as.err"),
            0)
      << disasm_test::ReadText(folder / "as.err");
  ASSERT_EQ(disasm_test::RunProgram(objdump, {"-d", "-m", "m68k:68000", (folder / "all.o").string()},
                                    folder / "all.txt", folder / "objdump.err"),
            0)
      << disasm_test::ReadText(folder / "objdump.err");
  auto reference = ParseReference(disasm_test::ReadLines(folder / "all.txt"), 0x10000);

  std::vector<uint16_t> words(kSlotBytes / 2);
  // Place 0 stays free for the opcode, which the loop below fills in.
  std::copy(corpus.extension.begin(), corpus.extension.end(), words.begin() + 1);
  std::vector<disasm_test::M68kResult> ours(0x10000);
  std::vector<Shape> ourShapes(0x10000), refShapes(0x10000);
  for (uint32_t op = 0; op < 0x10000; ++op) {
    words[0] = static_cast<uint16_t>(op);
    // The address is the word's place in the assembled file, so that branch targets and
    // PC-relative addresses come out the same on both sides.
    ours[op] = DisassembleWords(words, true, op * kSlotBytes);
    // An empty text means the label or its first instruction was not found in the reference's
    // output.
    ASSERT_FALSE(reference[op].text.empty()) << "no reference line for " << std::hex << op;
    // A 68000 instruction has one to five words. The rule for Allow::Anything relies on this check
    // for its sane length.
    ASSERT_GE(ours[op].length, 2u);
    ASSERT_LE(ours[op].length, 10u);
    ourShapes[op] = OurShape(ours[op].text);
    refShapes[op] = ReferenceShape(reference[op].text);
  }
  auto rejectedByUs = [&](uint32_t op) { return ourShapes[op].root == "unknown" || ourShapes[op].root == "bad"; };
  // The reference prints a word it cannot decode as ".short" data.
  auto rejectedByReference = [&](uint32_t op) { return refShapes[op].root == ".short"; };
  auto validSiblingAgrees = [&](uint32_t op) {
    auto agrees = [&](uint32_t sibling) {
      // The sibling must be another word that the reference decodes, and its mnemonic must equal
      // ours for the rejected word. Operands are not compared.
      return sibling != op && !rejectedByReference(sibling) && refShapes[sibling].root == ourShapes[op].root;
    };
    // 0x1040 is a MOVE.B to an address register. Changing bits 6 to 11 to zero gives 0x1000, a
    // valid MOVE.B, so our "move" is accepted. Single fields are tried first because they need far
    // fewer steps.
    for (uint32_t n = 0; n < 64; ++n)
      if (agrees((op & ~0x3Fu) | n) || agrees((op & ~0xFC0u) | n << 6)) return true;
    for (uint32_t n = 0; n < 4096; ++n)  // both fields at once
      if (agrees((op & ~0xFFFu) | n)) return true;
    return false;
  };

  int failures = 0;
  int compared = 0;
  // Counts how many words each row excused, for the check at the end.
  std::map<const KnownDifference*, int> used;
  for (uint32_t op = 0; op < 0x10000; ++op) {
    const uint32_t address = op * kSlotBytes;
    const ReferenceLine& ref = reference[op];
    std::string why;
    if (!rejectedByUs(op) && !rejectedByReference(op)) compared++;
    // When both sides reject the word and ours took 2 bytes, why stays empty and the word counts
    // as agreeing.
    if (rejectedByUs(op) || rejectedByReference(op)) {
      if (!rejectedByReference(op))
        why = "we reject a word the reference decodes";
      else if (!rejectedByUs(op))
        why = "the reference rejects the word";
      else if (ours[op].length != 2)
        why = "a rejected word must consume 2 bytes";
    } else if (ours[op].length != ref.length) {
      // Lengths come before operands, because an instruction that read a different number of words
      // would differ there as well.
      why = "length " + std::to_string(ours[op].length) + " vs " + std::to_string(ref.length);
    } else {
      why = Compare(ourShapes[op], refShapes[op], address);
    }
    if (why.empty()) continue;

    // The table is asked only after a difference was found. A row does not excuse its words
    // blindly either: what was seen must fit the kind of difference it allows, otherwise the word
    // still fails.
    if (const KnownDifference* known = FindKnownDifference(static_cast<uint16_t>(op))) {
      bool fits = false;
      switch (known->allow) {
        case Allow::WeReject: fits = rejectedByUs(op) && ours[op].length == 2; break;
        case Allow::AsValidSibling: fits = rejectedByReference(op) && validSiblingAgrees(op); break;
        case Allow::ExtraWords:
          // The mnemonic must still agree, and our length must be the greater one; reading fewer
          // words than the reference is not covered.
          fits = !rejectedByReference(op) && ours[op].length > ref.length &&
                 ourShapes[op].root == refShapes[op].root;
          break;
        case Allow::Anything: fits = true; break;
      }
      if (fits) {
        used[known]++;
        continue;
      }
    }
    // Counts before it compares, so the total below is right even when most messages are held
    // back.
    if (++failures <= kShownFailures) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", op);
      ADD_FAILURE() << corpus.name << " " << hex << ": ours \"" << ours[op].text << "\" (" << ours[op].length
                    << ") reference \"" << ref.text << "\" (" << ref.length << "): " << why;
    }
  }
  EXPECT_EQ(failures, 0) << "opcode words that disagree (first 40 shown; DISASM_SHOW_ALL=1 shows all)";
  // Most words are instructions both sides decode; far fewer would mean the
  // reference's output was not understood.
  EXPECT_GT(compared, 45000) << "words decoded by both sides";
  std::printf("%s: %d of 65536 words decoded by both sides and compared\n", corpus.name, compared);
  // A row that excused nothing is out of date, or hidden by an earlier row, and fails the test.
  // This holds for either set of extension words, so a row must be needed in both runs. Looking up
  // an absent row in the map gives 0.
  for (const KnownDifference& d : kKnownDifferences)
    EXPECT_GT(used[&d], 0) << "known difference never seen: " << d.reason;
}

// Read as an index word, 0x1024 is D1.W with displacement 0x24, and 0x9880 is A1.L with
// displacement -128. The two sets together try both signs, both index sizes and both register
// kinds with all opcodes.
INSTANTIATE_TEST_SUITE_P(
    ExtensionWords, M68kReference,
    ::testing::Values(
        // Positive displacements, data-register word indexes.
        Corpus{"positive", {0x1024, 0x3048, 0x5068, 0x7088, 0x1024, 0x1024, 0x1024}},
        // Negative displacements, address-register and long indexes.
        Corpus{"negative", {0x9880, 0xF8FE, 0xC0F0, 0x8001, 0x9880, 0x9880, 0x9880}}),
    [](const ::testing::TestParamInfo<Corpus>& info) { return std::string(info.param.name); });

}  // namespace

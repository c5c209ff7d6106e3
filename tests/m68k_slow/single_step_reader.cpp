/*
 * Turns the bytes of a test file into TestCase records, reading little-endian numbers through a
 * cursor that checks its end before every access. The data is made of nested blocks: opening one
 * yields a second cursor confined to its payload and moves the outer cursor past it, so blocks
 * must be read in file order: name, initial state, final state, transactions. A failed read
 * returns false up to ReadTestFile, which stops with a message naming the header or the record's
 * index.
 */
#include <cstring>

#include "single_step.h"

namespace m68k_single_step {

namespace {

class Reader {
 public:
  Reader(const std::vector<uint8_t>& b, size_t begin, size_t end) : b_(&b), pos_(begin), end_(end) {}
  bool U32(uint32_t& v) {
    // The subtraction is unsigned and would wrap to a huge value if pos_ were past end_, so the
    // second test is needed to refuse that case.
    if (end_ - pos_ < 4 || pos_ > end_) return fail();
    v = static_cast<uint32_t>((*b_)[pos_]) | static_cast<uint32_t>((*b_)[pos_ + 1]) << 8 |
        static_cast<uint32_t>((*b_)[pos_ + 2]) << 16 | static_cast<uint32_t>((*b_)[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool U16(uint16_t& v) {
    if (end_ - pos_ < 2 || pos_ > end_) return fail();
    v = static_cast<uint16_t>((*b_)[pos_] | (*b_)[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U8(uint8_t& v) {
    if (pos_ >= end_) return fail();
    v = (*b_)[pos_++];
    return true;
  }
  bool Bytes(size_t n, std::string& s) {
    if (end_ - pos_ < n || pos_ > end_) return fail();
    s.assign(reinterpret_cast<const char*>(&(*b_)[pos_]), n);
    pos_ += n;
    return true;
  }
  // A block: length (counting itself) and magic; returns a reader over it.
  bool Block(uint32_t magic, Reader& inner) {
    // Taken before the length is read, because the length counts from its own first byte: a block
    // at 100 with length 12 has its payload at 108 to 111, and pos_ ends at 112.
    const size_t start = pos_;
    uint32_t len, m;
    if (!U32(len) || !U32(m)) return false;
    if (m != magic || len < 8 || len > end_ - start) return fail();
    inner = Reader(*b_, pos_, start + len);
    pos_ = start + len;
    return true;
  }
  bool ok() const { return ok_; }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  const std::vector<uint8_t>* b_;
  size_t pos_, end_;
  bool ok_ = true;
};

bool ReadState(Reader& r, CpuState& s) {
  Reader in(r);
  if (!r.Block(0x01234567u, in)) return false;
  uint32_t regs[19];
  for (uint32_t& x : regs)
    if (!in.U32(x)) return false;
  std::memcpy(s.d, regs, sizeof s.d);
  std::memcpy(s.a, regs + 8, sizeof s.a);
  s.usp = regs[15];
  s.ssp = regs[16];
  s.sr = regs[17];
  s.pc = regs[18];
  if (!in.U32(s.prefetch[0]) || !in.U32(s.prefetch[1])) return false;
  uint32_t m;
  // The count is limited before resize, so a damaged one is refused instead of asking for
  // gigabytes.
  if (!in.U32(m) || m > 1u << 20) return false;
  s.memory.resize(m);
  for (auto& e : s.memory)
    if (!in.U32(e.first) || !in.U16(e.second)) return false;
  return true;
}

}  // namespace

bool ReadTestFile(const std::vector<uint8_t>& bytes, std::vector<TestCase>& out, std::string& error) {
  Reader r(bytes, 0, bytes.size());
  uint32_t magic, count;
  if (!r.U32(magic) || magic != 0x1A3F5D71u || !r.U32(count) || count > 1u << 24) {
    error = "bad file header";
    return false;
  }
  // A bad header leaves out as it was; a later failure leaves the records read before the bad one.
  out.clear();
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Reader rec(r);
    if (!r.Block(0xABC12367u, rec)) {
      error = "bad test record " + std::to_string(i);
      return false;
    }
    TestCase t;
    Reader name(rec);
    uint32_t n;
    if (!rec.Block(0x89ABCDEFu, name) || !name.U32(n) || !name.Bytes(n, t.name) || !ReadState(rec, t.initial) ||
        !ReadState(rec, t.final)) {
      error = "bad blocks in test record " + std::to_string(i);
      return false;
    }
    Reader tx(rec);
    uint32_t k;
    if (!rec.Block(0x456789ABu, tx) || !tx.U32(t.cycles) || !tx.U32(k) || k > 1u << 16) {
      error = "bad transactions in test record " + std::to_string(i);
      return false;
    }
    t.transactions.resize(k);
    for (auto& x : t.transactions) {
      x = {};
      if (!tx.U8(x.kind) || !tx.U32(x.cycle)) {
        error = "bad transaction in test record " + std::to_string(i);
        return false;
      }
      // An idle entry is 5 bytes, kind and cycle; any other kind carries five more numbers, 25
      // bytes in all.
      if (x.kind != 0 && !(tx.U32(x.fc) && tx.U32(x.address) && tx.U32(x.data) && tx.U32(x.uds) && tx.U32(x.lds))) {
        error = "bad transaction in test record " + std::to_string(i);
        return false;
      }
    }
    out.push_back(std::move(t));
  }
  return true;
}

}  // namespace m68k_single_step

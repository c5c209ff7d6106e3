// A bounded little-endian cursor over a state image, in save or load mode.
// Every part of the machine describes its fields once, with one call per
// field, and the same function then writes the image (save mode) or reads it
// back (load mode). The cursor never reads or writes outside its span: an
// access past the end sets the error, writes nothing, reads nothing and
// leaves the field as it was; every later access is refused as well.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class StateIo {
 public:
  static StateIo Saver(uint8_t* data, size_t size) { return StateIo(data, nullptr, size); }
  static StateIo Loader(const uint8_t* data, size_t size) { return StateIo(nullptr, data, size); }

  bool Saving() const { return out_ != nullptr; }
  bool Loading() const { return out_ == nullptr; }
  bool Ok() const { return error_ == nullptr; }
  const char* Error() const { return error_; }
  size_t Position() const { return pos_; }
  size_t Size() const { return size_; }

  // Moves to an absolute offset (the offset equal to the size is allowed).
  void Seek(size_t offset) {
    if (!Ok()) return;
    if (offset > size_) return Fail("offset beyond the end of the image");
    pos_ = offset;
  }
  // Passes over n bytes; saving writes them as zeros.
  void Skip(size_t n) {
    if (!Reserve(n)) return;
    if (Saving()) std::memset(out_ + pos_, 0, n);
    pos_ += n;
  }

  // An integer (or enum) field in W bytes, W defaulting to its own width;
  // loading sign- or zero-extends the stored value into T as T's signedness
  // says and truncates it to T's width.
  template <size_t W = 0, class T>
  void Field(T& v) {
    using U = Underlying<T>;
    constexpr size_t w = W == 0 ? sizeof(U) : W;
    static_assert(w >= 1 && w <= 8);
    if (!Reserve(w)) return;
    if (Saving()) {
      const uint64_t u = static_cast<uint64_t>(static_cast<U>(v));
      for (size_t i = 0; i < w; ++i) out_[pos_ + i] = static_cast<uint8_t>(u >> (8 * i));
    } else {
      uint64_t u = 0;
      for (size_t i = 0; i < w; ++i) u |= uint64_t{in_[pos_ + i]} << (8 * i);
      if constexpr (std::is_signed_v<U>) {
        if (w < 8 && (u >> (8 * w - 1)) & 1) u |= ~uint64_t{0} << (8 * w);
      }
      v = static_cast<T>(static_cast<U>(u));
    }
    pos_ += w;
  }
  // A field whose loaded value is cut to the bits the machine keeps.
  template <size_t W = 0, class T>
  void Masked(T& v, std::type_identity_t<T> mask) {
    Field<W>(v);
    if (Loading()) v = static_cast<T>(v & mask);
  }
  // A field whose loaded value is held inside [lo, hi].
  template <size_t W = 0, class T>
  void Clamped(T& v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    Field<W>(v);
    if (Loading()) v = std::clamp<T>(v, lo, hi);
  }
  // A flag kept as 0 or 1.
  template <size_t W = 0, class T>
  void Flag(T& v) {
    Field<W>(v);
    if (Loading()) v = v ? 1 : 0;
  }
  // A value that only saving writes (a constant, or a field rebuilt from
  // others after loading); loading passes over it.
  template <size_t W, class T>
  void Out(T value) {
    if (Saving()) {
      Field<W>(value);
    } else {
      Skip(W);
    }
  }
  // Each element of an integer array, in order.
  template <size_t W = 0, class T, size_t N>
  void Array(T (&a)[N]) {
    for (T& v : a) Field<W>(v);
  }
  // Raw bytes, copied in order.
  void Bytes(void* p, size_t n) {
    if (!Reserve(n)) return;
    if (Saving()) {
      std::memcpy(out_ + pos_, p, n);
    } else {
      std::memcpy(p, in_ + pos_, n);
    }
    pos_ += n;
  }
  // A memory held as host-order 16-bit words (byte a at a ^ 1), stored in the
  // emulated byte order (byte a at a); n is even.
  void SwappedWords(uint8_t* p, size_t n) {
    n &= ~size_t{1};
    if (!Reserve(n)) return;
    uint8_t* dst = Saving() ? out_ + pos_ : p;
    const uint8_t* src = Saving() ? p : in_ + pos_;
    // Eight bytes a step: the two bytes of each of four words trade places.
    constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t v;
      std::memcpy(&v, src + i, sizeof v);
      v = (v & kLow) << 8 | ((v >> 8) & kLow);
      std::memcpy(dst + i, &v, sizeof v);
    }
    for (; i < n; i += 2) {
      const uint8_t a = src[i], b = src[i + 1];
      dst[i] = b;
      dst[i + 1] = a;
    }
    pos_ += n;
  }

  // Read-only look at n bytes at an absolute offset of a loaded image (null
  // when they lie outside it); sets no error.
  const uint8_t* Peek(size_t offset, size_t n) const {
    const uint8_t* base = Saving() ? out_ : in_;
    if (offset > size_ || n > size_ - offset) return nullptr;
    return base + offset;
  }

  void Fail(const char* why) {
    if (Ok()) error_ = why;
  }

 private:
  template <class T>
  struct UnderlyingOf {
    using type = T;
  };
  template <class T>
    requires std::is_enum_v<T>
  struct UnderlyingOf<T> {
    using type = std::underlying_type_t<T>;
  };
  template <class T>
  using Underlying = typename UnderlyingOf<T>::type;

  StateIo(uint8_t* out, const uint8_t* in, size_t size) : out_(out), in_(in), size_(size) {}

  bool Reserve(size_t n) {
    if (!Ok()) return false;
    if (n > size_ - pos_) {
      Fail("the image ends before its last field");
      return false;
    }
    return true;
  }

  uint8_t* out_;
  const uint8_t* in_;
  size_t size_;
  size_t pos_ = 0;
  const char* error_ = nullptr;
};

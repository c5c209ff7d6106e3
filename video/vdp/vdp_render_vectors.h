// The renderer's portable vectors: eight 16-bit lanes (V8), with the loads,
// stores, splats, masks and selects that also serve the sixteen-lane V16 of
// the AVX2 build of the layers (vdp_render_planes.h). GCC vector extensions: any target builds them. Included
// inside the namespace of each file or instruction-set build that uses them
// (no include guard). Not a header to include elsewhere.

// Eight pixel words, or eight pixels of a pattern row, in one vector.
typedef uint16_t V8 __attribute__((vector_size(16)));

// Loads, stores, splats, masks and selects for a vector of either width
// (V8, or V16 with AVX2).
template <typename V>
inline V LoadV(const uint16_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
inline void StoreV(uint16_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename V>
inline V SplatV(uint32_t x) {
  return V{} + static_cast<uint16_t>(x);
}
template <typename V, typename M>
inline V MaskV(M m) {
  return reinterpret_cast<V>(m);
}
template <typename V>
inline V SelectV(V mask, V a, V b) {
  return (mask & a) | (~mask & b);
}
inline V8 Load8(const uint16_t* p) { return LoadV<V8>(p); }
inline void Store8(uint16_t* p, V8 v) { StoreV(p, v); }
inline V8 Splat(uint32_t x) { return SplatV<V8>(x); }
// A comparison result (all ones or zero per lane) as a mask.
template <typename M>
inline V8 Mask(M m) {
  return MaskV<V8>(m);
}
inline V8 Select(V8 mask, V8 a, V8 b) { return SelectV(mask, a, b); }
inline bool Any(V8 v) {
  uint64_t h[2];
  std::memcpy(h, &v, sizeof h);
  return (h[0] | h[1]) != 0;
}

// The FM block renderer and its loops, included by ym2612_render.cpp once
// for the baseline instruction set and once, with KIVO_FM_VECTORS defined,
// for AVX2 hosts (eight samples per step where no table lookup is needed).
// Both give the same results.
//
// No include guard: included twice, into different namespaces.

// An operator's output at a phase and attenuation, as Op gives it; the AVX2
// hosts take the sine table's index out of the phase in one instruction and
// find the TL table's row of the attenuation beside the lookups, which
// shortens the chain of the feedback.
inline int32_t BlockOp(uint32_t phase, int32_t atten) {
  const int32_t* row = Ym2612TlTable + static_cast<uint32_t>(atten);
#if defined(KIVO_FM_VECTORS)
  asm("" : "+r"(row));  // the row stays an address of its own
  return row[Ym2612SineTable16[_bextr_u64(phase, 14, 12)]];
#else
  return row[Ym2612SineTable16[(phase >> 14) & 0xFFF]];
#endif
}

// The phases of n samples from phase, before each sample's advance; returns
// the phase after the last.
template <bool Lfo>
inline uint32_t FillPhases(uint32_t* out, uint32_t phase, uint32_t step, const int32_t* fm, int n) {
  int j = 0;
#if defined(KIVO_FM_VECTORS)
  const __m256i st = _mm256_set1_epi32(static_cast<int32_t>(step));
  if constexpr (Lfo) {
    // The increments' running sums within each group of eight.
    __m256i carry = _mm256_set1_epi32(static_cast<int32_t>(phase));
    for (; j + 8 <= n; j += 8) {
      const __m256i f = _mm256_load_si256(reinterpret_cast<const __m256i*>(fm + j));
      const __m256i inc = _mm256_add_epi32(st, _mm256_srai_epi32(_mm256_mullo_epi32(st, f), 9));
      __m256i x = _mm256_add_epi32(inc, _mm256_slli_si256(inc, 4));
      x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
      const __m256i low = _mm256_shuffle_epi32(x, 0xFF);
      x = _mm256_add_epi32(x, _mm256_permute2x128_si256(low, low, 0x08));
      const __m256i after = _mm256_add_epi32(carry, x);
      _mm256_store_si256(reinterpret_cast<__m256i*>(out + j), _mm256_sub_epi32(after, inc));
      carry = _mm256_permutevar8x32_epi32(after, _mm256_set1_epi32(7));
    }
    phase = static_cast<uint32_t>(_mm256_cvtsi256_si32(carry));
  } else {
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(phase)),
                                 _mm256_mullo_epi32(st, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i inc = _mm256_set1_epi32(static_cast<int32_t>(step * 8));
    for (; j + 8 <= n; j += 8) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(out + j), v);
      v = _mm256_add_epi32(v, inc);
    }
    phase += step * static_cast<uint32_t>(j);
  }
#endif
  for (; j < n; ++j) {
    out[j] = phase;
    if constexpr (Lfo) {
      const int32_t prod = static_cast<int32_t>(step * static_cast<uint32_t>(fm[j]));
      phase += step + static_cast<uint32_t>(prod >> 9);
    } else {
      (void)fm;
      phase += step;
    }
  }
  return phase;
}

// The attenuations of run samples of one envelope phase from counter e;
// returns the smallest of them and lowest. (Lookups one by one beat AVX2
// gathers on the hosts measured.)
inline int32_t EnvelopeRun(int32_t* out, int32_t e, int32_t step, int32_t tl, int run,
                           int32_t lowest) {
  if (e >> 16 == (e + (run - 1) * step) >> 16) {
    // The whole run at one table entry.
    const int32_t a = Ym2612EnvTable[e >> 16] + tl;
    int k = 0;
#if defined(KIVO_FM_VECTORS)
    const __m256i v = _mm256_set1_epi32(a);
    for (; k + 8 <= run; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), v);
#endif
    for (; k < run; ++k) out[k] = a;
    return std::min(lowest, a);
  }
  if (Ym2612EnvDecayLinear && step >= 0 && e >> 16 >= 4096 &&
      (e + (run - 1) * step) >> 16 <= 8191) {
    // Within the table's decay half, where its entry is the index less 4096:
    // the attenuations grow with the counter.
    const int32_t base = tl - 4096;
    int k = 0;
#if defined(KIVO_FM_VECTORS)
    const __m256i st = _mm256_set1_epi32(step);
    __m256i ev = _mm256_add_epi32(
        _mm256_set1_epi32(e), _mm256_mullo_epi32(st, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i inc = _mm256_slli_epi32(st, 3);
    const __m256i b = _mm256_set1_epi32(base);
    for (; k + 8 <= run; k += 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                          _mm256_add_epi32(_mm256_srai_epi32(ev, 16), b));
      ev = _mm256_add_epi32(ev, inc);
    }
#endif
    for (; k < run; ++k) out[k] = ((e + k * step) >> 16) + base;
    return std::min(lowest, (e >> 16) + base);
  }
  for (int k = 0; k < run; ++k) {
    const int32_t a = Ym2612EnvTable[e >> 16] + tl;
    out[k] = a;
    lowest = std::min(lowest, a);
    e += step;
  }
  return lowest;
}

// The attenuations of n samples from the envelope state, advancing it through
// its phase ends as the per-sample step does; returns the smallest.
inline int32_t FillAttenuations(int32_t* out, Ym2612Slot& sl, int32_t& env, int32_t& step,
                                int32_t& cmp, int32_t tl, int n) {
  int32_t lowest = INT32_MAX;
  int j = 0;
  while (j < n) {
    const bool ends = PhaseEndsWithin(env, step, cmp, n - j);
    const int run = ends ? static_cast<int>(SamplesBeforePhaseEnd(env, step, cmp)) + 1 : n - j;
    lowest = EnvelopeRun(out + j, env, step, tl, run, lowest);
    env += run * step;
    j += run;
    if (ends) {
      sl.envCounter = env;
      Ym2612EnvPhaseEnd(sl);
      env = sl.envCounter;
      step = sl.envStep;
      cmp = sl.envCompare;
    }
  }
  return lowest;
}

// The envelope's advance over n samples without its attenuations.
inline void AdvanceEnvelope(Ym2612Slot& sl, int32_t& env, int32_t& step, int32_t& cmp, int n) {
  int j = 0;
  while (j < n) {
    if (!PhaseEndsWithin(env, step, cmp, n - j)) {
      env += (n - j) * step;
      return;
    }
    const int run = static_cast<int>(SamplesBeforePhaseEnd(env, step, cmp)) + 1;
    env += run * step;
    j += run;
    sl.envCounter = env;
    Ym2612EnvPhaseEnd(sl);
    env = sl.envCounter;
    step = sl.envStep;
    cmp = sl.envCompare;
  }
}

// The LFO's amplitude modulation added to n attenuations; returns the
// smallest result.
inline int32_t AddAmplitudeModulation(int32_t* a, const int32_t* lfo, int32_t shift, int n) {
  int32_t lowest = INT32_MAX;
  int j = 0;
#if defined(KIVO_FM_VECTORS)
  if (n >= 8) {
    __m256i lo = _mm256_set1_epi32(lowest);
    const __m128i sh = _mm_cvtsi32_si128(shift);
    for (; j + 8 <= n; j += 8) {
      const __m256i l =
          _mm256_sra_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lfo + j)), sh);
      const __m256i v =
          _mm256_add_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(a + j)), l);
      _mm256_store_si256(reinterpret_cast<__m256i*>(a + j), v);
      lo = _mm256_min_epi32(lo, v);
    }
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    lowest = _mm_cvtsi128_si32(m);
  }
#endif
  for (; j < n; ++j) {
    a[j] += lfo[j] >> shift;
    lowest = std::min(lowest, a[j]);
  }
  return lowest;
}

// The LFO's frequency factor of n samples.
inline void FillFrequencyModulation(int32_t* fm, const int32_t* lfo, int32_t fms, int n) {
  int j = 0;
#if defined(KIVO_FM_VECTORS)
  const __m256i s = _mm256_set1_epi32(fms);
  for (; j + 8 <= n; j += 8) {
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lfo + j));
    _mm256_store_si256(reinterpret_cast<__m256i*>(fm + j),
                       _mm256_srai_epi32(_mm256_mullo_epi32(l, s), 9));
  }
#endif
  for (; j < n; ++j) fm[j] = (lfo[j] * fms) >> 9;
}

// The sine table's indices of n samples of an operator from its phases plus
// the outputs of Mods modulators (eight at a time on AVX2 hosts, which leaves
// the lookups fewer steps each).
template <int Mods>
inline void SineIndices(uint32_t* index, const uint32_t* p, const int32_t* m0, const int32_t* m1,
                        int n) {
  int i = 0;
#if defined(KIVO_FM_VECTORS)
  const __m256i mask = _mm256_set1_epi32(0xFFF);
  for (; i + 8 <= n; i += 8) {
    __m256i ph = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    if constexpr (Mods >= 1)
      ph = _mm256_add_epi32(ph, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m0 + i)));
    if constexpr (Mods >= 2)
      ph = _mm256_add_epi32(ph, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m1 + i)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(index + i),
                       _mm256_and_si256(_mm256_srli_epi32(ph, 14), mask));
  }
#endif
  for (; i < n; ++i) {
    uint32_t ph = p[i];
    if constexpr (Mods >= 1) ph += static_cast<uint32_t>(m0[i]);
    if constexpr (Mods >= 2) ph += static_cast<uint32_t>(m1[i]);
    index[i] = (ph >> 14) & 0xFFF;
  }
}

inline void SineIndices(uint32_t* index, const uint32_t* p, const int32_t* m0, const int32_t* m1,
                        int n) {
  if (m1)
    SineIndices<2>(index, p, m0, m1, n);
  else if (m0)
    SineIndices<1>(index, p, m0, m1, n);
  else
    SineIndices<0>(index, p, m0, m1, n);
}

// One operator over n samples into out, from its phases plus the outputs of
// Mods modulators; Flat: the attenuation is a[0] at every sample.
template <int Mods, bool Flat>
inline void OperatorRun(int32_t* out, const uint32_t* p, const int32_t* a, const int32_t* m0,
                        const int32_t* m1, int n) {
#if defined(KIVO_FM_VECTORS)
  alignas(32) uint32_t index[kBlock];
  SineIndices<Mods>(index, p, m0, m1, n);
  if constexpr (Flat) {
    const int32_t* row = Ym2612TlTable + static_cast<uint32_t>(a[0]);
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) out[j] = row[Ym2612SineTable16[index[j]]];
    return;
  }
#pragma GCC unroll 4
  for (int j = 0; j < n; ++j) out[j] = Ym2612TlTable[Ym2612SineTable16[index[j]] + static_cast<uint32_t>(a[j])];
  return;
#endif
#pragma GCC unroll 4
  for (int j = 0; j < n; ++j) {
    uint32_t ph = p[j];
    if constexpr (Mods >= 1) ph += static_cast<uint32_t>(m0[j]);
    if constexpr (Mods >= 2) ph += static_cast<uint32_t>(m1[j]);
    out[j] = BlockOp(ph, a[Flat ? 0 : j]);
  }
}

template <bool Flat>
__attribute__((always_inline)) inline void OperatorRun(int32_t* out, const uint32_t* p, const int32_t* a,
                                                       const int32_t* m0, const int32_t* m1, int n) {
  if (m1)
    OperatorRun<2, Flat>(out, p, a, m0, m1, n);
  else if (m0)
    OperatorRun<1, Flat>(out, p, a, m0, m1, n);
  else
    OperatorRun<0, Flat>(out, p, a, m0, m1, n);
}

__attribute__((always_inline)) inline void OperatorRun(int32_t* out, bool flat, const uint32_t* p, const int32_t* a,
                                                       const int32_t* m0, const int32_t* m1, int n) {
  flat ? OperatorRun<true>(out, p, a, m0, m1, n) : OperatorRun<false>(out, p, a, m0, m1, n);
}

// The channel's sums of n samples into the mix buffers; returns the last
// sample's output.
template <bool Clamp>
inline int32_t MixRun(int32_t* left, int32_t* right, const int32_t* sum, int32_t lmask,
                      int32_t rmask, int32_t vol, int n) {
  int j = 0;
#if defined(KIVO_FM_VECTORS)
  const __m256i lm = _mm256_set1_epi32(lmask), rm = _mm256_set1_epi32(rmask),
                v = _mm256_set1_epi32(vol);
  const __m256i top = _mm256_set1_epi32(0x5FFF), bottom = _mm256_set1_epi32(-0x5FFF);
  for (; j + 8 <= n; j += 8) {
    __m256i o = _mm256_srai_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(sum + j)), 14);
    if constexpr (Clamp) o = _mm256_min_epi32(_mm256_max_epi32(o, bottom), top);
    const __m256i l = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_and_si256(o, lm), v), 8);
    const __m256i r = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_and_si256(o, rm), v), 8);
    __m256i* lp = reinterpret_cast<__m256i*>(left + j);
    __m256i* rp = reinterpret_cast<__m256i*>(right + j);
    _mm256_storeu_si256(lp, _mm256_add_epi32(_mm256_loadu_si256(lp), l));
    _mm256_storeu_si256(rp, _mm256_add_epi32(_mm256_loadu_si256(rp), r));
  }
#endif
  int32_t o = 0;
  for (; j < n; ++j) {
    o = sum[j] >> 14;
    if constexpr (Clamp) o = std::clamp(o, -0x5FFF, 0x5FFF);
    MixAdd(left[j], ((o & lmask) * vol) >> 8);
    MixAdd(right[j], ((o & rmask) * vol) >> 8);
  }
  if (n > 0) {
    o = sum[n - 1] >> 14;
    if constexpr (Clamp) o = std::clamp(o, -0x5FFF, 0x5FFF);
  }
  return o;
}

// The phases and attenuations of the block of every operator that is heard,
// and which operators' outputs reach the sum.
template <int Alg, bool Lfo>
void PrepareBlock(BlockChannel& c, int32_t i0, int n) {
  BlockBuffers& b = c.b;
  // Without frequency sensitivity the LFO's factor is 0 at every sample and
  // the phases advance by their steps alone.
  const bool fm = Lfo && c.ch->fms != 0;
  if (fm) FillFrequencyModulation(b.fm, Ym2612LfoFreqBuffer + i0, c.ch->fms, n);
  for (int op = 0; op < 4; ++op) {
    if (c.unheard[op]) {
      if (fm)
        c.phase[op] = FillPhases<true>(b.phase[op], c.phase[op], c.step[op], b.fm, n);
      else
        c.phase[op] += c.step[op] * static_cast<uint32_t>(n);
      AdvanceEnvelope(*c.s[op], c.env[op], c.envStep[op], c.envCmp[op], n);
      c.live[op] = false;
      continue;
    }
    c.phase[op] = fm ? FillPhases<true>(b.phase[op], c.phase[op], c.step[op], b.fm, n)
                     : FillPhases<false>(b.phase[op], c.phase[op], c.step[op], b.fm, n);
    // Operators 2-4 whose attenuation holds over the block (its envelope at
    // one table entry throughout, no amplitude modulation) keep it as one
    // value; the first operator's feedback reads its attenuations sample by
    // sample.
    const int32_t e = c.env[op], st = c.envStep[op];
    c.flat[op] = op != 0 && !(Lfo && c.amShift[op] < 9) && !PhaseEndsWithin(e, st, c.envCmp[op], n) &&
                 e >> 16 == (e + (n - 1) * st) >> 16;
    int32_t lowest;
    if (c.flat[op]) {
      lowest = b.atten[op][0] = Ym2612EnvTable[e >> 16] + c.tl[op];
      c.env[op] = e + n * st;
    } else {
      lowest = FillAttenuations(b.atten[op], *c.s[op], c.env[op], c.envStep[op], c.envCmp[op],
                                c.tl[op], n);
      if constexpr (Lfo)
        if (c.amShift[op] < 9)
          lowest = AddAmplitudeModulation(b.atten[op], Ym2612LfoEnvBuffer + i0, c.amShift[op], n);
    }
    c.live[op] = !c.mayBeSilent[op] || lowest < kSilentAttenuation;
  }
#pragma GCC unroll 4
  for (int op = 3; op >= 0; --op) {
    bool reaches = IsCarrier(Alg, op);
#pragma GCC unroll 4
    for (int t = op + 1; t < 4; ++t)
      if ((ModulatorsOf(Alg, t) >> op & 1) && c.needed[t]) reaches = true;
    c.needed[op] = c.live[op] && reaches;
  }
}

// The first operator with its feedback over n samples of K channels (at(c)
// the c-th): K independent chains of lookups side by side. Each channel's
// phases, attenuations and outputs are found from its buffers' one address,
// which keeps the chains' state in registers (where the channels lie side by
// side in one array, at a fixed distance from the first's); two samples a
// step spare the moves of the feedback history.
template <int K, typename At>
void FeedbackChains(At at, int n) {
  int32_t f0[K], f1[K], sh[K];
  for (int c = 0; c < K; ++c) {
    f0[c] = at(c).fb0;
    f1[c] = at(c).fb1;
    sh[c] = at(c).fbShift;
  }
  int j = 0;
  for (; j + 2 <= n; j += 2) {
#pragma GCC unroll 6
    for (int c = 0; c < K; ++c) {
      BlockBuffers& b = at(c).b;
      const int32_t x = BlockOp(b.phase[0][j] + static_cast<uint32_t>((f0[c] + f1[c]) >> sh[c]), b.atten[0][j]);
      b.out[0][j] = x;
      const int32_t y = BlockOp(b.phase[0][j + 1] + static_cast<uint32_t>((x + f0[c]) >> sh[c]), b.atten[0][j + 1]);
      b.out[0][j + 1] = y;
      f1[c] = x;
      f0[c] = y;
    }
  }
  if (j < n) {
    for (int c = 0; c < K; ++c) {
      BlockBuffers& b = at(c).b;
      const int32_t x = BlockOp(b.phase[0][j] + static_cast<uint32_t>((f0[c] + f1[c]) >> sh[c]), b.atten[0][j]);
      b.out[0][j] = x;
      f1[c] = f0[c];
      f0[c] = x;
    }
  }
  for (int c = 0; c < K; ++c) {
    at(c).fb0 = f0[c];
    at(c).fb1 = f1[c];
  }
}

// FeedbackChains of m channels (0 to 6).
template <typename At>
void Feedback(int m, At at, int n) {
  switch (m) {
    case 1:
      return FeedbackChains<1>(at, n);
    case 2:
      return FeedbackChains<2>(at, n);
    case 3:
      return FeedbackChains<3>(at, n);
    case 4:
      return FeedbackChains<4>(at, n);
    case 5:
      return FeedbackChains<5>(at, n);
    case 6:
      return FeedbackChains<6>(at, n);
    default:
      return;
  }
}

// The sum of n samples of the carriers in Mask (bit k for operator k + 1):
// the first operator's outputs, the others' looked up from their sine table
// indices (index[k - 1]) and attenuations, all added in one pass. Those in
// Flat hold their attenuation (atten[k][0]) over the block and are looked up
// from its TL table row.
template <unsigned Mask, unsigned Flat>
void SumCarriers(BlockBuffers& b, const uint32_t (*index)[kBlock], int n) {
  const int32_t* row[4];
  for (int op = 1; op < 4; ++op)
    row[op] = Ym2612TlTable + ((Flat >> op & 1) != 0 ? static_cast<uint32_t>(b.atten[op][0]) : 0u);
#pragma GCC unroll 4
  for (int j = 0; j < n; ++j) {
    uint32_t s = 0;
    if constexpr ((Mask & 1) != 0) s = static_cast<uint32_t>(b.out[0][j]);
#pragma GCC unroll 3
    for (int op = 1; op < 4; ++op) {
      if ((Mask >> op & 1) == 0) continue;
      const uint32_t sine = Ym2612SineTable16[index[op - 1][j]];
      s += static_cast<uint32_t>((Flat >> op & 1) != 0
                                     ? row[op][sine]
                                     : Ym2612TlTable[sine + static_cast<uint32_t>(b.atten[op][j])]);
    }
    b.sum[j] = static_cast<int32_t>(s);
  }
}

using SumCarriersFn = void (*)(BlockBuffers&, const uint32_t (*)[kBlock], int);

// SumCarriers of every carrier set and flat set that algorithm Alg can give,
// at [Mask * 8 + Flat / 2].
template <int Alg, unsigned Key>
constexpr SumCarriersFn SumCarriersOf() {
  constexpr unsigned mask = Key / 8, flat = (Key % 8) * 2;
  constexpr unsigned carriers = (IsCarrier(Alg, 0) ? 1u : 0u) | (IsCarrier(Alg, 1) ? 2u : 0u) |
                                (IsCarrier(Alg, 2) ? 4u : 0u) | (IsCarrier(Alg, 3) ? 8u : 0u);
  if constexpr (mask != 0 && (mask & ~carriers) == 0 && (flat & ~mask) == 0)
    return SumCarriers<mask, flat>;
  else
    return nullptr;
}

template <int Alg, unsigned... Key>
constexpr std::array<SumCarriersFn, 128> SumCarriersTable(std::integer_sequence<unsigned, Key...>) {
  return {SumCarriersOf<Alg, Key>()...};
}

// Operators 2-4 of the block from the outputs of their modulators, and the
// sum of the carriers into the mix buffers.
template <int Alg>
void FinishBlock(BlockChannel& c, const RenderContext& rc, int32_t i0, int n) {
  static constexpr std::array<SumCarriersFn, 128> kSum =
      SumCarriersTable<Alg>(std::make_integer_sequence<unsigned, 128>{});
  BlockBuffers& b = c.b;
  alignas(32) uint32_t index[3][kBlock];
  unsigned carriers = IsCarrier(Alg, 0) && c.needed[0] ? 1u : 0u, flat = 0;
#pragma GCC unroll 4
  for (int op = 1; op < 4; ++op) {
    if (!c.needed[op]) continue;
    const int32_t* m[2] = {nullptr, nullptr};
    int k = 0;
#pragma GCC unroll 4
    for (int src = 0; src < op; ++src)
      if ((ModulatorsOf(Alg, op) >> src & 1) && c.needed[src]) m[k++] = b.out[src];
    if (IsCarrier(Alg, op)) {
      SineIndices(index[op - 1], b.phase[op], m[0], m[1], n);
      carriers |= 1u << op;
      if (c.flat[op]) flat |= 1u << op;
    } else {
      OperatorRun(b.out[op], c.flat[op], b.phase[op], b.atten[op], m[0], m[1], n);
    }
  }
  const Ym2612Channel& ch = *c.ch;
  if (carriers != 0) {
    kSum[carriers * 8 + flat / 2](b, index, n);
    c.out = MixRun<(Alg >= 4)>(rc.out.Left + i0, rc.out.Right + i0, b.sum, ch.leftMask,
                               ch.rightMask, rc.volume, n);
  } else {
    c.out = 0;
  }
}

// Channels rendered a block of samples at a time: first every channel's
// operator phases and attenuations of the block (the envelope runs from one
// phase end to the next), then the first operators with their feedback,
// sample by sample but several channels side by side, then each channel's
// other modulators one after the other over the whole block, each from the
// outputs of its modulators, its carriers' sine table indices, and their
// outputs summed in one pass, then the sums into the mix buffers. The sums and
// wrap-arounds are those of the sample-by-sample renderer, and channels touch
// nothing of each other's but the sums.
inline void RenderBlockChannels(BlockChannel* chans, int count, const RenderContext& rc) {
  using Prepare = void (*)(BlockChannel&, int32_t, int);
  using Finish = void (*)(BlockChannel&, const RenderContext&, int32_t, int);
  static constexpr Prepare kPrepare[16] = {
      PrepareBlock<0, false>, PrepareBlock<1, false>, PrepareBlock<2, false>,
      PrepareBlock<3, false>, PrepareBlock<4, false>, PrepareBlock<5, false>,
      PrepareBlock<6, false>, PrepareBlock<7, false>, PrepareBlock<0, true>,
      PrepareBlock<1, true>,  PrepareBlock<2, true>,  PrepareBlock<3, true>,
      PrepareBlock<4, true>,  PrepareBlock<5, true>,  PrepareBlock<6, true>,
      PrepareBlock<7, true>};
  static constexpr Finish kFinish[8] = {FinishBlock<0>, FinishBlock<1>, FinishBlock<2>,
                                        FinishBlock<3>, FinishBlock<4>, FinishBlock<5>,
                                        FinishBlock<6>, FinishBlock<7>};
  for (int32_t i0 = 0; i0 < rc.count; i0 += kBlock) {
    const int n = std::min<int32_t>(kBlock, rc.count - i0);
    BlockChannel* chains[6];
    int m = 0;
    for (int k = 0; k < count; ++k) {
      BlockChannel& c = chans[k];
      kPrepare[c.alg + (c.lfo ? 8 : 0)](c, i0, n);
      if (c.live[0]) {
        chains[m++] = &c;
      } else {
        c.fb1 = n >= 2 ? 0 : c.fb0;
        c.fb0 = 0;
      }
    }
    // Where every channel's first operator sounds, the chains are the
    // channels' array itself.
    if (m == count)
      Feedback(m, [chans](int c) -> BlockChannel& { return chans[c]; }, n);
    else
      Feedback(m, [&chains](int c) -> BlockChannel& { return *chains[c]; }, n);
    for (int k = 0; k < count; ++k) kFinish[chans[k].alg](chans[k], rc, i0, n);
  }
}

// Opcode line 5 (0x5000-0x5FFF): ADDQ and SUBQ (size fields 0-2), Scc and
// DBcc (size field 3).
#include "cpu/m68k/ops_line49_common.h"
#include "cpu/m68k/wait_loops.h"

namespace m68k {

namespace {

// ADDQ/SUBQ #q,<ea>; q = bits 11-9, 0 standing for 8. To An: all 32 bits,
// no flags (ADDQ.W 4 cycles, SUBQ.W and the long forms 8).
template <class T, int S, bool kSub, int K>
void OpQuick(uint32_t op) {
  const uint32_t q = (((op >> 9) - 1u) & 7u) + 1u;
  if constexpr (K == kAn) {
    uint32_t& a = A<T>(op);
    a = kSub ? a - q : a + q;
    Charge<T>(S == 2 && !kSub ? 4 : 8);
  } else {
    Ea<T, S, K> ea;
    ea.Resolve(op);
    const uint32_t v = ea.Read();
    const uint32_t r = kSub ? AluSub<T, S>(v, q) : AluAdd<T, S>(v, q);
    ea.Write(r);
    ea.Commit();
    if constexpr (K == kDn) Charge<T>(S == 4 ? 8 : 4);
    else Charge<T>((S == 4 ? 12 : 8) + EaTime<S>(K));
  }
}

// Scc <ea>: 0xFF when condition CC holds, else 0; memory is written without
// a read first.
template <class T, int CC, int K>
void OpScc(uint32_t op) {
  const bool t = Condition<T>(CC);
  Ea<T, 1, K> ea;
  ea.Resolve(op);
  ea.Write(t ? 0xFFu : 0u);
  ea.Commit();
  if constexpr (K == kDn) Charge<T>(t ? 6 : 4);
  else Charge<T>(8 + EaTime<1>(K));
}

// DBcc Dn,d16: condition true: past the displacement (12; DBT 8). Else the
// low word of Dn counts down; it branches unless the count expired (10 / 14).
// The condition false, the general way: the displacement or the target
// outside the cached region.
template <class T>
__attribute__((noinline)) void DbccCountDown(uint32_t op) {
  auto& s = gCore<T>;
  uint32_t& d = D<T>(op);
  const uint32_t count = (d - 1u) & 0xFFFFu;
  d = (d & 0xFFFF0000u) | count;
  const uint32_t base = s.pc;
  const uint32_t disp = SignExtend<2>(Fetch16<T>());
  if (count != 0xFFFFu) {
    SetPc<T>(base + disp);
    Charge<T>(10);
    if constexpr (std::is_same_v<T, MainTraits>) {
      // A short way back: perhaps a delay loop.
      if (static_cast<int32_t>(disp) < 0 && static_cast<int32_t>(disp) >= -10)
        TrySkipDelayLoop<T>(base + disp, base - 2, d);
    }
  } else {
    Charge<T>(14);
  }
}

// The common case inline with no call on its way (the handler needs no stack
// frame): the displacement and the target inside the cached region.
template <class T, int CC>
void OpDbcc(uint32_t op) {
  auto& s = gCore<T>;
  if (Condition<T>(CC)) {
    (void)Fetch16<T>();
    Charge<T>(CC == 0 ? 8 : 12);
    return;
  }
  const uint32_t base = s.pc;
  if (M68K_UNLIKELY(!InFetchWindow<T>(base))) return DbccCountDown<T>(op);
  const uint32_t disp = SignExtend<2>(HostWordAt<T>(base));
  const uint32_t target = base + disp;
  uint32_t& d = D<T>(op);
  const uint32_t count = (d - 1u) & 0xFFFFu;
  if (count == 0xFFFFu) {
    d |= 0xFFFFu;
    s.pc = base + 2;
    Charge<T>(14);
    return;
  }
  if (M68K_UNLIKELY(!(target - s.ctx.FetchLow <= s.fetchSpan && s.ctx.FetchLow != 0xFFFFFFFFu)))
    return DbccCountDown<T>(op);
  d = (d & 0xFFFF0000u) | count;
  s.pc = target;
  Charge<T>(10);
  if constexpr (std::is_same_v<T, MainTraits>) {
    // A short way back: perhaps a delay loop.
    if (static_cast<int32_t>(disp) < 0 && static_cast<int32_t>(disp) >= -10)
      TrySkipDelayLoop<T>(target, base - 2, d);
  }
}

}  // namespace

template <class T>
void RegisterLine5(Decoder& d) {
  StaticFor<2>([&]<int Sub>() {
    StaticFor<3>([&]<int Z>() {
      constexpr int S = SizeOfField(Z);
      const uint16_t fam = d.Family(SizedName(Sub ? "SUBQ" : "ADDQ", S).c_str());
      StaticFor<kEaKinds>([&]<int K>() {
        if constexpr (IsAlterableKind(K) && !(K == kAn && S == 1)) {
          for (uint32_t q = 0; q < 8; ++q)
            d.Set(0x5000 | q << 9 | static_cast<uint32_t>(Sub) << 8 | static_cast<uint32_t>(Z) << 6 | EaField(K, 0),
                  &OpQuick<T, S, Sub != 0, K>, fam, EaRegCount(K));
        }
      });
    });
  });
  const uint16_t scc = d.Family("Scc"), dbcc = d.Family("DBcc");
  StaticFor<16>([&]<int CC>() {
    const uint32_t base = 0x50C0 | static_cast<uint32_t>(CC) << 8;
    d.Set(base | 0x08, &OpDbcc<T, CC>, dbcc, 8);
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (IsDataAlterableKind(K)) d.Set(base | EaField(K, 0), &OpScc<T, CC, K>, scc, EaRegCount(K));
    });
  });
  d.MarkLineComplete(5);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine5)

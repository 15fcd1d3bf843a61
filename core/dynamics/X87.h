#pragma once
// The floating-point primitives of the force law and the status flags that
// tell whether they failed.
//
// The force law is defined by one instruction sequence of the x87 unit:
//   ln b     = ln 2 · log2 b                       (fldln2, fyl2x)
//   b^e      = (2^(u − n) − 1 + 1) · 2^n,  u = (e · ln b) · log2 e,
//              n = u rounded to nearest, halves to even
//                                                  (fldl2e, frndint, f2xm1, fscale)
// glibc's logl/expl/powl take other paths (logl near 1, for one), so the
// instructions are issued directly. Every other processor gets a portable
// approximation of the same steps; its bits are not those of the x87 unit.
//
// Errors are read from the status flags after the fact instead of trapping:
// only invalid operation, division by zero and overflow count, underflow and
// loss of precision pass silently. The flags are per thread.

#include <cstdint>

#include "core/Errors.h"
#include "core/Extended.h"

// KORVALINE_PORTABLE_FP forces the portable version on x86-64 too, to check
// that it still builds.
#if defined(__x86_64__) && !defined(KORVALINE_PORTABLE_FP)
#define KORVALINE_X87_ASM 1
#else
#define KORVALINE_X87_ASM 0
#include <cfenv>
#include <cmath>
#endif

namespace korvaline::x87 {

// The status bits that count as errors.
enum : unsigned {
  FlagInvalid = 1u << 0,
  FlagDivideByZero = 1u << 1,
  FlagOverflow = 1u << 2,
  ErrorFlags = FlagInvalid | FlagDivideByZero | FlagOverflow,
};

#if KORVALINE_X87_ASM

// ---- flags ------------------------------------------------------------------
// Both are volatile asm with a memory clobber: the compiler keeps them in
// order with each other and with every memory access, so what is computed from
// loaded values and stored before ReadErrorFlags() is seen by it. Register-only
// values that must be covered are pinned with Settle() first.

inline void ClearFlags()
{
  asm volatile("fnclex" ::: "memory");
}

inline unsigned ReadErrorFlags()
{
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=am"(sw)::"memory");
  unsigned out = 0;
  if (sw & 0x01) out |= FlagInvalid;  // also set by a stack fault, which is a bug of ours
  if (sw & 0x04) out |= FlagDivideByZero;
  if (sw & 0x08) out |= FlagOverflow;
  return out;
}

// Forces `v` to be computed (and stored) before the next volatile asm.
inline void Settle(const Extended& v)
{
  asm volatile("" ::"m"(v) : "memory");
}
// Forces every later use of `v` to happen after the preceding volatile asm.
inline void Pin(Extended& v)
{
  asm volatile("" : "+m"(v)::"memory");
}

// The control word of the force law: all exceptions masked, 64-bit
// significand, round to nearest even. The x86-64 default, restated because a
// library may have changed it.
constexpr std::uint16_t ForceLawControlWord = 0x037F;

inline std::uint16_t ReadControlWord()
{
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
inline void LoadControlWord(std::uint16_t cw)
{
  asm volatile("fldcw %0" ::"m"(cw));
}

// ---- instructions -----------------------------------------------------------

inline Extended LoadLn2()
{
  Extended c;
  asm("fldln2" : "=t"(c));
  return c;
}

inline Extended LoadLog2e()
{
  Extended c;
  asm("fldl2e" : "=t"(c));
  return c;
}

// y · log2 x (fyl2x pops, so st(1) is clobbered).
inline Extended Yl2x(Extended x, Extended y)
{
  Extended r;
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

inline Extended RoundInt(Extended v)
{
  Extended r;
  asm("frndint" : "=t"(r) : "0"(v));
  return r;
}

// 2^v − 1 for |v| <= 1.
inline Extended Exp2m1(Extended v)
{
  Extended r;
  asm("f2xm1" : "=t"(r) : "0"(v));
  return r;
}

// v · 2^trunc(n).
inline Extended Scale(Extended v, Extended n)
{
  Extended r;
  asm("fscale" : "=t"(r) : "0"(v), "u"(n));
  return r;
}

inline Extended Sqrt(Extended v)
{
  Extended r;
  asm("fsqrt" : "=t"(r) : "0"(v));
  return r;
}

#else  // portable approximation

inline void ClearFlags()
{
  std::feclearexcept(FE_ALL_EXCEPT);
}
inline unsigned ReadErrorFlags()
{
  unsigned out = 0;
  if (std::fetestexcept(FE_INVALID)) out |= FlagInvalid;
  if (std::fetestexcept(FE_DIVBYZERO)) out |= FlagDivideByZero;
  if (std::fetestexcept(FE_OVERFLOW)) out |= FlagOverflow;
  return out;
}
inline void Settle(const Extended& v)
{
  asm volatile("" ::"m"(v) : "memory");
}
inline void Pin(Extended& v)
{
  asm volatile("" : "+m"(v)::"memory");
}
constexpr std::uint16_t ForceLawControlWord = 0;
inline std::uint16_t ReadControlWord()
{
  return 0;
}
inline void LoadControlWord(std::uint16_t) {}

inline Extended LoadLn2()
{
  return 0.693147180559945309417232121458176568L;
}
inline Extended LoadLog2e()
{
  return 1.44269504088896340735992468100189214L;
}
inline Extended Yl2x(Extended x, Extended y)
{
  return y * std::log2(x);
}
inline Extended RoundInt(Extended v)
{
  return std::nearbyint(v);
}
inline Extended Exp2m1(Extended v)
{
  return std::exp2(v) - 1;
}
inline Extended Scale(Extended v, Extended n)
{
  if (std::isnan(n)) return v + n;
  const Extended lim = 1 << 20;  // far beyond the exponent range: the result is 0 or infinite anyway
  const Extended k = n > lim ? lim : (n < -lim ? -lim : std::trunc(n));
  return std::scalbn(v, static_cast<int>(k));
}
inline Extended Sqrt(Extended v)
{
  return std::sqrt(v);
}

#endif

// ---- the force law's two transcendental steps ------------------------------

// ln b, as ln 2 · log2 b in one instruction.
inline Extended LnInline(Extended b)
{
  return Yl2x(b, LoadLn2());
}

// b^e from ln b: the second half of `Power`, so that one logarithm can serve
// every power of the same base.
inline Extended PowerFromLn(Extended e, Extended lnb)
{
  const Extended t = e * lnb;
  const Extended u = t * LoadLog2e();
  const Extended n = RoundInt(u);
  const Extended f = Exp2m1(u - n);
  return Scale(f + 1.0L, n);
}

// The error of a set of flags raised by one instruction (an instruction raises
// at most one of the three; invalid wins should that ever not hold).
inline FloatError ErrorOf(unsigned flags)
{
  if (flags & FlagInvalid) return FloatError(FloatError::Kind::Invalid);
  if (flags & FlagDivideByZero) return FloatError(FloatError::Kind::DivideByZero);
  return FloatError(FloatError::Kind::Overflow);
}

// Holds the force law's control word for its lifetime.
class ControlWordScope {
 public:
  ControlWordScope() : m_saved(ReadControlWord())
  {
    if (m_saved != ForceLawControlWord) LoadControlWord(ForceLawControlWord);
  }
  ~ControlWordScope()
  {
    if (m_saved != ForceLawControlWord) {
      // Flags raised under the masked word must not trap under an unmasked one.
      ClearFlags();
      LoadControlWord(m_saved);
    }
  }
  ControlWordScope(const ControlWordScope&) = delete;
  ControlWordScope& operator=(const ControlWordScope&) = delete;

 private:
  std::uint16_t m_saved;
};

}  // namespace korvaline::x87

#pragma once
// The transcendental steps of the fast kernel, and exact substitutes for two
// of the instructions of `Power`.
//
// `Power` (X87.h) ends in frndint and fscale. Both have exact equivalents made
// of ordinary arithmetic where their operands allow; outside those operands
// the instruction itself is kept. Each substitute gives the instruction's
// bits and raises the status flags the instruction raises (invalid,
// denormal, division by zero, overflow, underflow, precision) — the proofs
// are below, and fast_power_test checks both sides of every bound against the
// instruction.
//
// Which of them pays depends on the processor. On one where frndint is a
// simple instruction and fscale and 80-bit loads are microcoded, the kernel
// keeps frndint and replaces fscale (the kernel's powers below): 2^n comes from a double where
// n fits one (the same 80-bit value, by a cheap load) and is built from its
// fields elsewhere in the normal range.
//
// The probe sees the operands of every fyl2x and f2xm1 the kernel executes:
// the floor benchmark records them; the kernel itself uses NoProbe, which
// costs nothing.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/Extended.h"
#include "core/dynamics/X87.h"

namespace korvaline::fast {

struct NoProbe {
  static void Log(Extended, Extended) {}
  static void Exp2m1(Extended) {}
};

// ---- fscale -----------------------------------------------------------------
//
// For an integer n with −16382 <= n <= 16383, 2^n is a normal 80-bit number:
// biased exponent n + 16383 in [1, 32766], significand 2^63 (the explicit
// integer bit alone). TwoToThe builds it from those fields.
//
// v · 2^n is fscale(v, n) for such n and a finite v (the tests hold the
// product form, ScaleByProduct, to fscale at every bound).
//
// Value: fscale delivers v · 2^trunc(n) = v · 2^n (n is an integer) rounded
// once to the destination format in the current rounding mode, denormalized
// when it is tiny (underflow masked) and ±∞ when it overflows (overflow
// masked). The product v · 2^n of two finite numbers is formed exactly and
// rounded once by the same rules, so both give the same bits — into the
// denormal range, on the smallest normal and at overflow alike; a zero v keeps
// its sign in both (2^n > 0).
//
// Flags: the exact result is the same, so overflow, underflow and precision
// follow from the same rounding; a denormal v raises denormal in both and 2^n
// is never denormal; neither can raise invalid (no NaN, no ∞ · 0) or
// division by zero.
//
// Outside that range of n (2^n would be denormal, which adds a denormal
// flag of its own, or beyond the format), or for a NaN or infinite v, fscale
// itself is needed.

// 2^k, −16382 <= k <= 16383.
inline Extended TwoToThe(int k)
{
  unsigned char bytes[sizeof(Extended)] = {};
  const std::uint64_t significand = std::uint64_t{1} << 63;
  const std::uint16_t signExponent = static_cast<std::uint16_t>(k + 16383);
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  Extended v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// 2^k as a double, −1022 <= k <= 1023: converting it to Extended is exact and
// gives the same 80-bit value as TwoToThe(k), by a plain 8-byte load.
inline Extended TwoToTheFromDouble(int k)
{
  return static_cast<Extended>(std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52));
}

// The integer n (|n| < 2^31) as an int, by fist (no flag for an integer).
inline int IntegerOf(Extended n)
{
#if KORVALINE_X87_ASM
  std::int32_t k;
  asm("fistl %0" : "=m"(k) : "t"(n));
  return k;
#else
  return static_cast<int>(n);
#endif
}

// ---- the kernel's loads -------------------------------------------------------
//
// The compiler treats the x87 registers as a stack of eight and stores what
// does not fit as an 80-bit value, whose load and store are microcoded on
// some processors (and do not overlap with fyl2x or f2xm1 there). The kernel
// therefore keeps its constants as exact pairs of doubles and reloads a
// value it needs again from such a pair; the loads below are volatile so that
// the compiler neither hoists them out of the pair nor merges two of them
// into one long-lived register.

// ln 2 and log2 e, loaded where they are used.
inline Extended LoadLn2()
{
#if KORVALINE_X87_ASM
  Extended c;
  asm volatile("fldln2" : "=t"(c));
  return c;
#else
  return x87::LoadLn2();
#endif
}
inline Extended LoadLog2e()
{
#if KORVALINE_X87_ASM
  Extended c;
  asm volatile("fldl2e" : "=t"(c));
  return c;
#else
  return x87::LoadLog2e();
#endif
}

// hi + lo, for doubles whose sum is exactly the Extended wanted (both
// conversions are exact and so is the sum).
inline Extended LoadSum(const double& hi, const double& lo)
{
#if KORVALINE_X87_ASM
  Extended v;
  asm volatile("fldl %1\n\tfaddl %2" : "=t"(v) : "m"(hi), "m"(lo));
  return v;
#else
  return static_cast<Extended>(hi) + static_cast<Extended>(lo);
#endif
}

// An Extended held as two doubles: hi = v rounded to double, lo = v − hi.
// For v in [2^−900, 2^900] (either sign) or v = +0: v − hi is exact (it is a
// multiple of v's last place and at most half of hi's, so it has at most 11
// significant bits) and a normal double (or 0), hi is finite, and
// LoadSum(hi, lo) gives v back. Rounding raises precision only.
inline void Hold(Extended v, double& hi, double& lo)
{
#if KORVALINE_X87_ASM
  asm volatile("fstl %0\n\tfsubl %0\n\tfstpl %1" : "=m"(hi), "=m"(lo) : "t"(v) : "st");
#else
  hi = static_cast<double>(v);
  lo = static_cast<double>(v - static_cast<Extended>(hi));
#endif
}

// A constant exact as a float, loaded as one (an 80-bit constant's load is
// microcoded on some processors).
inline Extended FloatConstant(const float& c)
{
#if KORVALINE_X87_ASM
  Extended v;
  asm("flds %1" : "=t"(v) : "m"(c));
  return v;
#else
  return c;
#endif
}

// v is computed here, in the order of the volatile loads around it: the
// compiler may not sink its computation to a later use (where the loaded
// operands would have to wait, stored as 80-bit values).
inline void Now(Extended& v)
{
#if KORVALINE_X87_ASM
  asm volatile("" : "+t"(v));
#else
  asm volatile("" : "+m"(v));
#endif
}

struct Held {
  double hi, lo;
  Held() = default;
  explicit Held(Extended v) { Hold(v, hi, lo); }
  Extended Get() const { return LoadSum(hi, lo); }
};

// ---- the kernel's transcendental steps --------------------------------------

// ln b, as ln 2 · log2 b in one fyl2x.
template <class Probe = NoProbe>
inline Extended Ln(Extended b)
{
  const Extended ln2 = LoadLn2();
  Probe::Log(b, ln2);
  return x87::Yl2x(b, ln2);
}

// ln b and ln c, both operands formed before the first fyl2x (so that the
// second finds its operand ready); the bits and the flags of Ln(b), Ln(c).
// ln c is left on top, where the second fyl2x leaves it: an exchange fewer
// before the caller's next use.
struct TwoLogs {
  Extended first, second;
};

template <class Probe = NoProbe>
inline TwoLogs Lns(Extended b, Extended c)
{
#if KORVALINE_X87_ASM
  if constexpr (std::is_same_v<Probe, NoProbe>) {
    Extended lnb, lnc;
    asm("fldln2\n\t"
        "fxch\n\t"
        "fyl2x\n\t"  // ln b, c
        "fxch\n\t"
        "fldln2\n\t"
        "fxch\n\t"
        "fyl2x"  // ln c, ln b
        : "=t"(lnc), "=u"(lnb)
        : "0"(b), "1"(c)
        : "st(2)");
    return {lnb, lnc};
  }
#endif
  const Extended lnb = Ln<Probe>(b);
  return {lnb, Ln<Probe>(c)};
}

// b^e from ln b, with the bits and the counted flags of x87::PowerFromLn.
//
// For |u| <= 1022, n = frndint(u) lies in [−1022, 1022], u − n in
// [−0.5, 0.5] and g = (2^(u−n) − 1) + 1 in [0.70, 1.42]: g · 2^n lies in
// [2^−1023, 2^1023], far inside the normal range, so fscale and the product
// (the fscale argument above) are both exact and raise nothing; 2^n is
// loaded from a double. Elsewhere (and for NaN) the instruction is used.
template <class Probe = NoProbe>
inline Extended PowerFromLn(Extended e, Extended lnb)
{
  const Extended t = e * lnb;
  const Extended u = t * LoadLog2e();
  const Extended n = x87::RoundInt(u);
  const Extended d = u - n;
  Probe::Exp2m1(d);
  const Extended g = x87::Exp2m1(d) + 1.0L;
  if (__builtin_islessequal(std::fabs(u), 1022.0L)) return g * TwoToTheFromDouble(IntegerOf(n));  // quiet
  return x87::Scale(g, n);
}

// ---- the kernel's usual powers ------------------------------------------------
//
// PowerFromLn as one block of instructions, for the kernel's usual pairs:
//   t = e · ln b, u = t · log2 e, n = frndint(u), k = n as an int (fist),
//   g = f2xm1(u − n) + 1, and the result g · 2^k by the product that equals
//   fscale: 2^k loaded from a double when −1022 <= k <= 1022 (the same
//   80-bit value, by a plain 8-byte load), built from its fields (TwoToThe)
//   for the rest of −16382 <= k <= 16383, and fscale(g, n) beyond.
// Every operation is PowerFromLn's, in its order (the products commute bit
// for bit), and the substitute gives fscale's bits and flags, so the result
// and the flags are the same. fist of an n with |n| >= 2^31 would raise
// invalid, so the caller must have |u| < 2^31 (FastForces.cpp proves it for
// every power of a usual pair); a flag raised anyway would only send the step
// to the literal law.
//
// frndint stays: on processors where it is a simple instruction its exact
// substitute (u + 1.5 · 2^63) − 1.5 · 2^63 (RoundBySum, proven and held to
// frndint in tests/dynamics/fast_power_test.cpp) costs two additions of
// latency on the way to f2xm1 and measured slower in the kernel.
//
// With a probe the same steps run through PowerFromLn, which shows the probe
// the operand of f2xm1 (the operands do not depend on which form computes
// them).

inline constexpr float One = 1.0f;

#if KORVALINE_X87_ASM
// From g, n on top of the stack (k = n in memory) to the result in their
// place.
#define KORVALINE_POWER_SCALE                                           \
  "movl %[k], %[tmp]\n\t"                                               \
  "addl $1022, %[tmp]\n\t"                                              \
  "cmpl $2044, %[tmp]\n\t"                                              \
  "ja 1f\n\t"                                                           \
  "fstp %%st(1)\n\t" /* −1022 <= k <= 1022: g · 2^k, 2^k a double */ \
  "addl $1, %[tmp]\n\t"                                                 \
  "shlq $52, %q[tmp]\n\t"                                               \
  "movq %q[tmp], %[p]\n\t"                                              \
  "fmull %[p]\n\t"                                                      \
  "jmp 2f\n"                                                            \
  "1:\n\t"                                                              \
  "movl %[k], %[tmp]\n\t"                                               \
  "addl $16382, %[tmp]\n\t"                                             \
  "cmpl $32765, %[tmp]\n\t"                                             \
  "ja 3f\n\t"                                                           \
  "fstp %%st(1)\n\t" /* −16382 <= k <= 16383: 2^k built, TwoToThe */  \
  "addl $1, %[tmp]\n\t"                                                 \
  "movw %w[tmp], 8+%[w]\n\t" /* biased exponent k + 16383 */            \
  "movabsq $0x8000000000000000, %q[tmp]\n\t"                            \
  "movq %q[tmp], %[w]\n\t" /* significand 2^63 */                       \
  "fldt %[w]\n\t"                                                       \
  "fmulp\n\t"                                                           \
  "jmp 2f\n"                                                            \
  "3:\n\t"                                                              \
  "fscale\n\t" /* beyond: fscale itself */                              \
  "fstp %%st(1)\n"                                                      \
  "2:"
#endif

// 2^k as a double into the memory operand p, for the int k (memory operand)
// with −1022 <= k <= 1023: the biased exponent k + 1023 shifted into place,
// as TwoToTheFromDouble builds it.
#define KORVALINE_DOUBLE_TWO_TO(k, p) \
  "movl %[" #k                        \
  "], %[tmp]\n\t"                     \
  "addl $1023, %[tmp]\n\t"            \
  "shlq $52, %q[tmp]\n\t"             \
  "movq %q[tmp], %[" #p "]\n\t"

// Two powers of one base, PowerFromLn(e1, ln b) and PowerFromLn(e2, ln b),
// for |u| <= 1022 in both (so −1022 <= k <= 1022: 2^k always from a double,
// no branch), with ln b used up. The two are interleaved: both operands of
// f2xm1 are formed before the first f2xm1, so the second finds its operand
// ready. Each power runs PowerFromLn's operations on its own values, with
// the product that equals fscale, so the bits and the flags are
// those of the two in turn.
struct TwoPowers {
  Extended first, second;
};

template <class Probe = NoProbe>
inline TwoPowers PowersOfLnNear(const float& e1, const float& e2, Extended lnb)
{
#if KORVALINE_X87_ASM
  if constexpr (std::is_same_v<Probe, NoProbe>) {
    Extended r1, r2;
    std::int32_t k1, k2;
    std::uint64_t twoToK1, twoToK2;
    std::uint32_t tmp;
    asm("fld %%st(0)\n\t"
        "fmuls %[e1]\n\t"  // t1 = e1 · ln b
        "fldl2e\n\t"
        "fmulp\n\t"  // u1, ln b
        "fxch\n\t"
        "fmuls %[e2]\n\t"  // t2 = e2 · ln b
        "fldl2e\n\t"
        "fmulp\n\t"  // u2, u1
        "fld %%st(0)\n\t"
        "frndint\n\t"
        "fistl %[k2]\n\t"
        "fsubrp\n\t"  // u2 − n2, u1
        "fxch\n\t"
        "fld %%st(0)\n\t"
        "frndint\n\t"
        "fistl %[k1]\n\t"
        "fsubrp\n\t"  // u1 − n1, u2 − n2
        KORVALINE_DOUBLE_TWO_TO(k1, p1)
        KORVALINE_DOUBLE_TWO_TO(k2, p2)
        "f2xm1\n\t"
        "fadds %[one]\n\t"
        "fmull %[p1]\n\t"  // b^e1, u2 − n2
        "fxch\n\t"
        "f2xm1\n\t"
        "fadds %[one]\n\t"
        "fmull %[p2]\n\t"  // b^e2, b^e1
        "fxch"
        : "=t"(r1),
          "=u"(r2), [k1] "=m"(k1), [k2] "=m"(k2), [p1] "=m"(twoToK1), [p2] "=m"(twoToK2), [tmp] "=&r"(tmp)
        : "0"(lnb), [e1] "m"(e1), [e2] "m"(e2), [one] "m"(One)
        : "st(2)");
    return {r1, r2};
  }
#endif
  const Extended r1 = PowerFromLn<Probe>(e1, lnb);
  return {r1, PowerFromLn<Probe>(e2, lnb)};
}

// Three powers, PowerFromLn(e1, ln b), PowerFromLn(e2, ln b) and
// PowerFromLn(e3, ln c), for |u| <= 1022 in each, with ln b and ln c used
// up; interleaved as PowersOfLnNear is. The first is held as two doubles
// (Hold), so the caller must know it lies within [2^−900, 2^900]; the others
// are returned. log2 e is loaded once and each u − n is formed in the place
// of its u, which spares the block most of its stack exchanges. The first is held behind the last f2xm1: held
// between two of them, the read-back of its double part held up the second.
template <class Probe = NoProbe>
inline TwoPowers PowersOfLnNear(const float& e1, const float& e2, Extended lnb, const float& e3, Extended lnc,
                                Held& first)
{
#if KORVALINE_X87_ASM
  if constexpr (std::is_same_v<Probe, NoProbe>) {
    Extended r2, r3;
    std::int32_t k1, k2, k3;
    std::uint64_t twoToK1, twoToK2, twoToK3;
    std::uint32_t tmp;
    asm("fldl2e\n\t"              // L = log2 e, ln b, ln c
        "fld %%st(1)\n\t"         // ln b, L, ln b, ln c
        "fmuls %[e1]\n\t"         // t1, L, ln b, ln c
        "fmul %%st(1), %%st\n\t"  // u1, L, ln b, ln c
        "fxch %%st(2)\n\t"        // ln b, L, u1, ln c
        "fmuls %[e2]\n\t"
        "fmul %%st(1), %%st\n\t"  // u2, L, u1, ln c
        "fxch %%st(3)\n\t"        // ln c, L, u1, u2
        "fmuls %[e3]\n\t"
        "fmulp %%st, %%st(1)\n\t"  // u3, u1, u2
        "fld %%st(1)\n\t"
        "frndint\n\t"
        "fistl %[k1]\n\t"
        "fsubrp %%st, %%st(2)\n\t"  // u3, d1, u2 (each d = u − n in its place)
        "fld %%st(2)\n\t"
        "frndint\n\t"
        "fistl %[k2]\n\t"
        "fsubrp %%st, %%st(3)\n\t"  // u3, d1, d2
        "fld %%st(0)\n\t"
        "frndint\n\t"
        "fistl %[k3]\n\t"
        "fsubrp %%st, %%st(1)\n\t"  // d3, d1, d2
        KORVALINE_DOUBLE_TWO_TO(k1, p1)
        KORVALINE_DOUBLE_TWO_TO(k2, p2)
        KORVALINE_DOUBLE_TWO_TO(k3, p3)
        "fxch\n\t"  // d1, d3, d2
        "f2xm1\n\t"
        "fadds %[one]\n\t"
        "fmull %[p1]\n\t"  // b^e1, d3, d2
        "fxch %%st(2)\n\t"
        "f2xm1\n\t"
        "fadds %[one]\n\t"
        "fmull %[p2]\n\t"  // b^e2, d3, b^e1
        "fxch\n\t"
        "f2xm1\n\t"
        "fadds %[one]\n\t"
        "fmull %[p3]\n\t"  // c^e3, b^e2, b^e1
        "fxch %%st(2)\n\t"
        "fstl %[hi]\n\t"  // the first held behind the last f2xm1
        "fsubl %[hi]\n\t"
        "fstpl %[lo]"  // b^e2, c^e3
        : "=t"(r2), "=u"(r3), [k1] "=m"(k1), [k2] "=m"(k2), [k3] "=m"(k3), [p1] "=m"(twoToK1),
          [p2] "=m"(twoToK2), [p3] "=m"(twoToK3), [tmp] "=&r"(tmp), [hi] "=m"(first.hi), [lo] "=m"(first.lo)
        : "0"(lnb), "1"(lnc), [e1] "m"(e1), [e2] "m"(e2), [e3] "m"(e3), [one] "m"(One)
        : "st(2)", "st(3)");
    return {r2, r3};
  }
#endif
  Hold(PowerFromLn<Probe>(e1, lnb), first.hi, first.lo);
  const Extended r2 = PowerFromLn<Probe>(e2, lnb);
  return {r2, PowerFromLn<Probe>(e3, lnc)};
}

// PowerFromLn in two halves, so that the first can run well before the second
// and the second finds f2xm1's operand ready: Prepare takes e and ln b to
// d = u − n and k = n; PowerOfPrepared finishes from there. d is held as two
// doubles: it is +0 or at least 2^−193 in size for the kernel's usual powers
// (u is a nonzero multiple of its last place, |u| >= 2^−126, or u − n is
// x − x = +0), so the pair gives it back exactly.
struct Prepared {
  double dHi = 0, dLo = 0;
  std::int32_t k = 0;  // n, exactly: fscale by k is fscale by n (a zero's sign does not matter to it)
};

template <class Probe = NoProbe>
inline void Prepare(Extended e, Extended lnb, Prepared& out)
{
#if KORVALINE_X87_ASM
  if constexpr (std::is_same_v<Probe, NoProbe>) {
    asm("fmulp\n\t"  // t = e · ln b
        "fldl2e\n\t"
        "fmulp\n\t"  // u = t · log2 e
        "fld %%st(0)\n\t"
        "frndint\n\t"     // n, u
        "fistl %[k]\n\t"  // k = n, exact: |n| < 2^31
        "fsubrp\n\t"      // u − n
        "fstl %[hi]\n\t"
        "fsubl %[hi]\n\t"
        "fstpl %[lo]"
        : [k] "=m"(out.k), [hi] "=m"(out.dHi), [lo] "=m"(out.dLo)
        : "t"(e), "u"(lnb)
        : "st", "st(1)");
    return;
  }
#endif
  // The steps of PowerFromLn up to f2xm1's operand.
  const Extended t = e * lnb;
  const Extended u = t * LoadLog2e();
  const Extended n = x87::RoundInt(u);
  Hold(u - n, out.dHi, out.dLo);
  out.k = IntegerOf(n);
}

template <class Probe = NoProbe>
inline Extended PowerOfPrepared(const Prepared& p)
{
#if KORVALINE_X87_ASM
  if constexpr (std::is_same_v<Probe, NoProbe>) {
    Extended result, wide;
    std::uint64_t twoToK;
    std::uint32_t tmp;
    asm("fildl %[k]\n\t"  // n
        "fldl %[hi]\n\t"
        "faddl %[lo]\n\t"  // u − n, n
        "f2xm1\n\t"
        "fadds %[one]\n\t"  // g, n
        KORVALINE_POWER_SCALE
        : "=t"(result), [p] "=m"(twoToK), [tmp] "=&r"(tmp), [w] "=m"(wide)
        : [k] "m"(p.k), [hi] "m"(p.dHi), [lo] "m"(p.dLo), [one] "m"(One)
        : "st(1)", "cc");
    return result;
  }
#endif
  const Extended d = LoadSum(p.dHi, p.dLo);
  Probe::Exp2m1(d);
  return x87::Scale(x87::Exp2m1(d) + 1.0L, static_cast<Extended>(p.k));
}

#if KORVALINE_X87_ASM
#undef KORVALINE_POWER_SCALE
#endif
#undef KORVALINE_DOUBLE_TWO_TO

}  // namespace korvaline::fast

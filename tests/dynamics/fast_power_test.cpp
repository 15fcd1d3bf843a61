// The exact substitutes inside the fast kernel's powers, against the plain
// instructions: the same bits and the same status flags (invalid, denormal,
// division by zero, overflow, underflow, precision), on both sides of every
// bound.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/dynamics/FastPower.h"
#include "core/dynamics/X87.h"
#include "support/TestSupport.h"

// Exact substitutes by plain arithmetic, held here to the instructions bit for
// bit and flag for flag: RoundBySum for frndint (which the kernel keeps, as
// it measured faster) and ScaleByProduct, the product by which the kernel's
// powers replace fscale (FastPower.h argues it).
namespace korvaline::fast {

// ---- frndint ----------------------------------------------------------------
//
// RoundBySum(u) = (u + c) − c with c = 1.5 · 2^63, for |u| < 2^62.
//
// Value: c − 2^62 = 2^63 and c + 2^62 = 2^64, so the exact sum u + c lies in
// (2^63, 2^64), where the representable numbers are the integers (unit in the
// last place 1); 2^64 itself is representable too. Rounding to nearest gives
// c + k with k the integer nearest to u, and on a tie the even one of c + k
// and its neighbour, which is c + k with k even because c is even: exactly
// frndint's rounding in the force law's control word (nearest, ties to even,
// 64-bit significand). |k| <= 2^62, so c + k and c are integers in
// [2^63, 2^64] whose difference k is representable: the subtraction is exact.
//
// Sign of zero: frndint keeps the sign of its operand, so u in [−0.5, −0]
// gives −0, while (c + 0) − c is +0. A zero result is therefore replaced by
// u · 0, which is −0 exactly for u < 0 or u = −0 and +0 otherwise.
//
// Flags: u + c is inexact exactly when u is not an integer (an integer below
// 2^64 is representable), which is when frndint raises precision; a denormal
// u raises denormal in both; nothing can overflow or underflow. The
// subtraction is exact and u · 0 (u finite) is exact: they raise nothing new.
// The comparison with 0 is an unordered one and sees no NaN here.
//
// Outside |u| < 2^62 (or NaN) frndint itself is used.
inline Extended RoundBySum(Extended u)
{
  constexpr Extended c = 0x1.8p63L;
  if (!__builtin_isless(std::fabs(u), 0x1p62L)) return x87::RoundInt(u);  // quiet: no flag for NaN
  Extended n = (u + c) - c;
  if (n == 0) n = u * 0.0L;
  return n;
}

// v · 2^n by a product, as FastPower.h argues it equals fscale.
inline Extended ScaleByProduct(Extended v, Extended n)
{
  // Quiet comparisons: a NaN n raises nothing here and goes to fscale.
  if (__builtin_isgreaterequal(n, -16382.0L) && __builtin_islessequal(n, 16383.0L) && std::isfinite(v))
    return v * TwoToThe(IntegerOf(n));
  return x87::Scale(v, n);
}

}  // namespace korvaline::fast

namespace korvaline {
namespace {

#if KORVALINE_X87_ASM

using test::FromParts;
using test::SameBits;

// The six exception bits of the status word.
unsigned ExceptionFlags()
{
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=am"(sw)::"memory");
  return sw & 0x3Fu;
}

struct Outcome {
  Extended value;
  unsigned flags;
};

// fn(a, b) alone between clearing and reading the flags; the operands pass
// through volatile objects so that nothing is computed outside the window.
template <class Fn>
Outcome Observe(Fn fn, Extended a, Extended b = 0)
{
  x87::ControlWordScope controlWord;
  volatile Extended va = a, vb = b;
  x87::ClearFlags();
  volatile Extended r = fn(static_cast<Extended>(va), static_cast<Extended>(vb));
  const unsigned flags = ExceptionFlags();
  return {r, flags};
}

std::string Hex(Extended v)
{
  char text[64];
  std::snprintf(text, sizeof text, "%La", v);
  return text;
}

// Expects the two outcomes to agree in bits and in flags.
void ExpectSame(const Outcome& substitute, const Outcome& instruction, const std::string& what)
{
  EXPECT_TRUE(SameBits(substitute.value, instruction.value))
      << what << ": " << Hex(substitute.value) << " instead of " << Hex(instruction.value);
  EXPECT_EQ(substitute.flags, instruction.flags) << what;
}

const Extended Inf = std::numeric_limits<Extended>::infinity();
const Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
const Extended Denormal = std::numeric_limits<Extended>::denorm_min();
const Extended SmallestNormal = std::numeric_limits<Extended>::min();

// ---- frndint ----------------------------------------------------------------

Outcome RoundBySumOf(Extended u)
{
  return Observe([](Extended x, Extended) { return fast::RoundBySum(x); }, u);
}
Outcome FrndintOf(Extended u)
{
  return Observe([](Extended x, Extended) { return x87::RoundInt(x); }, u);
}

TEST(RoundBySum, IsFrndintAtEveryBound)
{
  const Extended p62 = 0x1p62L;
  const Extended below = std::nextafter(p62, Extended{0});  // 2^62 − 0.25
  const Extended cases[] = {
      0, -0.0L, 0.3L, -0.3L, 0.5L, -0.5L, std::nextafter(0.5L, Extended{1}),
      std::nextafter(-0.5L, Extended{-1}), std::nextafter(0.5L, Extended{0}), 1.5L, -1.5L, 2.5L, -2.5L, 3.5L,
      7, -7, 1e10L + 0.5L,
      // |u| near 2^62: the last values the sum handles and the first it leaves to frndint.
      below, -below, below - 0.25L, p62 - 0.5L, -(p62 - 0.5L), p62 - 0.75L, p62, -p62, p62 + 1, 0x1p63L,
      -0x1p63L, 0x1p64L + 2048, 1e30L,
      // Zeros of either sign from tiny operands, denormal operands.
      Denormal, -Denormal, SmallestNormal, -SmallestNormal, FromParts(0x7FFFFFFFFFFFFFFFull, 0),
      // Beyond the numbers.
      NaN, -NaN, Inf, -Inf};
  for (const Extended u : cases) ExpectSame(RoundBySumOf(u), FrndintOf(u), "u = " + Hex(u));
}

TEST(RoundBySum, IsFrndintOnRandomOperands)
{
  std::mt19937_64 rng(62);
  for (int k = 0; k < 20000; ++k) {
    // Every binade from 2^−70 to 2^66, either sign, random significand.
    const int exponent = static_cast<int>(rng() % 137) - 70;
    const Extended m = 1 + static_cast<Extended>(rng() >> 11) * 0x1p-53L;
    Extended u = std::ldexp(m, exponent);
    if (rng() & 1) u = -u;
    ExpectSame(RoundBySumOf(u), FrndintOf(u), "u = " + Hex(u));
  }
}

// ---- fscale -----------------------------------------------------------------

Outcome ScaleByProductOf(Extended v, Extended n)
{
  return Observe([](Extended x, Extended m) { return fast::ScaleByProduct(x, m); }, v, n);
}
Outcome FscaleOf(Extended v, Extended n)
{
  return Observe([](Extended x, Extended m) { return x87::Scale(x, m); }, v, n);
}

TEST(ScaleByProduct, TwoToTheIsThePowerOfTwo)
{
  for (const int k : {-16382, -16381, -1022, -1, 0, 1, 1023, 16382, 16383})
    EXPECT_TRUE(SameBits(fast::TwoToThe(k), std::ldexp(Extended{1}, k))) << k;
  for (int k = -1022; k <= 1023; ++k)
    ASSERT_TRUE(SameBits(fast::TwoToTheFromDouble(k), fast::TwoToThe(k))) << k;
}

TEST(ScaleByProduct, IsFscaleAtEveryBound)
{
  const Extended justBelowOne = std::nextafter(Extended{1}, Extended{0});  // 1 − 2^−64
  const Extended largest = std::numeric_limits<Extended>::max();
  const Extended values[] = {1,
                             -1,
                             1.5L,
                             0.75L,
                             justBelowOne,
                             std::nextafter(Extended{2}, Extended{0}),
                             1.4142135623730950488L,
                             0.70710678118654752440L,
                             -1.25L,
                             0,
                             -0.0L,
                             Denormal,
                             -Denormal,
                             FromParts(0x7FFFFFFFFFFFFFFFull, 0),  // the largest denormal
                             SmallestNormal,
                             largest,
                             NaN,
                             Inf,
                             -Inf};
  const Extended exponents[] = {0,      1,      -1,     100,    -100,   -16382, -16383, 16383,
                                16384,  -16381, -16400, -16444, -16445, -16446, -16447, 16382,
                                -20000, 20000,  -32768, 32767,  1e6L,   -1e6L,  NaN};
  for (const Extended v : values)
    for (const Extended n : exponents)
      ExpectSame(ScaleByProductOf(v, n), FscaleOf(v, n), Hex(v) + " · 2^" + Hex(n));
}

// Results that land on the smallest normal, in the denormal range (exact and
// rounded, ties included) and at overflow.
TEST(ScaleByProduct, IsFscaleWhereTheResultCrossesARangeBoundary)
{
  struct Case {
    const char* what;
    Extended v, n;
  };
  const Extended justBelowOne = std::nextafter(Extended{1}, Extended{0});
  const Case cases[] = {
      {"exactly the smallest normal", 1, -16382},
      {"just below the smallest normal, rounds up to it", justBelowOne, -16382},
      {"half the smallest normal", 0.5L, -16382},
      {"denormal, exact", 1.5L, -16390},
      {"denormal, rounded", 1 + 0x1p-63L, -16390},
      {"denormal, a tie to even", 1 + 0x1p-9L, -16437},
      {"denormal, a tie rounded up to even", 1 + 0x1p-9L + 0x1p-8L, -16437},
      {"the smallest denormal", 1, -16445},
      {"half the smallest denormal, a tie to zero", 1, -16446},
      {"a little more than half the smallest denormal", 1.5L, -16446},
      {"rounds to zero", 1, -16447},
      {"largest finite", std::nextafter(Extended{2}, Extended{0}), 16383},
      {"overflow", 2, 16383},
      {"overflow, negative", -1.5L, 16383},
      {"just no overflow", 1, 16383},
  };
  for (const Case& c : cases) ExpectSame(ScaleByProductOf(c.v, c.n), FscaleOf(c.v, c.n), c.what);
  // The same across the denormal range, step by step.
  for (int n = -16382; n >= -16448; --n)
    for (const Extended v : {Extended{1}, justBelowOne, 1.5L, 1 + 0x1p-63L, 1.75L})
      ExpectSame(ScaleByProductOf(v, n), FscaleOf(v, n), Hex(v) + " · 2^" + std::to_string(n));
}

TEST(ScaleByProduct, IsFscaleOnRandomOperands)
{
  std::mt19937_64 rng(16383);
  for (int k = 0; k < 20000; ++k) {
    Extended v = 1 + static_cast<Extended>(rng() >> 1) * 0x1p-63L;  // [1, 2), every significand bit
    if (rng() & 1) v = -v;
    const Extended n = static_cast<Extended>(static_cast<int>(rng() % 33600) - 16800);
    ExpectSame(ScaleByProductOf(v, n), FscaleOf(v, n), Hex(v) + " · 2^" + Hex(n));
  }
}

// ---- the kernel's powers ------------------------------------------------------

Outcome LiteralPowerOf(Extended e, Extended lnb)
{
  return Observe([](Extended x, Extended y) { return x87::PowerFromLn(x, y); }, e, lnb);
}

// lnb giving u = e · lnb · log2 e near `u`.
Extended LnFor(Extended e, Extended u)
{
  return u / (e * 1.44269504088896340736L);
}

TEST(KernelPower, MatchesPowerAcrossTheDoubleRangeOfTwoToTheN)
{
  const float exponents[] = {-2, -1, 18, 20, 75.5f, -0.001f};
  // u on both sides of ±1022 (where 2^n stops being a double), of ±1022.5
  // (where n does), and far out: results near 1, tiny, denormal, zero and
  // infinite.
  const Extended us[] = {0,         0.25L,    -0.25L,  0.5L,     -0.5L,    1021.4L,   1021.6L,
                         1022,      -1022,    1022.4L, 1022.5L,  -1022.5L, 1022.6L,   -1022.6L,
                         1023.5L,   -1023.5L, 5000.3L, -5000.3L, 16382.7L, -16382.7L, -16430.2L,
                         -16460.2L, 16384.6L, -1e6L,   1e6L,     -2e9L,    2e9L};
  for (const float e : exponents)
    for (const Extended u : us) {
      const Extended lnb = LnFor(e, u);
      const Outcome literal = LiteralPowerOf(e, lnb);
      ExpectSame(Observe([](Extended x, Extended y) { return fast::PowerFromLn(x, y); }, e, lnb), literal,
                 "PowerFromLn " + Hex(e) + ", u near " + Hex(u));
    }
}

TEST(KernelPower, MatchesPowerOnRandomOperands)
{
  std::mt19937_64 rng(1022);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int k = 0; k < 20000; ++k) {
    // Exponents as the kernel meets them: small integers and computed values
    // of any size; u within ±2^31 (the kernel's domain) on a log scale.
    const Extended e = (k % 2) ? static_cast<Extended>(static_cast<int>(rng() % 41) - 20)
                               : static_cast<Extended>(uniform(rng)) * std::ldexp(Extended{1}, rng() % 40);
    if (e == 0) continue;
    const Extended u = static_cast<Extended>(uniform(rng)) * std::ldexp(Extended{1}, rng() % 31) *
                       (1 + static_cast<Extended>(rng() >> 11) * 0x1p-64L);
    const Extended lnb = LnFor(e, u);
    const Outcome literal = LiteralPowerOf(e, lnb);
    ExpectSame(Observe([](Extended x, Extended y) { return fast::PowerFromLn(x, y); }, e, lnb), literal,
               "PowerFromLn " + Hex(e) + " " + Hex(lnb));
  }
}

// The two halves, with the probe's form as well (the recording run of the
// floor benchmark takes it). Holding u − n as two doubles raises precision
// of its own, which the kernel does not count: only the counted flags are
// compared here.
struct CountingProbe {
  static void Log(Extended, Extended) {}
  static void Exp2m1(Extended) { ++calls; }
  static inline int calls = 0;
};

TEST(KernelPower, InTwoHalvesMatchesPower)
{
  std::mt19937_64 rng(2031);
  std::uniform_real_distribution<double> uniform(-1, 1);
  const Extended fixedU[] = {0,       0.5L,     -0.5L,     1022.5L,   -1022.5L,
                             1023.5L, 16383.2L, -16383.2L, -16460.4L, 16384.6L};
  for (int k = 0; k < 20000; ++k) {
    const Extended e = static_cast<Extended>(uniform(rng)) * std::ldexp(Extended{1}, rng() % 40);
    if (e == 0) continue;
    const Extended u = k < 10 ? fixedU[k]
                              : static_cast<Extended>(uniform(rng)) * std::ldexp(Extended{1}, rng() % 31) *
                                    (1 + static_cast<Extended>(rng() >> 11) * 0x1p-64L);
    const Extended lnb = LnFor(e, u);
    const Outcome literal = LiteralPowerOf(e, lnb);
    const Outcome halves = Observe(
        [](Extended x, Extended y) {
          fast::Prepared prepared;
          fast::Prepare(x, y, prepared);
          return fast::PowerOfPrepared(prepared);
        },
        e, lnb);
    const Outcome probed = Observe(
        [](Extended x, Extended y) {
          fast::Prepared prepared;
          fast::Prepare<CountingProbe>(x, y, prepared);
          return fast::PowerOfPrepared<CountingProbe>(prepared);
        },
        e, lnb);
    for (const Outcome& o : {halves, probed}) {
      ASSERT_TRUE(SameBits(o.value, literal.value)) << Hex(e) << " " << Hex(lnb) << ": " << Hex(o.value);
      ASSERT_EQ(o.flags & x87::ErrorFlags, literal.flags & x87::ErrorFlags) << Hex(e) << " " << Hex(lnb);
    }
  }
  EXPECT_GT(CountingProbe::calls, 19000);
}

// The flags of a group of powers or logarithms: those of its members, taken
// one after the other (the flags are sticky). Precision is left out where a
// result is held as two doubles, which raises it of its own.
template <class Fn>
unsigned FlagsOf(Fn fn)
{
  x87::ControlWordScope controlWord;
  x87::ClearFlags();
  fn();
  return ExceptionFlags();
}

// Two and three powers interleaved in one block, against each power taken
// alone: the bits of every result and the flags of the group, up to the
// bound |u| <= 1022 from either side (and, for the held one, within Held's
// range).
TEST(KernelPower, InterleavedPowersMatchEachPower)
{
  std::mt19937_64 rng(1024);
  std::uniform_real_distribution<double> uniform(-1, 1);
  const float exponents[] = {-2, -1, 18, 20, 3.5f};
  const auto randomScale = [&] {
    return static_cast<Extended>(uniform(rng)) * (1 + static_cast<Extended>(rng() >> 11) * 0x1p-64L);
  };
  const Extended log2e = 1.44269504088896340736L;
  for (int k = 0; k < 20000; ++k) {
    const float e1 = exponents[k % 5], e2 = exponents[(k / 5) % 5], e3 = exponents[(k / 25) % 5];
    // ln b with |u1| <= 899 (Held's range) and |u2| <= 1022, one of them at
    // its bound for a scale near ±1 (the first cases); |u3| <= 1022.
    // (randomScale() may exceed 1 by 2^−11, hence the smaller bounds there.)
    const bool onBound = k < 40;
    const Extended side = k % 2 ? 1 : -1;
    const Extended scale = onBound ? side * (1 - k * 1e-4L) : randomScale();
    const Extended heldBound = onBound ? 899.49L : 899, near = onBound ? 1022.49L : 1022;
    const Extended lnb = scale / std::max(std::fabs(e1) * log2e / heldBound, std::fabs(e2) * log2e / near);
    const Extended lnc = LnFor(e3, (onBound ? -scale : randomScale()) * near);

    Outcome each[3];
    for (int j = 0; j < 3; ++j) {
      const Extended e = j == 0 ? e1 : (j == 1 ? e2 : e3);
      each[j] = LiteralPowerOf(e, j == 2 ? lnc : lnb);
    }
    const std::string what = Hex(e1) + " " + Hex(e2) + " " + Hex(lnb) + ", " + Hex(e3) + " " + Hex(lnc);

    fast::TwoPowers two{};
    const unsigned twoFlags = FlagsOf([&] { two = fast::PowersOfLnNear(e1, e2, lnb); });
    EXPECT_TRUE(SameBits(two.first, each[0].value)) << what << ": " << Hex(two.first);
    EXPECT_TRUE(SameBits(two.second, each[1].value)) << what << ": " << Hex(two.second);
    EXPECT_EQ(twoFlags, each[0].flags | each[1].flags) << what;

    fast::Held held;
    fast::TwoPowers three{};
    const unsigned threeFlags = FlagsOf([&] { three = fast::PowersOfLnNear(e1, e2, lnb, e3, lnc, held); });
    EXPECT_TRUE(SameBits(held.Get(), each[0].value)) << what << ": " << Hex(held.Get());
    EXPECT_TRUE(SameBits(three.first, each[1].value)) << what << ": " << Hex(three.first);
    EXPECT_TRUE(SameBits(three.second, each[2].value)) << what << ": " << Hex(three.second);
    const unsigned precision = 0x20;
    EXPECT_EQ(threeFlags & ~precision, (each[0].flags | each[1].flags | each[2].flags) & ~precision) << what;
    if (HasFailure()) break;
  }
}

// Two logarithms in one block, against each taken alone: bits and flags, on
// ordinary operands and on those that fail or are special.
TEST(KernelLog, TwoInOneBlockMatchEach)
{
  std::mt19937_64 rng(2);
  std::vector<Extended> operands = {1,   0,        -0.0L,          -1,           Inf, -Inf,
                                    NaN, Denormal, SmallestNormal, 0.09L * 0.2L, 1e4L};
  for (int k = 0; k < 2000; ++k)
    operands.push_back(
        std::ldexp(1 + static_cast<Extended>(rng() >> 1) * 0x1p-63L, static_cast<int>(rng() % 200) - 100));
  for (std::size_t i = 0; i < operands.size(); ++i) {
    const Extended b = operands[i], c = operands[(i * 7 + 3) % operands.size()];
    const Outcome lnb = Observe([](Extended x, Extended) { return fast::Ln(x); }, b);
    const Outcome lnc = Observe([](Extended x, Extended) { return fast::Ln(x); }, c);
    fast::TwoLogs both{};
    const unsigned flags = FlagsOf([&] { both = fast::Lns(b, c); });
    EXPECT_TRUE(SameBits(both.first, lnb.value)) << Hex(b) << ": " << Hex(both.first);
    EXPECT_TRUE(SameBits(both.second, lnc.value)) << Hex(c) << ": " << Hex(both.second);
    EXPECT_EQ(flags, lnb.flags | lnc.flags) << Hex(b) << " " << Hex(c);
    if (HasFailure()) break;
  }
}

TEST(KernelPower, NaNAndInfiniteOperandsFollowPower)
{
  const Extended operands[][2] = {{NaN, 1}, {2, NaN},     {-NaN, -NaN}, {Inf, 1},
                                  {1, Inf}, {-Inf, 0.5L}, {0, Inf}};
  for (const auto& c : operands)
    ExpectSame(Observe([](Extended x, Extended y) { return fast::PowerFromLn(x, y); }, c[0], c[1]),
               LiteralPowerOf(c[0], c[1]), Hex(c[0]) + " " + Hex(c[1]));
}

// ---- values held as two doubles -------------------------------------------------

TEST(Held, GivesTheValueBackWithinItsRange)
{
  std::mt19937_64 rng(900);
  for (int k = 0; k < 20000; ++k) {
    Extended v =
        std::ldexp(1 + static_cast<Extended>(rng() >> 1) * 0x1p-63L, static_cast<int>(rng() % 1801) - 900);
    if (rng() & 1) v = -v;
    const fast::Held held(v);
    ASSERT_TRUE(SameBits(held.Get(), v)) << Hex(v);
  }
  for (const Extended v : {Extended{0}, 0x1p-900L, -0x1p-900L, 0x1.fffffffffffffffep900L, 1e-20L, 0.2L, 1e4L})
    EXPECT_TRUE(SameBits(fast::Held(v).Get(), v)) << Hex(v);
}

#endif

}  // namespace
}  // namespace korvaline

#include "core/dynamics/FastForces.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/dynamics/FastPower.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/PairWorker.h"
#include "core/dynamics/ThreadChoice.h"
#include "core/dynamics/VanishingTerms.h"
#include "core/dynamics/X87.h"

namespace korvaline {

namespace {

constexpr int MaxPairs = MaxSlots * (MaxSlots - 1) / 2;

// ---- values loaded without microcode ----------------------------------------
//
// An 80-bit load (fld m80) is microcoded on some processors and then costs
// as much as a dozen multiplications, and it does not overlap with the
// transcendental instructions. A value that is the exact sum of two doubles
// is loaded by two plain double operations instead: (Extended)hi +
// (Extended)lo, both conversions exact and the sum exact, so it gives the
// original bits. Every value is checked when it is split (the sum must give
// its bits back); a step with a value that does not split (NaN, ∞, beyond
// the double range, a tiny value) uses the 80-bit values throughout.

struct Split {
  double hi = 0, lo = 0;
};

constexpr Split SplitOf(Extended v)
{
  const double hi = static_cast<double>(v);
  const double lo = v == 0 ? hi : static_cast<double>(v - static_cast<Extended>(hi));
  return {hi, lo};
}

bool SplitExactly(Extended v, Split& out)
{
  out = SplitOf(v);
  const Extended back = static_cast<Extended>(out.hi) + static_cast<Extended>(out.lo);
  return std::memcmp(&back, &v, 10) == 0;
}

// 0.09, the one constant of the law that a usual pair loads and that is not
// a small integer.
constexpr Split S009 = SplitOf(0.09L);
static_assert(static_cast<Extended>(S009.hi) + static_cast<Extended>(S009.lo) == 0.09L);

// How the kernel holds its inputs: split into doubles, or as 80-bit values.
struct SplitValues {
  using Value = Split;
  static Extended Get(const Split& v) { return fast::LoadSum(v.hi, v.lo); }
  static bool Make(Extended v, Split& out) { return SplitExactly(v, out); }
};

struct WideValues {
  using Value = Extended;
  static Extended Get(const Extended& v) { return v; }
  static bool Make(Extended v, Extended& out)
  {
    out = v;
    return true;
  }
};

// ---- the inputs of one step -------------------------------------------------

template <class V>
struct Inputs {
  using Value = typename V::Value;
  Value x[MaxSlots + 1]{}, y[MaxSlots + 1]{}, z[MaxSlots + 1]{};  // committed positions
  Value negM945{};                                                // (−m) · 9.45
  Value K{};                                                      // Power(10, −14) · 125 · 0.09 · 75
  Value A3{};
  Value cSame{}, cOther{};      // pair factor for slots of equal and of opposite parity
  Value cSameA3{}, cOtherA3{};  // the pair factor times A3
  struct Range {
    Value q1029{};  // 1.029 / p
    Value q0129{};  // 0.1029 / p
    Value powQ{};   // Power(0.1029 / p, −1)
    Value q2058{};  // 205.8 / p
  } range[3];
  bool rangeMayVanish[3]{};  // the range lies where the vanishing bound is proven
  Value T1Zero{};            // the short-range term where it vanishes: (−m) · 9.45 · (+0)
  Extended flatBelow = 0;    // pairs closer count as flat (FlatLimit.h); set every step
};

struct Term {
  Extended x, y, z;
};

// ---- the terms, as the sums read them ---------------------------------------
//
// A sum reads every term of its slot, each term twice in all; as an 80-bit
// value that load is microcoded and bounds the sums. So a usual pair holds its
// term as three pairs of doubles (two plain loads each) wherever that is
// exact, and as 80-bit values elsewhere; `wide` tells which.
//
// When the pair of doubles is exact: Hold(t) gives t back for every t with
// 2^−1011 <= |t| < 2^1023 (the part below the double's precision is then a
// multiple of 2^−1074 with at most 11 significant bits, and the rounding to
// double does not overflow), and gives +0 for a zero of either sign — which
// never changes a sum (a sum starts from +0 and x + (±0) = x for every x
// other than a zero; +0 ± 0 is +0).
//
// A usual pair's term is t = ((d / r) · cA3) · R, d a difference of two
// coordinates. Suppose
//   (a) every coordinate of the step is 0 or at least 2^−200 in size,
//   (b) cA3 is 0 or within [2^−200, 2^200] in size (per step), and
//   (c) R is within [2^−500, 2^500] in size (per pair).
// By (a) both coordinates are multiples of 2^(−200−63) = 2^−263, so the
// exact difference is 0 or at least 2^−263 in size, and so is d, its
// rounding (2^−263 is representable and rounding is monotonic). r <= 1e4 <
// 2^14 in the usual domain and |d| <= r · (1 + 2^−62), so d / r is 0 or within
// [2^−277, 2]; with (b), (d / r) · cA3 is 0 or within [2^−477, 2^202]; with
// (c), t is 0 or within [2^−977, 2^702]: held exactly. Otherwise the pair
// keeps its terms as 80-bit values (a few of the usual pairs of a random
// 60-gravon state have a tiny R, most of them where a range is about to
// vanish).
struct HeldTerm {
  Split x, y, z;
};

constexpr Extended HeldTermLeast = 0x1p-500L, HeldTermMost = 0x1p500L;      // bounds (c) on R
constexpr Extended HeldFactorLeast = 0x1p-200L, HeldFactorMost = 0x1p200L;  // bounds (b) on cA3
constexpr int HeldCoordinateLeastExponent = -200;                           // bound (a)

// ---- the usual pairs --------------------------------------------------------
//
// Most pairs of a configuration lie in the usual domain: 0.2 <= r <= 1e4
// (the short-range term vanishes), every range p in [1e−30, 1e30], and for
// every range whose term is computed y = (1.029 / p) · r in [2^−20, 1.6)
// (the other ranges vanish: 1.6 <= y <= 1e30). In it every value the pair
// keeps outside the x87 registers lies within [2^−900, 2^900] or is +0, so
// it is held exactly as two doubles (fast::Held), and every power has
// |u| < 2^31 (so fast::Prepare and fast::PowerOfPrepared apply), most of
// them |u| <= 1022 (so the blocks fast::PowersOfLnNear do):
//   Power(x2, −2), Power(x2, −1): x2 = 0.09 r in [0.018, 900], |u| < 20;
//   Power(x2, 75 Power(x2, −1)): |u| <= 75 / 0.018 · log2(900) < 41000;
//   Power(r, −2): |u| < 27; Power(y, 18), Power(y, 20): |u| <= 400;
//   Power(z, −1), z = (0.1029 / p) · r within a few ulps of y / 10: |u| < 25;
//   Power(y, e), e = (2.5 − y^20) · Power(z, −1): for y <= 1, |e| <=
//   2.5 · 10.001 · 2^20 and |log2 y| <= 20, |u| < 5.3e8; for 1 < y < 1.6,
//   |e| <= 12090 · 10.001 and log2 y < 0.68, |u| < 8.3e4.
//
// Whether a pair is usual, and which of its ranges vanish, is decided from
// r alone: for q > 0, r ↦ q · r rounded is nondecreasing, so y >= 1.6 holds
// exactly from the least r with that property on, and likewise for the other
// bounds; the domain is one interval of r, from the largest of 0.2 and the r
// that give y = 2^−20 to the smallest of 1e4 and the r beyond which y > 1e30.
// Those r are found once per step and compared with r rounded to double (see
// UsualBounds).

// A bound on r, by the bits of r rounded to double: for positive doubles
// (and +0, +∞, NaN of either sign) the 64-bit patterns as signed integers
// order like the values, with every NaN outside (0, +∞). A pair whose r rounds
// to a bound's double is not decided here: it takes the general form.
struct UsualBounds {
  std::int64_t low, high;        // the usual domain: 0.2 and y >= 2^−20 for every range; 1e4 and y <= 1e30
  std::int64_t vanishesFrom[3];  // y >= 1.6 for range k
};

struct Work {
  const State* s = nullptr;
  SlotForces* out = nullptr;
  bool split = false;
  bool usual = false;  // split, and every range in [1e−30, 1e30]
  UsualBounds bounds;
  Inputs<SplitValues> splitIn;
  Inputs<WideValues> wideIn;

  // Present slots in ascending order; the first `moved` of them are moved.
  int present[MaxSlots]{};
  int presentCount = 0, moved = 0;
  // Pairs (a, b) of present slots, a < b, a moved, row by row; rowStart[ia]
  // is the index of the pair (present[ia], present[ia + 1]).
  int pairCount = 0;
  std::uint8_t pairA[MaxPairs]{}, pairB[MaxPairs]{};
  int rowStart[MaxSlots]{};
  // terms[p]: the term on a from b; the term on b from a is its negation.
  Term terms[MaxPairs]{};
  HeldTerm heldTerms[MaxPairs]{};
  std::uint8_t wide[MaxPairs]{};  // the pair's term is in `terms`, not in `heldTerms`
  bool termsMayBeHeld = false;    // (a) and (b) hold for this step
  Split heldR[MaxPairs]{};        // r of a usual pair, held
  Split heldX2[MaxPairs]{};       // and 0.09 · r, the first logarithm's operand, formed with it

  // What the previous step on this thread left, to be used again when the
  // same slots are present and moved (the pairs) and the parameters and the
  // mode are the same (the law's values, split and wide, and the bounds).
  bool pairsKnown = false;
  int pairsBodies = 0, pairsN = 0;
  std::uint8_t pairsPresent[MaxSlots + 1]{};
  bool lawKnown = false;
  Extended lawKey[4]{};  // A3, B3, C3, D3
  bool lawTaoscope = false;
  bool lawSplit = false;       // the law's values split exactly
  bool lawUsual = false;       // and every range lies in [1e−30, 1e30]
  bool lawHoldsTerms = false;  // and cA3 is 0 or within [2^−200, 2^200] in size (see HeldTerm)

  // Written by both threads: each on a cache line of its own.
  alignas(64) std::atomic<std::uint64_t> span{0};  // pairs not yet handed out: [front, back) (Claim)
  // Sums begun by the calling thread and continued by the helper (see
  // BeginSharedSums): how many are begun, and where each stands.
  alignas(64) std::atomic<int> sumsBegun{0};
  struct SumSoFar {
    Extended x, y, z;
    int next;  // the partner to add next
  };
  alignas(64) SumSoFar sumSoFar[MaxSlots]{};
  alignas(64) unsigned flags0 = 0;
  alignas(64) unsigned flags1 = 0;
};

// ---- one pair ---------------------------------------------------------------

// The radial factor R and the term of one pair (a < b, a moved), in the
// general form: every case of r, inputs of any kind. Every expression keeps
// the grouping of the literal law; see FastForces.h for why sharing does not
// change a bit.
template <class Probe>
__attribute__((noinline)) void ComputePairGeneral(const Inputs<WideValues>& in, int a, int b, Term& out)
{
  const auto Ln = [](Extended v) { return fast::Ln<Probe>(v); };
  const auto Pow = [](Extended e, Extended lnb) { return fast::PowerFromLn<Probe>(e, lnb); };
  const auto Get = [](const Extended& v) { return v; };

  const Extended dx = Get(in.x[a]) - Get(in.x[b]);
  const Extended dy = Get(in.y[a]) - Get(in.y[b]);
  const Extended dz = Get(in.z[a]) - Get(in.z[b]);
  const Extended r = x87::Sqrt(((dx * dx) + (dy * dy)) + (dz * dz));
  // Below 0.2 every pair is general, so the flat ones are all met here. The
  // comparison is a quiet one: a NaN distance must raise what the law raises.
  if (std::isless(r, in.flatBelow)) {
    out = {0, 0, 0};
    return;
  }

  // Short-range term.
  Extended R;
  if (ShortRangeVanishes(r)) {
    R = Get(in.T1Zero);
  } else {
    const Extended x1 = 9.45L * r;
    const Extended lnX1 = Ln(x1);
    Extended T1 = Get(in.negM945) * Pow(18, lnX1);
    T1 = T1 * ((19 * lnX1) + 1);
    R = T1 * Pow(-Pow(19, lnX1), lnX1);
  }

  // Long-range term.
  const Extended x2 = 0.09L * r;
  const Extended lnX2 = Ln(x2);
  Extended T2 = Get(in.K) * Pow(-2, lnX2);
  T2 = T2 * (1 - lnX2);
  T2 = T2 * Pow(75 * Pow(-1, lnX2), lnX2);
  R = R - T2;

  // Range terms (+0 where they vanish).
  Extended powR = 0;
  bool havePowR = false;
  for (int k = 0; k < 3; ++k) {
    const Inputs<WideValues>::Range& g = in.range[k];
    const Extended y = Get(g.q1029) * r;
    if (in.rangeMayVanish[k] && RangeVanishes(y)) {
      R = R + 0.0L;
      continue;
    }
    if (!havePowR) {
      powR = Pow(-2, Ln(r));
      havePowR = true;
    }
    const Extended lnY = Ln(y);
    const Extended shape = 2.5L - Pow(20, lnY);  // 2.5 − Power(y, 20), used twice
    Extended A = Get(g.powQ) * powR;
    A = A * shape;
    A = A * (1 - lnY);
    Extended B = Pow(18, lnY) * Get(g.q2058);
    B = B * lnY;
    const Extended e = shape * Pow(-1, Ln(Get(g.q0129) * r));
    R = R + (-(A - B)) * Pow(e, lnY);
  }

  const Extended c = ((a - b) % 2 == 0) ? Get(in.cSame) : Get(in.cOther);
  const Extended A3 = Get(in.A3);
  out.x = (((c * dx) / r) * A3) * R;
  out.y = (((c * dy) / r) * A3) * R;
  out.z = (((c * dz) / r) * A3) * R;
}

// The classes of pairs: Mask 0..7 for a usual pair whose range k is computed
// when bit k is set (the others vanish), General for every other pair.
constexpr int General = 8;

// Sorts a pair into its class, from hi = r rounded to double (held with r).
// If hi lies strictly between two bounds' doubles, so does r (rounding is
// monotonic); an equal hi sends the pair to General. Branch-free. (Holding an
// r beyond the double range, from coordinates near 2^1023, raises overflow:
// the step is then redone the literal way, which is slow but right.)
inline int ClassOf(const UsualBounds& bound, const Split& r)
{
  const std::int64_t h = std::bit_cast<std::int64_t>(r.hi);
  const std::int64_t* v = bound.vanishesFrom;
  const bool usual = (h > bound.low) & (h < bound.high) & (h != v[0]) & (h != v[1]) & (h != v[2]);
  const int mask =
      static_cast<int>(h < v[0]) | (static_cast<int>(h < v[1]) << 1) | (static_cast<int>(h < v[2]) << 2);
  return usual ? mask : General;
}

constexpr float TwoAndAHalf = 2.5f;
// The exponents of the usual powers, read by the power blocks from memory
// where they stand (a value passed would first be copied to the stack).
constexpr float MinusTwo = -2.0f, MinusOne = -1.0f, Eighteen = 18.0f, Twenty = 20.0f;

// What is left of a usual pair when the next one starts: the last product
// of R and the terms,
//   R := R ∓ m · Power(b, e) (ln b held), then trailing additions of +0,
// which for a pair with computed ranges is the term of its last range
// (R + lead · Power(y, e)) and for a pair without is the long-range term
// (T1 − T2 with T2 = (K · Power(x2, −2) · (1 − ln x2)) · Power(x2, 75 ...)).
// Finishing it behind the next pair's first logarithms gives its last power
// time to get its operands. R is kept as an 80-bit value (it may lie below
// the double range); m is held and the power prepared (see below).
struct Pending {
  Extended R = 0;
  Split m;
  fast::Prepared power;  // Power(b, e), its first half done
  bool subtract = false;
  int trailing = 0;
  int p = -1;  // the pair; −1: nothing pending
};

template <class Probe>
__attribute__((always_inline)) inline void Finish(Work& w, Pending& pending)
{
  if (pending.p < 0) return;
  const Inputs<SplitValues>& in = w.splitIn;
  const auto Get = [](const Split& v) { return fast::LoadSum(v.hi, v.lo); };
  const int p = pending.p;
  const int a = w.pairA[p], b = w.pairB[p];
  const Extended power = fast::PowerOfPrepared<Probe>(pending.power);
  const Extended t = Get(pending.m) * power;
  Extended R = pending.R;
  R = pending.subtract ? R - t : R + t;
  // (x + 0) + 0 is x + 0 bit for bit and flag for flag: one addition stands
  // for all the trailing ones.
  if (pending.trailing > 0) R = R + 0.0L;
  pending.p = -1;

  // The terms: ((c · d) / r) · A3 is (d / r) · (c · A3), c = ±1, bit for bit
  // (negation commutes with rounding); the differences are formed again.
  const Extended r = Get(w.heldR[p]);
  const Extended cA3 = Get(((a - b) % 2 == 0) ? in.cSameA3 : in.cOtherA3);
  const Extended size = std::fabs(R);
  const bool held = w.termsMayBeHeld && __builtin_isgreaterequal(size, HeldTermLeast) &&
                    __builtin_islessequal(size, HeldTermMost);  // quiet: a NaN R is kept wide
  w.wide[p] = !held;
  if (__builtin_expect(held, 1)) {
    HeldTerm& out = w.heldTerms[p];
    fast::Hold((((Get(in.x[a]) - Get(in.x[b])) / r) * cA3) * R, out.x.hi, out.x.lo);
    fast::Hold((((Get(in.y[a]) - Get(in.y[b])) / r) * cA3) * R, out.y.hi, out.y.lo);
    fast::Hold((((Get(in.z[a]) - Get(in.z[b])) / r) * cA3) * R, out.z.hi, out.z.lo);
  } else {
    Term& out = w.terms[p];
    out.x = (((Get(in.x[a]) - Get(in.x[b])) / r) * cA3) * R;
    out.y = (((Get(in.y[a]) - Get(in.y[b])) / r) * cA3) * R;
    out.z = (((Get(in.z[a]) - Get(in.z[b])) / r) * cA3) * R;
  }
}

// A usual pair of class Mask, from split inputs and r held; it finishes the
// pending pair and leaves itself pending. Written for the x87 unit as it
// is: straight-line code for its class; nothing is stored as an 80-bit value
// but R and the term (r and the values that cross from one range to the
// next are held as doubles, the differences are formed again at the end);
// and each power or logarithm comes after other work that does not depend on
// it — the logarithms of a range before the last power of the previous one,
// the last power of a pair behind the next pair's first logarithms — so that
// the transcendental instructions find their operands ready.
//
// Held values, each within [2^−900, 2^900] or ±0 in the usual domain:
//   r in [0.2, 1e4]; Power(r, −2) in [1e−8, 25]; Power(x2, −2) in
//   [1.2e−6, 3087]; Power(y, 18) in [2^−360, 4700];
//   K · Power(x2, −2) · (1 − ln x2): K ≈ 8.4e−12, Power(x2, −2) in
//   [1.2e−6, 3087], 1 − ln x2 of size at most 5.8 and either 0 or at least
//   2^−64 (a difference of numbers near 1), so 0 or within [2^−121, 2^−24];
//   −(A − B), A = Power(0.1029/p, −1) · Power(r, −2) · (2.5 − y^20) ·
//   (1 − ln y) within [2^−186, 2^126] or 0 (2.5 − y^20 is 0 or at least
//   2^−62, 1 − ln y > 0.5), B = y^18 · (205.8/p) · ln y within
//   [2^−516, 2^125] or 0 (ln y is 0 or at least 2^−64 in size), so A − B is
//   0 or at least 2^−579 in size; a zero held loses its sign, which changes
//   at most the sign of a zero R, and so of zero terms, which never change a
//   sum (see ComputeSums);
//   u − n of the powers prepared ahead (fast::Prepared): +0 or at least
//   2^−193 in size, as u is.
// R is not held: it may lie far below the double range (the long-range
// term and a range term near its bound are tiny), and stays an 80-bit value.
template <unsigned Mask, class Probe>
__attribute__((noinline)) void ComputePairUsual(Work& w, int p, Pending& pending)
{
  const Inputs<SplitValues>& in = w.splitIn;
  const auto Ln = [](Extended v) { return fast::Ln<Probe>(v); };
  const auto Get = [](const Split& v) { return fast::LoadSum(v.hi, v.lo); };
  const auto GetR = [&] { return fast::LoadSum(w.heldR[p].hi, w.heldR[p].lo); };

  constexpr int count = std::popcount(Mask);
  constexpr auto computed = [] {
    std::array<int, 3> k{};
    int n = 0;
    for (int j = 0; j < 3; ++j)
      if (Mask & (1u << j)) k[n++] = j;
    return k;
  }();

  // Logarithms of the long-range term and of r; then the pending pair.
  Extended lnX2 = 0, lnR = 0;
  if constexpr (count > 0) {
    // The first logarithm's operand, formed with r, first (arguments would be
    // formed the other way round): its fyl2x finds it the sooner.
    const Extended x2 = Get(w.heldX2[p]);
    const Extended r = GetR();
    const fast::TwoLogs logs = fast::Lns<Probe>(x2, r);
    lnX2 = logs.first;
    lnR = logs.second;
  } else {
    lnX2 = Ln(Get(w.heldX2[p]));
  }
  Finish<Probe>(w, pending);

  pending.p = p;
  if constexpr (count == 0) {
    const fast::TwoPowers x2Powers = fast::PowersOfLnNear<Probe>(MinusTwo, MinusOne, lnX2);
    Extended T2 = Get(in.K) * x2Powers.first;
    const Extended p1 = x2Powers.second;
    T2 = T2 * (1 - lnX2);
    // Nothing else to hide the long-range term behind: it is left pending.
    pending.R = Get(in.T1Zero);
    fast::Hold(T2, pending.m.hi, pending.m.lo);
    fast::Prepare<Probe>(75 * p1, lnX2, pending.power);
    pending.subtract = true;
    pending.trailing = 3;
    return;
  }
  // Power(x2, −2) (held: within [1.2e−6, 3087]), Power(x2, −1) and
  // Power(r, −2) together.
  fast::Held x2m2;
  const fast::TwoPowers powers = fast::PowersOfLnNear<Probe>(MinusTwo, MinusOne, lnX2, MinusTwo, lnR, x2m2);
  // The operand of the first range's first logarithm, formed well before
  // it: a fyl2x whose operand is still being formed holds up what follows.
  Extended y0 = Get(in.range[computed[0]].q1029) * GetR();
  fast::Now(y0);
  Extended T2 = Get(in.K) * x2m2.Get();
  const Extended p1 = powers.first;
  T2 = T2 * (1 - lnX2);
  // The long-range term is finished behind the first logarithms.
  fast::Prepared powerX2;
  fast::Prepare<Probe>(75 * p1, lnX2, powerX2);
  const fast::Held heldT2(T2);
  // Held straight into its place (a held pair copied as one 16-byte value
  // would wait for both of its 8-byte stores to complete).
  Split powR;
  fast::Hold(powers.second, powR.hi, powR.lo);

  // The ranges, one behind the other: the logarithms of range i + 1 come
  // between the powers of range i and the power that needs them.
  Extended lnY = 0, lnZ = 0;
  const auto Logs = [&](int k, Extended y) {
    const Inputs<SplitValues>::Range& g = in.range[k];
    const Extended z = Get(g.q0129) * GetR();
    const fast::TwoLogs logs = fast::Lns<Probe>(y, z);
    lnY = logs.first;
    lnZ = logs.second;
  };
  Logs(computed[0], y0);

  const Extended P75 = fast::PowerOfPrepared<Probe>(powerX2);
  Extended R = Get(in.T1Zero) - heldT2.Get() * P75;
  fast::Now(R);

  int added = 0;  // ranges whose term (or +0) is in R
#pragma GCC unroll 3
  for (int i = 0; i < count; ++i) {
    const int k = computed[i];
    const Inputs<SplitValues>::Range& g = in.range[k];
    fast::Held y18;
    const fast::TwoPowers y20z1 = fast::PowersOfLnNear<Probe>(Eighteen, Twenty, lnY, MinusOne, lnZ, y18);
    const Extended y20 = y20z1.first, z1 = y20z1.second;
    Extended yNext = 0;  // the next range's y, formed as y0 is
    if (i + 1 < count) {
      yNext = Get(in.range[computed[i + 1]].q1029) * GetR();
      fast::Now(yNext);
    }
    Extended B = y18.Get() * Get(g.q2058);
    B = B * lnY;
    const Extended shape = fast::FloatConstant(TwoAndAHalf) - y20;  // 2.5 − Power(y, 20), used twice
    const Extended e = shape * z1;
    Extended A = Get(g.powQ) * Get(powR);
    A = A * shape;
    A = A * (1 - lnY);
    // The power goes straight into the pending pair, and so does the last
    // range's lead (held); a range before the last takes the power back from
    // there and keeps its lead as it is (holding it would put a store and
    // its read-back before the next logarithms).
    const Extended lead = -(A - B);
    if (i + 1 == count) fast::Hold(lead, pending.m.hi, pending.m.lo);
    fast::Prepare<Probe>(e, lnY, pending.power);
    for (; added < k; ++added) R = R + 0.0L;
    if (i + 1 < count) {
      // R stays an 80-bit value: it may lie below the double range.
      Logs(computed[i + 1], yNext);
      const Extended E = fast::PowerOfPrepared<Probe>(pending.power);
      R = R + lead * E;
      fast::Now(R);
      ++added;
    } else {
      pending.R = R;
      pending.subtract = false;
      pending.trailing = 2 - k;
    }
  }
}

template <class Probe>
__attribute__((noinline)) void ComputePairGeneralAt(Work& w, int p, Pending& pending)
{
  Finish<Probe>(w, pending);
  ComputePairGeneral<Probe>(w.wideIn, w.pairA[p], w.pairB[p], w.terms[p]);
  w.wide[p] = 1;
}

using PairFunction = void (*)(Work&, int, Pending&);
template <class Probe>
constexpr PairFunction PairFunctions[General + 1] = {
    &ComputePairUsual<0, Probe>, &ComputePairUsual<1, Probe>, &ComputePairUsual<2, Probe>,
    &ComputePairUsual<3, Probe>, &ComputePairUsual<4, Probe>, &ComputePairUsual<5, Probe>,
    &ComputePairUsual<6, Probe>, &ComputePairUsual<7, Probe>, &ComputePairGeneralAt<Probe>};

// The pairs of a block (at most 64) that are of class c: bit i for pair
// begin + i. The classes are compared sixteen at a time.
constexpr int Block = 64;

inline std::uint64_t MembersOf(const std::uint8_t (&cls)[Block], int c)
{
  std::uint64_t members = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
  for (int q = 0; q < Block / 16; ++q) {
    const __m128i sixteen = _mm_load_si128(reinterpret_cast<const __m128i*>(cls + 16 * q));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted)));
    members |= static_cast<std::uint64_t>(bits) << (16 * q);
  }
#else
  for (int i = 0; i < Block; ++i) members |= static_cast<std::uint64_t>(cls[i] == c) << i;
#endif
  return members;
}

// The pairs first..last−1, in blocks: r of each pair of a block, then the
// class of each, then the block's pairs class by class, so that the branches
// of the pair code (which class, which ranges) are predicted. Each step
// keeps its own loop: a class read back from memory right after it is
// written, and a count incremented pair after pair, would each hold up the
// next pair by a store's round trip.
template <class Probe>
void ComputeRun(Work& w, int first, int last)
{
  const Inputs<SplitValues>& in = w.splitIn;
  const auto Get = [](const Split& v) { return fast::LoadSum(v.hi, v.lo); };
  for (int begin = first; begin < last; begin += Block) {
    const int end = std::min(last, begin + Block);
    for (int p = begin; p < end;) {
      // Along a row the first gravon stays: its coordinates are loaded once.
      const int a = w.pairA[p];
      const Extended xa = Get(in.x[a]), ya = Get(in.y[a]), za = Get(in.z[a]);
      for (; p < end && w.pairA[p] == a; ++p) {
        const int b = w.pairB[p];
        const Extended dx = xa - Get(in.x[b]);
        const Extended dy = ya - Get(in.y[b]);
        const Extended dz = za - Get(in.z[b]);
        // Held straight into its place: hi and lo are read back as the two
        // 8-byte values they were stored as. 0.09 · r lies within [0.018,
        // 900] for a usual pair, and below r for any: held exactly where it
        // is used, and never beyond the double range where r is not.
        const Extended r = x87::Sqrt(((dx * dx) + (dy * dy)) + (dz * dz));
        fast::Hold(r, w.heldR[p].hi, w.heldR[p].lo);
        fast::Hold(Get(S009) * r, w.heldX2[p].hi, w.heldX2[p].lo);
      }
    }
    alignas(16) std::uint8_t cls[Block];
    const int n = end - begin;
    for (int i = 0; i < n; ++i) cls[i] = static_cast<std::uint8_t>(ClassOf(w.bounds, w.heldR[begin + i]));
    for (int i = n; i < Block; ++i) cls[i] = 0xFF;  // no class
    Pending pending;
    for (int c = 0; c <= General; ++c)
      for (std::uint64_t members = MembersOf(cls, c); members != 0; members &= members - 1)
        PairFunctions<Probe>[c](w, begin + std::countr_zero(members), pending);
    Finish<Probe>(w, pending);
  }
}

// ---- sharing the work out ---------------------------------------------------

// The next run of pairs: the calling thread takes them from the front, the
// helper from the back, a third of what is left at a time (at least
// MinChunk), so that the two meet near the end with small pieces (few
// hand-outs, little waiting for the last one; a third measured faster than
// a quarter, as a hand-out passes a line between the cores), and so that from step to step each thread mostly
// writes the same terms (whose cache lines then stay with it). The front and
// the back share one atomic word. Nothing is handed out by a fixed share:
// the two cores of a machine need not be equally fast (a virtual machine's
// may differ by a fifth).
constexpr std::uint32_t MinChunk = 2;

inline std::uint64_t Span(std::uint32_t front, std::uint32_t back)
{
  return (static_cast<std::uint64_t>(back) << 32) | front;
}

// False when every pair is handed out; `begin` is then where the two met
// (the pairs before it are the calling thread's, the others the helper's).
bool Claim(Work& w, bool fromBack, int& begin, int& end)
{
  std::uint64_t cur = w.span.load(std::memory_order_relaxed);
  for (;;) {
    const auto front = static_cast<std::uint32_t>(cur), back = static_cast<std::uint32_t>(cur >> 32);
    if (front >= back) {
      begin = static_cast<int>(front);
      return false;
    }
    const std::uint32_t size = std::min(back - front, std::max(MinChunk, (back - front) / 3));
    const std::uint64_t next = fromBack ? Span(front, back - size) : Span(front + size, back);
    if (w.span.compare_exchange_weak(cur, next, std::memory_order_relaxed)) {
      begin = static_cast<int>(fromBack ? back - size : front);
      end = begin + static_cast<int>(size);
      return true;
    }
  }
}

// Returns where the two threads met.
template <class Probe>
int ComputePairs(Work& w, bool fromBack)
{
  int begin, end;
  while (Claim(w, fromBack, begin, end)) {
    if (w.usual) {
      ComputeRun<Probe>(w, begin, end);
    } else {
      for (int p = begin; p < end; ++p) {
        ComputePairGeneral<Probe>(w.wideIn, w.pairA[p], w.pairB[p], w.terms[p]);
        w.wide[p] = 1;
      }
    }
  }
  return begin;
}

// A sum of terms as a slot's force, from +0.
struct Sum {
  Extended x = 0, y = 0, z = 0;

  // The term of pair p added (the sum's slot is the pair's first) or
  // subtracted (its second), read where the pair left it.
  template <bool subtract>
  __attribute__((always_inline)) void Take(const Work& w, int p)
  {
    Extended tx, ty, tz;
    if (__builtin_expect(w.wide[p], 0)) {
      const Term& t = w.terms[p];
      tx = t.x;
      ty = t.y;
      tz = t.z;
    } else {
      const HeldTerm& t = w.heldTerms[p];
      tx = fast::LoadSum(t.x.hi, t.x.lo);
      ty = fast::LoadSum(t.y.hi, t.y.lo);
      tz = fast::LoadSum(t.z.hi, t.z.lo);
    }
    if constexpr (subtract) {
      x = x - tx;
      y = y - ty;
      z = z - tz;
    } else {
      x = x + tx;
      y = y + ty;
      z = z + tz;
    }
  }
  void Add(const Work& w, int p) { Take<false>(w, p); }
  void Subtract(const Work& w, int p) { Take<true>(w, p); }
};

// Each sum from +0, partners in ascending order, for the moved slots
// present[from..to−1]. The term on i from j < i is the negation of the term
// stored for the pair (j, i): x − t is x + (−t) bit for bit (a NaN term makes
// the sum NaN either way, which sends the step to the literal law).
void ComputeSums(Work& w, int from, int to)
{
  SlotForces& out = *w.out;
  for (int ii = from; ii < to; ++ii) {
    Sum sum;
    for (int jj = 0; jj < ii; ++jj) sum.Subtract(w, w.rowStart[jj] + (ii - jj - 1));
    for (int jj = ii + 1, p = w.rowStart[ii]; jj < w.presentCount; ++jj, ++p) sum.Add(w, p);
    const int i = w.present[ii];
    out.X[i] = sum.x;
    out.Y[i] = sum.y;
    out.Z[i] = sum.z;
  }
}

// Waits until the other thread has set `count` to `target` or beyond:
// spinning at first, then giving the processor away between looks (on a
// busy machine the other thread may be waiting for it).
void WaitFor(const std::atomic<int>& count, int target)
{
  for (int spins = 0; count.load(std::memory_order_acquire) < target; ++spins) {
    if (spins < 4096)
      detail::PairWorker::Pause();
    else
      std::this_thread::yield();
  }
}

// ---- sums on two threads ----------------------------------------------------
//
// The terms a sum adds come in increasing order of their pairs: the column
// (j, i), j < i, in rows 0..i−1, then row i, which follows every row before
// it. So each sum is the calling thread's terms (pairs before the meeting
// point) followed by the helper's: the calling thread begins every sum and
// the helper continues those that reach its pairs, each reading only the
// terms it wrote itself (the other core's would cross between the caches,
// which costs as much as the sums). The additions and their order are those
// of ComputeSums.

// The index of the pair that partner jj adds to the sum of moved slot ii.
inline int PairOfSum(const Work& w, int ii, int jj)
{
  return jj < ii ? w.rowStart[jj] + (ii - jj - 1) : w.rowStart[ii] + (jj - ii - 1);
}

// The first moved slot whose sum reaches pair `meet` or beyond; those after
// it all do. A sum's last pair is the last of its row, or for the last
// present slot (without a row) the pair (ii − 1, ii).
int FirstSumReaching(const Work& w, int meet)
{
  int ii = w.moved;
  for (; ii > 0; --ii) {
    const int k = ii - 1;
    const int last = k + 1 < w.presentCount ? PairOfSum(w, k, w.presentCount - 1) : PairOfSum(w, k, k - 1);
    if (last < meet) break;
  }
  return ii;
}

// The calling thread: first the beginnings of the sums that the helper
// continues (in order, each published as it is done, so that the helper
// follows close behind), then the sums that are its own throughout.
void BeginSharedSums(Work& w, int meet)
{
  const int shared = FirstSumReaching(w, meet);
  for (int ii = shared; ii < w.moved; ++ii) {
    Sum sum;
    int jj = 0;
    for (; jj < ii; ++jj) {
      const int p = PairOfSum(w, ii, jj);
      if (p >= meet) break;
      sum.Subtract(w, p);
    }
    if (jj == ii) {
      for (jj = ii + 1; jj < w.presentCount; ++jj) {
        const int p = PairOfSum(w, ii, jj);
        if (p >= meet) break;
        sum.Add(w, p);
      }
    }
    w.sumSoFar[ii] = {sum.x, sum.y, sum.z, jj};
    w.sumsBegun.store(ii - shared + 1, std::memory_order_release);
  }
  ComputeSums(w, 0, shared);
}

// The helper: the sums that reach its pairs, each from where the calling
// thread left it.
void ContinueSharedSums(Work& w, int meet)
{
  SlotForces& out = *w.out;
  const int shared = FirstSumReaching(w, meet);
  for (int ii = shared; ii < w.moved; ++ii) {
    WaitFor(w.sumsBegun, ii - shared + 1);
    const Work::SumSoFar& so = w.sumSoFar[ii];
    Sum sum{so.x, so.y, so.z};
    int jj = so.next;
    for (; jj < ii; ++jj) sum.Subtract(w, PairOfSum(w, ii, jj));
    for (jj = std::max(jj, ii + 1); jj < w.presentCount; ++jj) sum.Add(w, PairOfSum(w, ii, jj));
    const int i = w.present[ii];
    out.X[i] = sum.x;
    out.Y[i] = sum.y;
    out.Z[i] = sum.z;
  }
}

// The helper's part: pairs from the back until none are left, then the
// sums that reach them.
template <class Probe>
void HelperJob(void* context, int)
{
  Work& w = *static_cast<Work*>(context);
  x87::ControlWordScope controlWord;  // a new thread's control word is not ours to assume
  // The positions the calling thread has just written, asked for all at
  // once rather than met one miss at a time among the first pairs.
  for (const Split* v : {w.splitIn.x, w.splitIn.y, w.splitIn.z})
    for (int i = 0; i <= MaxSlots; i += 4) __builtin_prefetch(v + i);
  x87::ClearFlags();
  ContinueSharedSums(w, ComputePairs<Probe>(w, true));
  w.flags1 = x87::ReadErrorFlags();
}

thread_local detail::ThreadChoice t_threadChoice;

Work& ScratchFor()
{
  // One per calling thread: steps on different threads do not share it.
  thread_local std::unique_ptr<Work> work;
  if (!work) work = std::make_unique<Work>();
  return *work;
}

// The values of the law that depend only on the parameters and the mode,
// computed once per step (and only when a pair exists: a single gravon with
// B3 = 0 raises nothing).
struct LawValues {
  Extended negM945, T1Zero, K, A3, cSame, cOther;
  Extended q1029[3], q0129[3], powQ[3], q2058[3];
  bool mayVanish[3];
};

template <class Probe>
void ComputeLawValues(const State& s, bool taoscope, LawValues& v)
{
  const int m = ModeSign(taoscope);
  v.negM945 = static_cast<Extended>(-m) * 9.45L;
  v.T1Zero = v.negM945 * 0.0L;
  Extended K = fast::PowerFromLn<Probe>(-14, fast::Ln<Probe>(10));
  K = K * 125;
  K = K * 0.09L;
  K = K * 75;
  v.K = K;
  v.A3 = s.A3;
  v.cSame = static_cast<Extended>(PairSign(1, 1, taoscope) * m);
  v.cOther = static_cast<Extended>(PairSign(1, 2, taoscope) * m);
  const Extended ranges[3] = {s.B3, s.C3, s.D3};
  for (int k = 0; k < 3; ++k) {
    const Extended p = ranges[k];
    v.q1029[k] = 1.029L / p;
    v.q0129[k] = 0.1029L / p;
    v.powQ[k] = fast::PowerFromLn<Probe>(-1, fast::Ln<Probe>(v.q0129[k]));
    v.q2058[k] = 205.8L / p;
    v.mayVanish[k] = RangeMayVanish(p);
  }
}

// The least r > 0 with q · r (rounded) >= target, or > target when
// `strictly`; q > 0.
Extended LeastReaching(Extended q, Extended target, bool strictly)
{
  const auto reaches = [&](Extended r) { return strictly ? q * r > target : q * r >= target; };
  Extended r = target / q;
  for (;;) {
    const Extended below = std::nextafter(r, Extended{0});
    if (below > 0 && reaches(below))
      r = below;
    else
      break;
  }
  while (!reaches(r)) r = std::nextafter(r, std::numeric_limits<Extended>::infinity());
  return r;
}

// The bits of r rounded to double.
std::int64_t BoundOf(Extended r)
{
  return std::bit_cast<std::int64_t>(static_cast<double>(r));
}

// The bounds of the usual domain for this step; false when a range lies
// outside [1e−30, 1e30] (every pair then takes the general form).
bool ComputeBounds(const LawValues& v, UsualBounds& b)
{
  Extended low = 0.2L, high = 1e4L;
  for (int k = 0; k < 3; ++k) {
    if (!v.mayVanish[k]) return false;
    const Extended q = v.q1029[k];
    low = std::max(low, LeastReaching(q, 0x1p-20L, false));
    high = std::min(high, std::nextafter(LeastReaching(q, 1e30L, true), Extended{0}));
    b.vanishesFrom[k] = BoundOf(LeastReaching(q, 1.6L, false));
  }
  b.low = BoundOf(low);
  b.high = BoundOf(high);
  return true;
}

// The committed positions of the present slots, split (false when one does
// not split: the step then keeps 80-bit values throughout) and as they are.
// A normal value whose exponent lies in [−959, 1022] splits exactly (the
// part below the double's precision is then a normal double), as do the
// zeros; those are found from the bits, without arithmetic.
// `sizable` is cleared for a nonzero value below 2^−200 in size (see
// HeldTerm).
bool SplitsExactly(const Extended& v, bool& sizable)
{
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::memcpy(&significand, &v, 8);
  std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
  const unsigned exponent = signExponent & 0x7FFFu;
  if (exponent == 0) return significand == 0;
  if (exponent < 16383 + HeldCoordinateLeastExponent) sizable = false;
  return exponent >= 16383 - 959 && exponent <= 16383 + 1022 && (significand >> 63) != 0;
}

bool MakePositions(const State& s, Work& w, bool& sizable)
{
  const ExtSlots* const from[3] = {&s.X, &s.Y, &s.Z};
  Split* const split[3] = {w.splitIn.x, w.splitIn.y, w.splitIn.z};
  Extended* const wide[3] = {w.wideIn.x, w.wideIn.y, w.wideIn.z};
  bool ok = true;
  for (int ii = 0; ii < w.presentCount; ++ii) {
    const int j = w.present[ii];
    for (int c = 0; c < 3; ++c) {
      const Extended& v = (*from[c])[j];
      std::memcpy(&wide[c][j], &v, sizeof(Extended));
      if (!ok || !SplitsExactly(v, sizable)) {
        ok = false;
        continue;
      }
      fast::Hold(v, split[c][j].hi, split[c][j].lo);
      if (v == 0) split[c][j].lo = split[c][j].hi;  // −0 as −0 + −0
    }
  }
  return ok;
}

// The law's values into `in`; false when one does not fit V.
template <class V>
bool MakeLaw(const LawValues& v, Inputs<V>& in)
{
  bool ok = V::Make(v.negM945, in.negM945) && V::Make(v.K, in.K) && V::Make(v.A3, in.A3) &&
            V::Make(v.cSame, in.cSame) && V::Make(v.cOther, in.cOther) &&
            V::Make(v.cSame * v.A3, in.cSameA3) && V::Make(v.cOther * v.A3, in.cOtherA3);
  for (int k = 0; k < 3; ++k) {
    typename Inputs<V>::Range& g = in.range[k];
    ok = ok && V::Make(v.q1029[k], g.q1029) && V::Make(v.q0129[k], g.q0129) && V::Make(v.powQ[k], g.powQ) &&
         V::Make(v.q2058[k], g.q2058);
    in.rangeMayVanish[k] = v.mayVanish[k];
  }
  return ok && V::Make(v.T1Zero, in.T1Zero);
}

// The present slots and the pairs, unless the previous step had the same.
void MakePairs(const State& s, int bodies, int n, Work& w)
{
  if (w.pairsKnown && w.pairsBodies == bodies && w.pairsN == n &&
      std::memcmp(w.pairsPresent + 1, s.Present.data() + 1, static_cast<std::size_t>(bodies)) == 0)
    return;
  w.presentCount = 0;
  w.moved = 0;
  for (int j = 1; j <= bodies; ++j)
    if (s.isPresent(j)) {
      w.present[w.presentCount++] = j;
      if (j <= n) ++w.moved;
    }
  w.pairCount = 0;
  for (int ia = 0; ia < w.moved; ++ia) {
    w.rowStart[ia] = w.pairCount;
    for (int ib = ia + 1; ib < w.presentCount; ++ib) {
      w.pairA[w.pairCount] = static_cast<std::uint8_t>(w.present[ia]);
      w.pairB[w.pairCount] = static_cast<std::uint8_t>(w.present[ib]);
      ++w.pairCount;
    }
  }
  w.pairsKnown = true;
  w.pairsBodies = bodies;
  w.pairsN = n;
  std::memcpy(w.pairsPresent + 1, s.Present.data() + 1, static_cast<std::size_t>(bodies));
}

// The terms and their sums, on one thread or two; returns the flags they
// raised.
template <class Probe>
unsigned ComputeTerms(Work& w, KernelThreads threads)
{
  w.span.store(Span(0, static_cast<std::uint32_t>(w.pairCount)), std::memory_order_relaxed);
  w.sumsBegun.store(0, std::memory_order_relaxed);
  w.flags0 = w.flags1 = 0;
  const bool choose = threads == KernelThreads::Auto && w.pairCount >= TwoThreadPairs;
  const bool two = threads == KernelThreads::Two || (choose && t_threadChoice.UseTwo());
  const auto start = std::chrono::steady_clock::now();
  detail::PairWorker* helper = two ? detail::PairWorker::TryAcquire() : nullptr;
  x87::ClearFlags();
  if (helper) helper->Post(&HelperJob<Probe>, &w);
  const int meet = ComputePairs<Probe>(w, false);
  const bool joined = helper && !helper->Withdraw();
  if (joined)
    BeginSharedSums(w, meet);
  else
    ComputeSums(w, 0, w.moved);
  w.flags0 = x87::ReadErrorFlags();
  if (helper) {
    if (joined) helper->Wait();
    helper->Release();
  }
  if (choose) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    t_threadChoice.Record(joined, took.count(), w.pairCount);
  }
  return w.flags0 | w.flags1;
}

// The same work shared out as if the two threads had met at pair `meet`,
// all on this thread (for tests: the threads meet where timing has them),
// in the order that leaves each thread the least of the other's: the
// calling thread sums before the helper has written a term, the helper
// after the calling thread's terms are gone. A term still to be written,
// or gone, is a NaN, which would show in the sums.
template <class Probe>
unsigned ComputeTermsMeetingAt(Work& w, int meet)
{
  meet = std::clamp(meet, 0, w.pairCount);
  const auto poison = [&w](int from, int to) {
    for (int p = from; p < to; ++p) {
      w.terms[p] = {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::quiet_NaN(),
                    std::numeric_limits<Extended>::quiet_NaN()};
      w.wide[p] = 1;
    }
  };
  x87::ClearFlags();
  w.span.store(Span(0, static_cast<std::uint32_t>(meet)), std::memory_order_relaxed);
  ComputePairs<Probe>(w, false);
  poison(meet, w.pairCount);
  w.sumsBegun.store(0, std::memory_order_relaxed);
  BeginSharedSums(w, meet);
  poison(0, meet);
  w.span.store(Span(static_cast<std::uint32_t>(meet), static_cast<std::uint32_t>(w.pairCount)),
               std::memory_order_relaxed);
  ComputePairs<Probe>(w, true);
  ContinueSharedSums(w, meet);
  return x87::ReadErrorFlags();
}

// `meetAt` >= 0: the work shared out as ComputeTermsMeetingAt does.
template <class Probe>
bool ComputeForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out,
                   NearPairs near = NearPairs::Literal, int meetAt = -1)
{
  const int bodies = UsedSlotCount(s);
  n = std::clamp(n, 0, bodies);

  Work& w = ScratchFor();
  w.s = &s;
  w.out = &out;
  MakePairs(s, bodies, n, w);

  x87::ControlWordScope controlWord;
  unsigned flags = 0;
  if (w.pairCount > 0) {
    const Extended key[4] = {s.A3, s.B3, s.C3, s.D3};
    if (!w.lawKnown || w.lawTaoscope != taoscope || std::memcmp(w.lawKey, key, sizeof key) != 0) {
      w.lawKnown = false;
      x87::ClearFlags();
      LawValues law;
      ComputeLawValues<Probe>(s, taoscope, law);
      flags |= x87::ReadErrorFlags();
      if (flags) return false;  // the literal law fails on this step anyway
      // Splitting raises flags of its own (a value beyond the double range
      // overflows), after the law's values have been counted and before the
      // pairs clear the flags again.
      w.lawSplit = MakeLaw(law, w.splitIn);
      MakeLaw(law, w.wideIn);
      w.lawUsual = w.lawSplit && ComputeBounds(law, w.bounds);
      const Extended factor = std::fabs(law.A3);  // |cA3|, c = ±1
      w.lawHoldsTerms =
          w.lawUsual && (factor == 0 || (factor >= HeldFactorLeast && factor <= HeldFactorMost));
      w.lawKnown = true;
      w.lawTaoscope = taoscope;
      std::memcpy(w.lawKey, key, sizeof key);
    }
    w.wideIn.flatBelow = FlatBelow(near);
    bool sizable = true;
    w.split = MakePositions(s, w, sizable) && w.lawSplit;
    w.usual = w.split && w.lawUsual;
    w.termsMayBeHeld = w.usual && sizable && w.lawHoldsTerms;

    flags |= meetAt >= 0 ? ComputeTermsMeetingAt<Probe>(w, meetAt) : ComputeTerms<Probe>(w, threads);
  } else {
    // No pair: every moved slot's sum is the empty one.
    for (int ii = 0; ii < w.moved; ++ii) {
      const int i = w.present[ii];
      out.X[i] = out.Y[i] = out.Z[i] = 0;
    }
  }
  if (flags) return false;

  for (int ii = 0; ii < w.moved; ++ii) {
    const int i = w.present[ii];
    if (std::isnan(out.X[i]) || std::isnan(out.Y[i]) || std::isnan(out.Z[i])) return false;
  }
  return true;
}

thread_local detail::KernelOperands* t_record = nullptr;

struct RecordingProbe {
  static void Log(Extended x, Extended y) { t_record->logs.push_back({x, y}); }
  static void Exp2m1(Extended d) { t_record->exps.push_back(d); }
};

}  // namespace

bool ComputeFastForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out,
                       NearPairs near)
{
  return ComputeForces<fast::NoProbe>(s, n, taoscope, threads, out, near);
}

namespace detail {
bool ComputeFastForcesMeetingAt(const State& s, int n, bool taoscope, int meet, SlotForces& out)
{
  return ComputeForces<fast::NoProbe>(s, n, taoscope, KernelThreads::One, out, NearPairs::Literal, meet);
}

bool RecordKernelOperands(const State& s, int n, bool taoscope, KernelOperands& out)
{
  // A step as the run makes it: what the previous step leaves (the law's
  // values) is there, and is not computed again.
  SlotForces forces;
  ComputeForces<fast::NoProbe>(s, n, taoscope, KernelThreads::One, forces);
  out.logs.clear();
  out.exps.clear();
  t_record = &out;
  const bool ok = ComputeForces<RecordingProbe>(s, n, taoscope, KernelThreads::One, forces);
  t_record = nullptr;
  return ok;
}
}  // namespace detail

}  // namespace korvaline

#include "core/dynamics/FastForces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

#include "core/dynamics/FastPower.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/PairWorker.h"
#include "core/dynamics/VanishingTerms.h"
#include "core/dynamics/X87.h"

namespace korvaline {

namespace {


constexpr int MaxPairs = MaxSlots * (MaxSlots - 1) / 2;
constexpr int Chunk = 8;  // pairs taken at a time from the shared counter

// KernelThreads::Auto: whether the second core pays is a matter of the
// machine's load as much as of the size, so the time per pair of each way is
// kept (a moving average) and the faster one is used, the other being tried
// again now and then. Per calling thread; a step runs on one thread anyway.
class ThreadChoice {
 public:
  bool UseTwo()
  {
    ++m_steps;
    if (m_perPair[1] == 0) return true;
    if (m_perPair[0] == 0) return false;
    const bool twoIsFaster = m_perPair[1] < m_perPair[0];
    return (m_steps % RetryEvery == 0) ? !twoIsFaster : twoIsFaster;
  }
  void Record(bool two, double seconds, int pairs)
  {
    double& avg = m_perPair[two ? 1 : 0];
    const double x = seconds / pairs;
    avg = avg == 0 ? x : 0.75 * avg + 0.25 * x;
  }

 private:
  static constexpr unsigned RetryEvery = 32;
  double m_perPair[2] = {0, 0};  // seconds per pair: one thread, two threads
  unsigned m_steps = 0;
};
thread_local ThreadChoice t_threadChoice;

struct Term {
  Extended x, y, z;
};

// What depends only on the parameters and the mode, for one range p.
struct RangeValues {
  Extended q1029;  // 1.029 / p
  Extended q0129;  // 0.1029 / p
  Extended powQ;   // Power(0.1029 / p, −1)
  Extended q2058;  // 205.8 / p
};

struct Work {
  const State* s = nullptr;
  int n = 0;
  // Parameter values, hoisted out of the pair loop.
  Extended negM945 = 0;  // (−m) · 9.45
  Extended T1Zero = 0;   // the short-range term where it vanishes: (−m) · 9.45 · (+0)
  Extended K = 0;        // Power(10, −14) · 125 · 0.09 · 75
  Extended cSame = 0;    // pair factor for slots of equal parity (m)
  Extended cOther = 0;   // and of opposite parity (−1)
  Extended A3 = 0;
  RangeValues range[3]{};
  bool rangeMayVanish[3]{};  // the range lies where the vanishing bound is proven

  int pairCount = 0;
  std::uint8_t pairA[MaxPairs]{}, pairB[MaxPairs]{};
  std::atomic<int> next{0};
  unsigned flags[2]{};

  Term T[MaxSlots + 1][MaxSlots + 1]{};  // T[i][j]: the term on i from j
};

// The radial factor R and the terms of one pair (a < b, a moved). Every
// expression keeps the grouping of the literal law; see FastForces.h for why
// sharing does not change a bit.
template <class Probe>
inline void ComputePair(Work& w, int a, int b)
{
  const auto LnInline = [](Extended v) { return fast::Ln<Probe>(v); };
  const auto PowerFromLn = [](Extended e, Extended lnb) { return fast::PowerFromLn<Probe>(e, lnb); };
  const State& s = *w.s;
  const Extended dx = s.X[a] - s.X[b];
  const Extended dy = s.Y[a] - s.Y[b];
  const Extended dz = s.Z[a] - s.Z[b];
  const Extended r = x87::Sqrt(((dx * dx) + (dy * dy)) + (dz * dz));

  // Short-range term.
  Extended T1;
  if (ShortRangeVanishes(r)) {
    T1 = w.T1Zero;
  } else {
    const Extended x1 = 9.45L * r;
    const Extended lnX1 = LnInline(x1);
    T1 = w.negM945 * PowerFromLn(18, lnX1);
    T1 = T1 * ((19 * lnX1) + 1);
    T1 = T1 * PowerFromLn(-PowerFromLn(19, lnX1), lnX1);
  }

  // Long-range term.
  const Extended x2 = 0.09L * r;
  const Extended lnX2 = LnInline(x2);
  Extended T2 = w.K * PowerFromLn(-2, lnX2);
  T2 = T2 * (1 - lnX2);
  T2 = T2 * PowerFromLn(75 * PowerFromLn(-1, lnX2), lnX2);

  // Range terms.
  Extended y[3];
  bool vanishes[3];
  bool anyComputed = false;
  for (int k = 0; k < 3; ++k) {
    y[k] = w.range[k].q1029 * r;
    vanishes[k] = w.rangeMayVanish[k] && RangeVanishes(y[k]);
    anyComputed = anyComputed || !vanishes[k];
  }
  Extended Tp[3];
  if (anyComputed) {
    const Extended powR = PowerFromLn(-2, LnInline(r));
    for (int k = 0; k < 3; ++k) {
      if (vanishes[k]) {
        Tp[k] = 0;
        continue;
      }
      const RangeValues& g = w.range[k];
      const Extended lnY = LnInline(y[k]);
      const Extended shape = 2.5L - PowerFromLn(20, lnY);  // 2.5 − Power(y, 20), used twice
      Extended A = g.powQ * powR;
      A = A * shape;
      A = A * (1 - lnY);
      Extended B = PowerFromLn(18, lnY) * g.q2058;
      B = B * lnY;
      const Extended e = shape * PowerFromLn(-1, LnInline(g.q0129 * r));
      Tp[k] = (-(A - B)) * PowerFromLn(e, lnY);
    }
  } else {
    Tp[0] = Tp[1] = Tp[2] = 0;
  }

  Extended R = T1 - T2;
  R = R + Tp[0];
  R = R + Tp[1];
  R = R + Tp[2];

  const Extended c = ((a - b) % 2 == 0) ? w.cSame : w.cOther;
  const Extended A3 = w.A3;
  auto term = [&](Extended d) { return (((c * d) / r) * A3) * R; };

  Term& ta = w.T[a][b];
  ta.x = term(dx);
  ta.y = term(dy);
  ta.z = term(dz);
  if (b <= w.n) {
    // The literal term on b is exactly −(term on a) unless a difference is
    // zero; then both are zeros, perhaps of the same sign. That sign cannot
    // reach a sum: a sum starts at +0, x + (±0) = x for x ≠ 0, +0 + (±0) = +0,
    // and x + y is −0 only when both are −0, so no sum is ever −0 and a zero
    // term never changes one. NaN terms send the step to the literal law.
    Term& tb = w.T[b][a];
    tb.x = -ta.x;
    tb.y = -ta.y;
    tb.z = -ta.z;
  }
}

template <class Probe>
void PairJob(void* context, int participant)
{
  Work& w = *static_cast<Work*>(context);
  x87::ControlWordScope controlWord;  // a new thread's control word is not ours to assume
  x87::ClearFlags();
  for (;;) {
    const int start = w.next.fetch_add(Chunk, std::memory_order_relaxed);
    if (start >= w.pairCount) break;
    const int end = std::min(start + Chunk, w.pairCount);
    for (int p = start; p < end; ++p) ComputePair<Probe>(w, w.pairA[p], w.pairB[p]);
  }
  w.flags[participant] = x87::ReadErrorFlags();
}

Work& ScratchFor()
{
  // One per calling thread: steps on different threads do not share it.
  thread_local std::unique_ptr<Work> work;
  if (!work) work = std::make_unique<Work>();
  return *work;
}

}  // namespace

template <class Probe>
bool ComputeForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out)
{
  const int bodies = BodiesOf(s);
  n = std::clamp(n, 0, bodies);

  int present[MaxSlots];
  int presentCount = 0;
  for (int j = 1; j <= bodies; ++j)
    if (s.isPresent(j)) present[presentCount++] = j;

  Work& w = ScratchFor();
  w.s = &s;
  w.n = n;
  w.pairCount = 0;
  for (int ia = 0; ia < presentCount && present[ia] <= n; ++ia)
    for (int ib = ia + 1; ib < presentCount; ++ib) {
      w.pairA[w.pairCount] = static_cast<std::uint8_t>(present[ia]);
      w.pairB[w.pairCount] = static_cast<std::uint8_t>(present[ib]);
      ++w.pairCount;
    }

  x87::ControlWordScope controlWord;
  unsigned flags = 0;
  if (w.pairCount > 0) {
    x87::ClearFlags();
    const int m = ModeSign(taoscope);
    w.negM945 = static_cast<Extended>(-m) * 9.45L;
    w.T1Zero = w.negM945 * 0.0L;
    w.cSame = static_cast<Extended>(PairSign(1, 1, taoscope) * m);
    w.cOther = static_cast<Extended>(PairSign(1, 2, taoscope) * m);
    w.A3 = s.A3;
    Extended K = fast::PowerFromLn<Probe>(-14, fast::Ln<Probe>(10));
    K = K * 125;
    K = K * 0.09L;
    K = K * 75;
    w.K = K;
    const Extended ranges[3] = {s.B3, s.C3, s.D3};
    for (int k = 0; k < 3; ++k) {
      const Extended p = ranges[k];
      RangeValues& g = w.range[k];
      g.q1029 = 1.029L / p;
      g.q0129 = 0.1029L / p;
      g.powQ = fast::PowerFromLn<Probe>(-1, fast::Ln<Probe>(g.q0129));
      g.q2058 = 205.8L / p;
      w.rangeMayVanish[k] = RangeMayVanish(p);
    }
    flags |= x87::ReadErrorFlags();

    w.next.store(0, std::memory_order_relaxed);
    w.flags[0] = w.flags[1] = 0;
    const bool choose = threads == KernelThreads::Auto && w.pairCount >= TwoThreadPairs;
    const bool two = threads == KernelThreads::Two || (choose && t_threadChoice.UseTwo());
    const auto start = std::chrono::steady_clock::now();
    detail::PairWorker* helper = two ? detail::PairWorker::TryAcquire() : nullptr;
    if (helper) {
      helper->Run(&PairJob<Probe>, &w);
      helper->Release();
    } else {
      PairJob<Probe>(&w, 0);
    }
    if (choose) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      t_threadChoice.Record(helper != nullptr, took.count(), w.pairCount);
    }
    flags |= w.flags[0] | w.flags[1];
  }

  // Each sum from +0, partners in ascending order.
  x87::ClearFlags();
  for (int ii = 0; ii < presentCount && present[ii] <= n; ++ii) {
    const int i = present[ii];
    Extended sx = 0, sy = 0, sz = 0;
    for (int jj = 0; jj < presentCount; ++jj) {
      const int j = present[jj];
      if (j == i) continue;
      const Term& t = w.T[i][j];
      sx = sx + t.x;
      sy = sy + t.y;
      sz = sz + t.z;
    }
    out.X[i] = sx;
    out.Y[i] = sy;
    out.Z[i] = sz;
  }
  flags |= x87::ReadErrorFlags();
  if (flags) return false;

  for (int ii = 0; ii < presentCount && present[ii] <= n; ++ii) {
    const int i = present[ii];
    if (std::isnan(out.X[i]) || std::isnan(out.Y[i]) || std::isnan(out.Z[i])) return false;
  }
  return true;
}

namespace {
thread_local detail::KernelOperands* t_record = nullptr;
struct RecordingProbe {
  static void Log(Extended x, Extended y) { t_record->logs.push_back({x, y}); }
  static void Exp2m1(Extended d) { t_record->exps.push_back(d); }
};
}  // namespace

bool ComputeFastForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out)
{
  return ComputeForces<fast::NoProbe>(s, n, taoscope, threads, out);
}

namespace detail {
bool RecordKernelOperands(const State& s, int n, bool taoscope, KernelOperands& out)
{
  out.logs.clear();
  out.exps.clear();
  t_record = &out;
  SlotForces forces;
  const bool ok = ComputeForces<RecordingProbe>(s, n, taoscope, KernelThreads::One, forces);
  t_record = nullptr;
  return ok;
}
}  // namespace detail

}  // namespace korvaline

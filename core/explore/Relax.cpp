#include "core/explore/Relax.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/dynamics/Energy.h"
#include "core/dynamics/Stepping.h"
#include "core/dynamics/X87.h"
#include "core/explore/Forces.h"
#include "core/explore/Lbfgs.h"

namespace korvaline {
namespace {

// The constants of the papers; both share f_inc, f_dec, f_α and Δt_max.
constexpr Extended FInc = 1.1L;
constexpr Extended FDec = 0.5L;
constexpr Extended FAlpha = 0.99L;
constexpr Extended MaxStepFactor = 10;
// Fire.
constexpr int NMin = 5;
constexpr Extended AlphaStart = 0.1L;
// Fire2.
constexpr int NDelay = 20;
constexpr Extended Alpha2Start = 0.25L;
constexpr Extended MinStepFactor = 0.02L;

struct Vectors {
  ExtSlots X{}, Y{}, Z{};
};

// What FIRE carries from step to step.
struct FireState {
  Vectors velocity;
  Extended dt = 0, dtMax = 0, dtMin = 0, alpha = AlphaStart;
  int stepsDownhill = 0;
  bool first = true;  // Fire: the paper's first step has no power to look at
};

// One FIRE step into `next` (positions) and `fire`; the state's positions
// are read, not written. Out of line so that its arithmetic stays between
// the clearing and the reading of the status flags around the call.
__attribute__((noinline)) void FireStep(const State& s, int n, const SlotForces& f, FireState& fire,
                                        Vectors& next)
{
  Vectors& v = fire.velocity;
  if (!fire.first) {
    Extended power = 0, vv = 0, ff = 0;
    for (int i = 1; i <= n; ++i) {
      if (!s.isPresent(i)) continue;
      power += (f.X[i] * v.X[i] + f.Y[i] * v.Y[i]) + f.Z[i] * v.Z[i];
      vv += (v.X[i] * v.X[i] + v.Y[i] * v.Y[i]) + v.Z[i] * v.Z[i];
      ff += (f.X[i] * f.X[i] + f.Y[i] * f.Y[i]) + f.Z[i] * f.Z[i];
    }
    if (power > 0) {
      // Turn the velocity towards the force, keeping its length.
      const Extended keep = 1 - fire.alpha;
      const Extended turn = fire.alpha * (std::sqrt(vv) / std::sqrt(ff));
      for (int i = 1; i <= n; ++i) {
        if (!s.isPresent(i)) continue;
        v.X[i] = keep * v.X[i] + turn * f.X[i];
        v.Y[i] = keep * v.Y[i] + turn * f.Y[i];
        v.Z[i] = keep * v.Z[i] + turn * f.Z[i];
      }
      if (++fire.stepsDownhill > NMin) {
        fire.dt = std::min(fire.dt * FInc, fire.dtMax);
        fire.alpha *= FAlpha;
      }
    } else {
      v = Vectors{};
      fire.dt *= FDec;
      fire.alpha = AlphaStart;
      fire.stepsDownhill = 0;
    }
  }
  fire.first = false;
  const Extended dt = fire.dt;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    v.X[i] = v.X[i] + f.X[i] * dt;
    v.Y[i] = v.Y[i] + f.Y[i] * dt;
    v.Z[i] = v.Z[i] + f.Z[i] * dt;
    next.X[i] = s.X[i] + v.X[i] * dt;
    next.Y[i] = s.Y[i] + v.Y[i] * dt;
    next.Z[i] = s.Z[i] + v.Z[i] * dt;
  }
}

// One Fire2 step into `next` and `fire`, as FireStep; `made` is the number
// of steps made before this one.
__attribute__((noinline)) void Fire2Step(const State& s, int n, const SlotForces& f, std::int64_t made,
                                         FireState& fire, Vectors& next)
{
  Vectors& v = fire.velocity;
  Extended power = 0;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    power += (f.X[i] * v.X[i] + f.Y[i] * v.Y[i]) + f.Z[i] * v.Z[i];
  }
  if (power > 0) {
    for (int i = 1; i <= n; ++i) {
      if (!s.isPresent(i)) continue;
      next.X[i] = s.X[i];
      next.Y[i] = s.Y[i];
      next.Z[i] = s.Z[i];
    }
    if (++fire.stepsDownhill > NDelay) {
      fire.dt = std::min(fire.dt * FInc, fire.dtMax);
      fire.alpha *= FAlpha;
    }
  } else {
    // Uphill: the last move overshot the valley's floor, which lies about
    // halfway back along it (the start's zero velocity makes this nothing).
    const Extended back = 0.5L * fire.dt;
    for (int i = 1; i <= n; ++i) {
      if (!s.isPresent(i)) continue;
      next.X[i] = s.X[i] - back * v.X[i];
      next.Y[i] = s.Y[i] - back * v.Y[i];
      next.Z[i] = s.Z[i] - back * v.Z[i];
    }
    v = Vectors{};
    fire.stepsDownhill = 0;
    // Early uphill steps are the start finding its way, not a sign that Δt
    // is too long.
    if (made >= NDelay) {
      const Extended shorter = fire.dt * FDec;
      if (shorter >= fire.dtMin) fire.dt = shorter;
      fire.alpha = Alpha2Start;
    }
  }
  const Extended dt = fire.dt;
  Extended vv = 0, ff = 0;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    v.X[i] = v.X[i] + f.X[i] * dt;
    v.Y[i] = v.Y[i] + f.Y[i] * dt;
    v.Z[i] = v.Z[i] + f.Z[i] * dt;
    vv += (v.X[i] * v.X[i] + v.Y[i] * v.Y[i]) + v.Z[i] * v.Z[i];
    ff += (f.X[i] * f.X[i] + f.Y[i] * f.Y[i]) + f.Z[i] * f.Z[i];
  }
  // The turn comes after the kick here, so that the velocity it turns is the
  // one the positions move with. A length that overflowed has raised its
  // flag already; turning with it would add an invalid ∞/∞ to the report.
  if (ff > 0 && std::isfinite(vv) && std::isfinite(ff)) {
    const Extended keep = 1 - fire.alpha;
    const Extended turn = fire.alpha * (std::sqrt(vv) / std::sqrt(ff));
    for (int i = 1; i <= n; ++i) {
      if (!s.isPresent(i)) continue;
      v.X[i] = keep * v.X[i] + turn * f.X[i];
      v.Y[i] = keep * v.Y[i] + turn * f.Y[i];
      v.Z[i] = keep * v.Z[i] + turn * f.Z[i];
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    next.X[i] = next.X[i] + v.X[i] * dt;
    next.Y[i] = next.Y[i] + v.Y[i] * dt;
    next.Z[i] = next.Z[i] + v.Z[i] * dt;
  }
}

void MoveTo(State& s, int n, const Vectors& p)
{
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    s.X[i] = s.XNew[i] = s.DisplayX[i] = p.X[i];
    s.Y[i] = s.YNew[i] = s.DisplayY[i] = p.Y[i];
    s.Z[i] = s.ZNew[i] = s.DisplayZ[i] = p.Z[i];
  }
}

}  // namespace

Extended FireStartStep(const Configuration& c)
{
  return std::isfinite(c.dt) && c.dt > 0 ? c.dt : DefaultFireStep;
}

const char* RelaxMethodName(RelaxMethod method)
{
  switch (method) {
    case RelaxMethod::Fire:
      return "fire";
    case RelaxMethod::Fire2:
      return "fire2";
    case RelaxMethod::Lbfgs:
      return "lbfgs";
  }
  return "";
}

const char* RelaxStopName(RelaxStop stop)
{
  switch (stop) {
    case RelaxStop::Converged:
      return "converged";
    case RelaxStop::StepLimit:
      return "step limit";
    case RelaxStop::Stopped:
      return "stopped";
    case RelaxStop::FloatError:
      return "floating-point error";
  }
  return "";
}

std::optional<RelaxMethod> RelaxMethodNamed(std::string_view name)
{
  for (const RelaxMethod method : RelaxMethods)
    if (name == RelaxMethodName(method)) return method;
  return std::nullopt;
}

struct Relaxation::Fire {
  FireState state;
  SlotForces forces;
  Vectors next;
};

struct Relaxation::Lbfgs {
  Lbfgs(const State& s, int n, Extended firstScale)
      : slots(PresentSlots(s, n)), minimiser(firstScale, LbfgsMaxMove, LbfgsMemory)
  {
  }

  static std::vector<int> PresentSlots(const State& s, int n)
  {
    std::vector<int> present;
    for (int i = 1; i <= n; ++i)
      if (s.isPresent(i)) present.push_back(i);
    return present;
  }
  // The coordinates of the moved slots, three by three.
  std::vector<Extended> coordinates(const State& s) const
  {
    std::vector<Extended> x;
    x.reserve(3 * slots.size());
    for (const int i : slots) x.insert(x.end(), {s.X[i], s.Y[i], s.Z[i]});
    return x;
  }
  std::vector<Extended> gradient() const
  {
    std::vector<Extended> g;
    g.reserve(3 * slots.size());
    for (const int i : slots) g.insert(g.end(), {-forces.X[i], -forces.Y[i], -forces.Z[i]});
    return g;
  }

  std::vector<int> slots;
  LbfgsMinimiser minimiser;
  SlotForces forces;
  bool started = false;
};

Relaxation::Relaxation(State& s, RelaxSettings settings)
    : m_state(s), m_settings(std::move(settings)), m_fire(std::make_unique<Fire>())
{
  x87::ControlWordScope controlWord;
  ZeroVelocities(s);
  m_movedSlots = MovedSlots(s, false);
  FireState& fire = m_fire->state;
  fire.dt = m_settings.startStep ? *m_settings.startStep : FireStartStep(s);
  fire.dtMax = MaxStepFactor * fire.dt;
  fire.dtMin = MinStepFactor * fire.dt;
  if (m_settings.method == RelaxMethod::Fire2) fire.alpha = Alpha2Start;
  if (m_settings.method == RelaxMethod::Lbfgs)
    m_lbfgs = std::make_unique<Lbfgs>(s, m_movedSlots, fire.dtMax * fire.dtMax);
  m_result.largestForce = std::numeric_limits<Extended>::quiet_NaN();
}

Relaxation::~Relaxation() = default;

bool Relaxation::end(RelaxStop stop)
{
  m_result.stop = stop;
  m_finished = true;
  return false;
}

bool Relaxation::advance()
{
  if (m_finished) return false;
  x87::ControlWordScope controlWord;
  return m_lbfgs ? advanceLbfgs() : advanceFire();
}

bool Relaxation::advanceLbfgs()
{
  State& s = m_state;
  const int n = m_movedSlots;
  RelaxResult& result = m_result;
  Lbfgs& q = *m_lbfgs;

  // The state holds the trial: the positions of the last completed step.
  ++result.forceEvaluations;
  try {
    ComputeForces(s, n, m_settings.taoscope, m_settings.threads, q.forces);
  } catch (const FloatError& e) {
    result.error = e;
    return end(RelaxStop::FloatError);
  }
  result.largestForce = LargestForceComponent(s, n, q.forces);
  if (result.largestForce < m_settings.fmax) return end(RelaxStop::Converged);
  if (result.steps >= m_settings.maxSteps) return end(RelaxStop::StepLimit);
  if (m_settings.stopRequested && m_settings.stopRequested()) return end(RelaxStop::Stopped);

  x87::ClearFlags();
  const Extended energy = ComputeEnergies(s, m_settings.taoscope).potential;
  if (!q.started) {
    q.minimiser.start(q.coordinates(s), q.gradient(), energy);
    q.started = true;
  } else {
    q.minimiser.judge(q.gradient(), energy);
  }
  if (const unsigned flags = x87::ReadErrorFlags()) {
    result.error = x87::ErrorOf(flags);
    return end(RelaxStop::FloatError);
  }
  const std::vector<Extended>& x = q.minimiser.trial();
  for (std::size_t k = 0; k < q.slots.size(); ++k) {
    const int i = q.slots[k];
    s.X[i] = s.XNew[i] = s.DisplayX[i] = x[3 * k];
    s.Y[i] = s.YNew[i] = s.DisplayY[i] = x[3 * k + 1];
    s.Z[i] = s.ZNew[i] = s.DisplayZ[i] = x[3 * k + 2];
  }
  ++result.steps;
  if (m_settings.onStep) m_settings.onStep(result.steps, result.largestForce);
  return true;
}

bool Relaxation::advanceFire()
{
  State& s = m_state;
  const int n = m_movedSlots;
  RelaxResult& result = m_result;

  // The forces at the positions of the last completed step belong to the
  // next step: when they fail, those positions are what is left.
  ++result.forceEvaluations;
  try {
    ComputeForces(s, n, m_settings.taoscope, m_settings.threads, m_fire->forces);
  } catch (const FloatError& e) {
    result.error = e;
    return end(RelaxStop::FloatError);
  }
  result.largestForce = LargestForceComponent(s, n, m_fire->forces);
  if (result.largestForce < m_settings.fmax) return end(RelaxStop::Converged);
  if (result.steps >= m_settings.maxSteps) return end(RelaxStop::StepLimit);
  if (m_settings.stopRequested && m_settings.stopRequested()) return end(RelaxStop::Stopped);

  FireState trial = m_fire->state;
  x87::ClearFlags();
  if (m_settings.method == RelaxMethod::Fire2)
    Fire2Step(s, n, m_fire->forces, result.steps, trial, m_fire->next);
  else
    FireStep(s, n, m_fire->forces, trial, m_fire->next);
  if (const unsigned flags = x87::ReadErrorFlags()) {
    result.error = x87::ErrorOf(flags);
    return end(RelaxStop::FloatError);
  }
  m_fire->state = trial;
  MoveTo(s, n, m_fire->next);
  ++result.steps;
  if (m_settings.onStep) m_settings.onStep(result.steps, result.largestForce);
  return true;
}

RelaxResult Relax(State& s, const RelaxSettings& settings)
{
  Relaxation relaxation(s, settings);
  while (relaxation.advance()) {
  }
  return relaxation.result();
}

}  // namespace korvaline

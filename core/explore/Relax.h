#pragma once
// Relaxation to a local minimum of the potential energy (RelaxMethod): by a
// quasi-Newton minimiser (Lbfgs.h), or by damped dynamics whose velocity is
// turned towards the force, whose time step grows while the motion goes
// downhill and which stops dead when it goes uphill: FIRE, the fast inertial
// relaxation engine, in one of two forms.
//
// The forces are those of a run in the chosen mode, bit for bit (Forces.h);
// the energy they are the gradient of is the energy plot's potential
// (Energy.h). Only the slots a plain pass moves (slots 1..MovedSlots(s,
// false) that are present) move; every other slot stays where it is, as in a
// run. Every value is Extended and the x87 unit runs at full precision.
//
// Both forms of FIRE integrate with semi-implicit Euler and unit masses,
// u := u + F·Δt, then x := x + u·Δt, and look at the power P = F·u of the
// velocity the last step left against the forces at its positions.
//
// Fire (Bitzek, Koskinen, Gähler, Moseler, Gumbsch, Phys. Rev. Lett. 97,
// 170201, 2006): when P > 0 the velocity is turned, u := (1 − α)u + α|u|F̂,
// and after more than N_min = 5 such steps in a row Δt := min(Δt·f_inc,
// Δt_max) and α := α·f_α; when P <= 0, u := 0, Δt := Δt·f_dec, α := α_start.
// Then the Euler step. f_inc = 1.1, f_dec = 0.5, α_start = 0.1, f_α = 0.99,
// Δt_max = 10·Δt_start.
//
// Fire2 (Guénolé, Nöhring, Vaid, Houllé, Xie, Prakash, Bitzek, Comput. Mater.
// Sci. 175, 109584, 2020), its semi-implicit form: when P > 0, after more than
// N_delay = 20 such steps in a row Δt := min(Δt·f_inc, Δt_max) and
// α := α·f_α; when P <= 0 the last move is half undone, x := x − ½Δt·u with
// the Δt it was made with, u := 0, and — once N_delay steps have been made
// since the start — Δt := Δt·f_dec unless that would fall below Δt_min, and
// α := α_start. Then u := u + F·Δt, the turn u := (1 − α)u + α|u|F̂ of the
// velocity just updated (none when F = 0), and x := x + u·Δt. The forces are
// not measured again after the half step back: the step uses those of the
// positions it starts from, as the paper's algorithm does. f_inc = 1.1,
// f_dec = 0.5, α_start = 0.25, f_α = 0.99, Δt_max = 10·Δt_start, Δt_min =
// 0.02·Δt_start. The paper's stop after 2000 uphill steps in a row is left
// to maxSteps.
//
// Lbfgs (Lbfgs.h): a quasi-Newton minimiser with a line search on the
// energy and, where the energy's rounding hides the change, on the slopes
// along the step. Its steps are its trials: each moves to trial positions,
// which the next turn measures (forces, and the energy plot's potential) and
// its line search accepts or refuses; a refused trial's next step starts from
// the last accepted positions again. Its first step scale is Δt_max² = (10·Δt_start)²,
// FIRE's longest step from rest per unit of force; it keeps LbfgsMemory
// curvature pairs and moves no gravon further than LbfgsMaxMove in one step.
//
// Δt_start is the configuration's dt when that is a positive finite number —
// the step a run of this configuration is known to take stably, which is the
// step both papers start from — and DefaultFireStep otherwise (a zero or
// negative dt makes sense to a run, not to a minimiser).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/Errors.h"
#include "core/Extended.h"
#include "core/State.h"
#include "core/dynamics/FastForces.h"

namespace korvaline {

// Δt_start when the configuration has no usable dt.
constexpr Extended DefaultFireStep = 0.001L;

// The start step FIRE takes for `c` (see above).
Extended FireStartStep(const Configuration& c);

enum class RelaxMethod {
  Fire,   // Bitzek et al. 2006
  Fire2,  // Guénolé et al. 2020
  Lbfgs,  // Nocedal 1980, with a line search on the slope
};

constexpr RelaxMethod RelaxMethods[] = {RelaxMethod::Fire, RelaxMethod::Fire2, RelaxMethod::Lbfgs};

// The longest move of one gravon in one Lbfgs step: under the radius of the
// law's flat core (its short-range term is fixed at 1/9.45, whatever the
// ranges), so that one step cannot carry a gravon across a well.
constexpr Extended LbfgsMaxMove = 0.02L;
// The curvature pairs an Lbfgs relaxation keeps: more than the coordinates of
// 60 gravons, so that the memory learns a well's every direction before it
// forgets one (fewer made relaxations on random starts several times longer;
// docs/relax.md).
constexpr std::size_t LbfgsMemory = 200;

// What the window, korvaline-cli relax and the search use unless told
// otherwise: the one that needed fewer force evaluations on random starts
// (docs/relax.md).
constexpr RelaxMethod DefaultRelaxMethod = RelaxMethod::Lbfgs;

// "fire", "fire2" and "lbfgs": the names korvaline-cli takes.
const char* RelaxMethodName(RelaxMethod method);
// The method of that name, if any.
std::optional<RelaxMethod> RelaxMethodNamed(std::string_view name);

struct RelaxSettings {
  RelaxMethod method = DefaultRelaxMethod;
  bool taoscope = false;  // the mode of the force law
  // Done when the largest force component on a moved gravon is below this.
  Extended fmax = 1e-10L;
  // The most steps made; 0 only measures the forces.
  std::int64_t maxSteps = 100000;
  // Δt_start; none: FireStartStep.
  std::optional<Extended> startStep;
  // How the fast kernel uses the cores; callers that run several
  // relaxations side by side give each one core.
  KernelThreads threads = KernelThreads::Auto;
  // Asked after every step; true ends the relaxation there.
  std::function<bool()> stopRequested;
  // Told after every completed step: the number of steps made so far and the
  // largest force component before that step.
  std::function<void(std::int64_t steps, Extended largestForce)> onStep;
};

enum class RelaxStop {
  Converged,   // the largest force component fell below fmax
  StepLimit,   // maxSteps steps were made first
  Stopped,     // stopRequested said so
  FloatError,  // the force law or the update failed (see RelaxResult::error)
};

// Why a relaxation stopped, as the command line prints it: "converged",
// "step limit", "stopped", "floating-point error".
const char* RelaxStopName(RelaxStop stop);

struct RelaxResult {
  RelaxStop stop = RelaxStop::StepLimit;
  std::int64_t steps = 0;  // completed steps
  // Calls of the force law, a failing one included (it cost the work of an
  // evaluation, and more: the literal law finds its error). Every turn
  // measures the forces once, before its step, so an ended relaxation has
  // made steps + 1 however it ended.
  std::int64_t forceEvaluations = 0;
  // The largest force component on a moved gravon at the final positions
  // (after a FloatError: at the last positions whose forces were computed;
  // NaN before any).
  Extended largestForce = 0;
  std::optional<korvaline::FloatError> error;
};

// Relaxes `s` in place. Velocities of every used slot are set to 0 first (the
// minimiser's own velocities are not the configuration's) and stay 0; the
// moved slots' committed, working and display positions are the new ones
// after every completed step. Never throws FloatError: a floating-point error
// ends the relaxation with RelaxStop::FloatError, the error of the first
// failing operation (for the forces, in the literal law's order), and the
// positions of the last completed step.
RelaxResult Relax(State& s, const RelaxSettings& settings);

// The same relaxation made one turn at a time, for a caller that has other
// work between the steps (the window's event loop). Relax(s, settings) is
//   Relaxation r(s, settings); while (r.advance()) {}
// bit for bit. A caller that simply stops calling advance() leaves `s` at the
// last completed step, as stopRequested would.
class Relaxation {
 public:
  // Begins relaxing `s`, which must outlive this object and which nobody else
  // moves meanwhile: velocities of every used slot are set to 0, and the
  // slots that move are those a plain pass moves now.
  Relaxation(State& s, RelaxSettings settings);
  ~Relaxation();
  Relaxation(const Relaxation&) = delete;
  Relaxation& operator=(const Relaxation&) = delete;

  // One turn: the forces at the positions of the last completed step, then
  // either the end (converged, the step limit, stopRequested, a
  // floating-point error; see Relax) or one step to new positions. Returns
  // whether the relaxation goes on; once it has ended, a call changes
  // nothing and returns false. Never throws FloatError.
  bool advance();

  const RelaxSettings& settings() const { return m_settings; }
  bool finished() const { return m_finished; }
  // Steps made so far and, once finished, why it ended.
  const RelaxResult& result() const { return m_result; }

 private:
  struct Fire;   // what FIRE carries from step to step
  struct Lbfgs;  // what the quasi-Newton minimiser carries

  bool advanceFire();
  bool advanceLbfgs();
  bool end(RelaxStop stop);

  State& m_state;
  RelaxSettings m_settings;
  int m_movedSlots = 0;
  RelaxResult m_result;
  bool m_finished = false;
  std::unique_ptr<Fire> m_fire;
  std::unique_ptr<Lbfgs> m_lbfgs;
};

}  // namespace korvaline

// Forces, energies and runs: the very calls of a run's step
// (core/dynamics/Stepping.h) and of korvaline-cli run.

#include <chrono>
#include <optional>

#include "core/dynamics/Energy.h"
#include "core/dynamics/FastForces.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/Stepping.h"
#include "core/dynamics/X87.h"
#include "core/explore/Forces.h"
#include "python/src/Bindings.h"
#include "python/src/SignalPoll.h"

namespace korvaline::python {
namespace {

// The forces a step reads, on every present slot: the fast kernel, and where
// it declines the literal law slot by slot and axis by axis, which raises
// the FloatError a run would. Slots a run leaves in place get the law's
// force on them too.
SlotForces RunForces(const State& s, bool taoscope)
{
  const int n = UsedSlotCount(s);
  SlotForces f;
  x87::ControlWordScope controlWord;
  if (ComputeFastForces(s, n, taoscope, KernelThreads::Auto, f)) return f;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    f.X[i] = LiteralForce(s, i, Axis::X, taoscope);
    f.Y[i] = LiteralForce(s, i, Axis::Y, taoscope);
    f.Z[i] = LiteralForce(s, i, Axis::Z, taoscope);
  }
  return f;
}

// With `flat`, a pair closer than FlatDistance is the law's limit, no
// force, as in a relaxation (core/explore/Forces.h); the same bits otherwise.
py::array Forces(const ConfigurationObject& c, bool taoscope, bool flat)
{
  SlotForces f;
  {
    py::gil_scoped_release release;
    if (flat)
      ComputeForces(c.state, UsedSlotCount(c.state), taoscope, KernelThreads::Auto, f);
    else
      f = RunForces(c.state, taoscope);
  }
  return Rows(PresentSlots(c.state), f.X, f.Y, f.Z);
}

// The literal definition, component by component (ForceLaw.h): what the fast
// kernel's tests compare with.
py::array LiteralForces(const ConfigurationObject& c, bool taoscope)
{
  SlotForces f;
  {
    py::gil_scoped_release release;
    x87::ControlWordScope controlWord;
    for (int i : PresentSlots(c.state)) {
      f.X[i] = ForceX(c.state, i, taoscope);
      f.Y[i] = ForceY(c.state, i, taoscope);
      f.Z[i] = ForceZ(c.state, i, taoscope);
    }
  }
  return Rows(PresentSlots(c.state), f.X, f.Y, f.Z);
}

py::tuple EnergiesOf(const ConfigurationObject& c, bool taoscope)
{
  const Energies e = ComputeEnergies(c.state, taoscope);
  return py::make_tuple(LongDouble(e.kinetic), LongDouble(e.potential), LongDouble(e.total));
}

// korvaline-cli run's loop: RunPass after RunPass, the counter going on
// from the configuration's passes; a FloatError ends it with the state of
// the last completed pass, and so does Ctrl-C.
py::object Run(const ConfigurationObject& c, std::int64_t passes, bool cool, bool warm, bool construction,
               bool taoscope, const py::object& dt)
{
  if (passes < 0 || passes > INT32_MAX) throw py::value_error("passes must be 0 .. 2147483647");
  State s = c.state;
  if (!dt.is_none()) s.dt = ToExtended(dt, "dt");
  const PassSwitches switches{construction, cool, warm, taoscope};
  SignalPoll poll;
  std::optional<FloatError> error;
  std::int64_t made = 0;
  {
    py::gil_scoped_release release;
    std::int32_t counter = s.passCount;
    try {
      for (; made < passes; ++made) {
        if (poll.stopRequested()) break;
        counter = RunPass(s, switches, counter);
      }
    } catch (const FloatError& e) {
      error = e;
    }
  }
  if (error) RaiseFloatError(*error, std::move(s), "passes", made);
  if (poll.interrupted()) poll.raise("configuration", NewConfiguration(std::move(s)));
  return NewConfiguration(std::move(s));
}

// Seconds per force evaluation of the engine alone, on `c`, over `calls`
// calls: what bench/python_forces_bench.py compares a call from Python with.
double EngineForceSeconds(const ConfigurationObject& c, bool taoscope, std::int64_t calls)
{
  if (calls < 1) throw py::value_error("calls must be 1 or more");
  py::gil_scoped_release release;
  Extended sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t k = 0; k < calls; ++k) {
    const SlotForces f = RunForces(c.state, taoscope);
    sink += f.X[1];
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  x87::Settle(sink);
  return took.count() / static_cast<double>(calls);
}

}  // namespace

void BindDynamics(py::module_& m)
{
  m.def(
      "forces", &Forces, py::arg("configuration"), py::arg("taoscope") = false, py::arg("flat") = false,
      "The force on every present gravon, (n, 3) numpy.longdouble in slot order: exactly what a run's step "
      "reads (the fast kernel, the literal law where it declines). Raises FloatError where a run would. With "
      "flat=True, gravons that coincide (closer than 2^-1000) exert the law's limit, no force, as in "
      "relax(), "
      "where a run stops with \"Floating point division by zero\"; every other force is the same.");
  m.def("_literal_forces", &LiteralForces, py::arg("configuration"), py::arg("taoscope") = false,
        "The forces by the literal definition, component by component (for the tests).");
  m.def("_energies", &EnergiesOf, py::arg("configuration"), py::arg("taoscope") = false);
  m.def("run", &Run, py::arg("configuration"), py::arg("passes"), py::arg("cool") = false,
        py::arg("warm") = false, py::arg("construction") = false, py::arg("taoscope") = false,
        py::arg("dt") = py::none(),
        "Makes `passes` passes of the run loop exactly as korvaline-cli run does (RunPass with the same "
        "switches) and returns the new Configuration, whose write() gives the bytes run -o writes. The input "
        "is not changed; the result's passes count on from the input's. The engine works without the GIL. A "
        "floating-point error raises FloatError with `configuration` (the state of the last completed pass) "
        "and `passes` (the passes completed in this call); Ctrl-C stops at the next pass boundary and raises "
        "KeyboardInterrupt with `configuration`, the passes made.");
  m.def("_engine_force_seconds", &EngineForceSeconds, py::arg("configuration"), py::arg("taoscope") = false,
        py::arg("calls") = 1000);
}

}  // namespace korvaline::python

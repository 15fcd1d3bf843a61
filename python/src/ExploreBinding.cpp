// Relaxation and the search for low minima: core/explore as korvaline-cli
// relax and search set it up.

#include <exception>
#include <future>
#include <optional>
#include <string>

#include "core/dynamics/Energy.h"
#include "core/dynamics/Stepping.h"
#include "core/explore/Relax.h"
#include "core/explore/Search.h"
#include "figures/Figures.h"
#include "files/VarRecord.h"
#include "python/src/Bindings.h"
#include "python/src/SignalPoll.h"

namespace korvaline::python {
namespace {

// The time step of a random start, as korvaline-cli search gives it.
constexpr Extended DefaultSearchDt = 0.001L;

RelaxMethod MethodNamed(const std::string& name)
{
  const std::optional<RelaxMethod> method = RelaxMethodNamed(name);
  if (!method) throw py::value_error("method must be 'lbfgs', 'fire' or 'fire2', not '" + name + "'");
  return *method;
}

// Zero and negative numbers are refused; NaN is already refused by ToExtended. Infinity passes.
Extended PositiveReal(const py::handle& value, const std::string& what)
{
  const Extended v = ToExtended(value, what);
  if (!(v > 0)) throw py::value_error(what + " must be positive");
  return v;
}

py::object Relax(const ConfigurationObject& c, const py::object& fmax, std::int64_t maxSteps, bool taoscope,
                 const std::string& method, const py::object& dt, bool fullOutput)
{
  // max_steps may be 0.
  if (maxSteps < 0) throw py::value_error("max_steps cannot be negative");
  RelaxSettings settings;
  settings.fmax = PositiveReal(fmax, "fmax");
  settings.maxSteps = maxSteps;
  settings.taoscope = taoscope;
  settings.method = MethodNamed(method);
  // Without dt, the start step stays as RelaxSettings gives it.
  if (!dt.is_none()) settings.startStep = PositiveReal(dt, "dt");
  State s = c.state;
  // The potential energy is taken from the copy before Relax changes it, for energy_before.
  const Extended before = ComputeEnergies(s, taoscope).potential;
  SignalPoll poll;
  // The hook holds `poll` by reference. poll lives until this function returns, so it outlives the
  // Relax call.
  settings.stopRequested = [&poll] { return poll.stopRequested(); };
  RelaxResult result;
  {
    py::gil_scoped_release release;
    result = korvaline::Relax(s, settings);
  }
  // On a floating-point error, the exception carries the state as Relax left it and the steps it
  // made.
  if (result.error) RaiseFloatError(*result.error, std::move(s), "steps", result.steps);
  if (poll.interrupted()) poll.raise("configuration", NewConfiguration(s));
  py::object relaxed = NewConfiguration(s);
  if (!fullOutput) return relaxed;
  py::dict info;
  info["energy_before"] = LongDouble(before);
  // energy_after is computed on the relaxed state.
  info["energy_after"] = LongDouble(ComputeEnergies(s, taoscope).potential);
  info["largest_force"] = LongDouble(result.largestForce);
  info["steps"] = result.steps;
  info["stopped_by"] = RelaxStopName(result.stop);
  info["evaluations"] = result.forceEvaluations;
  return py::make_tuple(relaxed, info);
}

// Counts the present slots among 1..MovedSlots(s, false), calling MovedSlots again at each
// iteration.
int CountMoved(const State& s)
{
  int count = 0;
  for (int i = 1; i <= MovedSlots(s, false); ++i) count += s.isPresent(i) ? 1 : 0;
  return count;
}

// The configuration of a minimum, as korvaline-cli search writes it: the
// start's with the minimum's positions and every velocity 0.
State StateOf(const State& start, const SearchSettings& settings, const Minimum& m)
{
  State s = MinimumConfiguration(start, settings, m);
  StateToVarRec(s);
  return s;
}

// Pools the minima kept by every walker, moving them out of `reports`, and RankMinima limits them
// to settings.keep. Each entry is a tuple of energy, configuration, walker, hop and largest force.
py::list Minima(const State& start, const SearchSettings& settings, std::vector<WalkerReport>& reports)
{
  std::vector<Minimum> found;
  for (WalkerReport& report : reports)
    for (Minimum& m : report.kept) found.push_back(std::move(m));
  py::list out;
  for (const Minimum& m : RankMinima(std::move(found), settings.keep))
    out.append(py::make_tuple(LongDouble(m.energy), NewConfiguration(StateOf(start, settings, m)), m.walker,
                              m.hop, LongDouble(m.largestForce)));
  return out;
}

py::list Search(const py::object& gravons, std::int32_t walkers, std::int32_t hops, std::uint64_t seed,
                bool taoscope, const py::object& start, bool grow, const py::object& temperature,
                std::int64_t keep, const py::object& density, const py::object& fmax, std::int64_t maxSteps,
                const std::string& method, int jobs)
{
  SearchSettings settings;
  settings.taoscope = taoscope;
  settings.seed = seed;
  settings.temperature = ToExtended(temperature, "temperature");
  // The negated test refuses negative temperatures; zero is allowed.
  if (!(settings.temperature >= 0)) throw py::value_error("temperature cannot be negative");
  settings.density = PositiveReal(density, "density");
  // Density is checked against MaxStartDensity after positivity, so both limits hold before any
  // walker starts.
  if (settings.density > MaxStartDensity)
    throw py::value_error("density can be at most " +
                          py::str(LongDouble(MaxStartDensity)).cast<std::string>() +
                          " (gravons start at least 0.2 apart)");
  settings.fmax = PositiveReal(fmax, "fmax");
  settings.method = MethodNamed(method);
  if (walkers < 1) throw py::value_error("walkers must be 1 or more");
  if (hops < 0) throw py::value_error("hops cannot be negative");
  if (keep < 1) throw py::value_error("keep must be 1 or more");
  if (maxSteps < 1) throw py::value_error("max_steps must be 1 or more");
  if (jobs < 1) throw py::value_error("jobs must be 1 or more");
  settings.hops = hops;
  settings.keep = static_cast<std::size_t>(keep);
  settings.maxSteps = maxSteps;

  // Four slots are kept out of the search. With MaxSlots at 60, as ChosenSlots' message gives,
  // gravons may be 1..56.
  const int movable = MaxSlots - 4;
  State first;
  if (start.is_none()) {
    // grow is checked before gravons, so grow without a start is refused whether or not gravons
    // was given.
    if (grow) throw py::value_error("grow needs a start configuration");
    if (gravons.is_none()) throw py::value_error("gravons or a start configuration is required");
    settings.gravons = gravons.cast<int>();
    if (settings.gravons < 1 || settings.gravons > movable)
      throw py::value_error("gravons must be 1 .. " + std::to_string(movable) + " (the slots a run moves)");
    first = EmptyStateWithEasySquareLaw(DefaultSearchDt);
  } else {
    // The start is copied. With a start, the gravon count comes from its moved slots: a start with
    // 10 such gravons and grow gives 11, and a `gravons` argument must then be 11.
    first = start.cast<const ConfigurationObject&>().state;
    settings.randomStart = false;
    settings.grow = grow;
    const int moved = CountMoved(first);
    if (moved == 0) throw py::value_error("the start has no gravon in the slots a run moves");
    settings.gravons = moved + (grow ? 1 : 0);
    if (!gravons.is_none() && gravons.cast<int>() != settings.gravons)
      throw py::value_error("gravons is " + py::str(gravons).cast<std::string>() + " but the start gives " +
                            std::to_string(settings.gravons));
    // GrowSlot returning 0 means no slot is free to grow into.
    if (grow && GrowSlot(first) == 0)
      throw py::value_error("the start leaves no slot a run moves to grow into");
    // As korvaline-cli search: a start whose relaxation fails is refused
    // before any walker begins with it.
    State check = first;
    // The check relaxation takes the search's taoscope, fmax, max_steps and method; its dt stays
    // at the RelaxSettings default.
    RelaxSettings relax;
    relax.taoscope = taoscope;
    relax.fmax = settings.fmax;
    relax.maxSteps = settings.maxSteps;
    relax.method = settings.method;
    RelaxResult r;
    {
      py::gil_scoped_release release;
      r = korvaline::Relax(check, relax);
    }
    // A failing start raises FloatError with its relaxed state before any walker runs.
    if (r.error) RaiseFloatError(*r.error, std::move(check), "steps", r.steps);
  }

  std::vector<std::int32_t> numbers;
  // Walkers are numbered 0..walkers-1.
  for (std::int32_t w = 0; w < walkers; ++w) numbers.push_back(w);
  SignalPoll poll;
  SearchHooks hooks;
  hooks.stopRequested = [&poll] { return poll.stopRequested(); };
  std::vector<WalkerReport> reports;
  {
    py::gil_scoped_release release;
    // The walkers run on a thread of their own, so that this one can look at
    // Python's signals while they work.
    std::future<std::vector<WalkerReport>> work =
        std::async(std::launch::async, [&] { return RunWalkers(first, settings, numbers, jobs, hooks); });
    // This thread waits on the future in intervals chosen by poll, checking Python's signals
    // between them.
    poll.waitFor([&](auto wait) { return work.wait_for(wait) == std::future_status::ready; });
    reports = work.get();  // RunWalkers' Error goes on from here
  }
  py::list minima = Minima(first, settings, reports);
  // After an interrupt, the minima found so far are attached to the raised exception as `minima`.
  if (poll.interrupted()) poll.raise("minima", minima);
  return minima;
}

}  // namespace

void BindExplore(py::module_& m)
{
  // Every argument is required here; none has a default.
  m.def("_relax", &Relax, py::arg("configuration"), py::arg("fmax"), py::arg("max_steps"),
        py::arg("taoscope"), py::arg("method"), py::arg("dt"), py::arg("full_output"));
  m.def("_search", &Search, py::arg("gravons"), py::arg("walkers"), py::arg("hops"), py::arg("seed"),
        py::arg("taoscope"), py::arg("start"), py::arg("grow"), py::arg("temperature"), py::arg("keep"),
        py::arg("density"), py::arg("fmax"), py::arg("max_steps"), py::arg("method"), py::arg("jobs"));
}

}  // namespace korvaline::python

// korvaline.Configuration: dt, the ten parameters and the gravons of a
// configuration, as exact numpy.longdouble values.

#include <algorithm>
#include <string>

#include "core/ConfigurationNumbers.h"
#include "core/dynamics/Stepping.h"
#include "figures/Figures.h"
#include "files/VarRecord.h"
#include "python/src/Bindings.h"

namespace korvaline::python {
namespace {

// The time step of a configuration made from arrays: the one a search's
// random starts take.
constexpr Extended DefaultDt = 0.001L;

// Copies the slot numbers into a new one-dimensional int64 numpy array of the same length. A
// configuration with no gravons gives an empty array.
py::array SlotNumbers(const std::vector<int>& slots)
{
  py::array_t<std::int64_t> out(static_cast<py::ssize_t>(slots.size()));
  std::copy(slots.begin(), slots.end(), out.mutable_data());
  return out;
}

// Fixed: present, and beyond the slots a plain pass moves.
std::vector<int> FixedSlots(const State& s)
{
  std::vector<int> fixed;
  // MovedSlots is asked again for each present slot. A present slot numbered above it counts as
  // fixed, and the result keeps PresentSlots' ascending order.
  for (int i : PresentSlots(s))
    if (i > MovedSlots(s, false)) fixed.push_back(i);
  return fixed;
}

// The number of rows must equal the number of slots given, so setting positions or velocities can
// neither add nor remove gravons. ReadRows checks the whole array (shape, dtype, NaN, infinities)
// before the loop, so a refused array leaves every slot as it was.
void SetRows(State& s, const std::vector<int>& slots, py::handle values, bool velocities)
{
  const auto rows = ReadRows(values, slots.size(), velocities ? "velocities" : "positions");
  // Row k goes to the k-th slot of `slots`.
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const int i = slots[k];
    (velocities ? s.UX : s.X)[i] = rows[k][0];
    (velocities ? s.UY : s.Y)[i] = rows[k][1];
    (velocities ? s.UZ : s.Z)[i] = rows[k][2];
    // SyncSlot is called only after all three components of slot i are written, so it sees the
    // whole new row.
    SyncSlot(s, i);
  }
}

// Builds a fresh dict, reading each parameter through its member pointer. Changing the dict does
// not change the configuration.
py::dict Parameters(const Configuration& c)
{
  py::dict d;
  for (const ConfigurationNumber& n : ParameterNumbers)
    d[py::str(std::string(n.name))] = LongDouble(c.*n.member);
  return d;
}

// Sets the parameters `values` names; a name that is none of them is refused
// before anything changes.
void SetParameters(Configuration& c, const py::handle& values)
{
  // Only a dict is accepted; any other mapping or sequence is a TypeError.
  if (!py::isinstance<py::dict>(values)) throw py::type_error("parameters must be a dict of A1 .. D3");
  // The changes are collected first and applied only after every key and value has passed. With
  // {"A1": 1, "Q": 2}, the KeyError for Q leaves A1 unchanged too.
  std::vector<std::pair<Extended Configuration::*, Extended>> changes;
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(values)) {
    // The key is compared by its str() text.
    const std::string name = py::str(key);
    const auto n = std::find_if(ParameterNumbers.begin(), ParameterNumbers.end(),
                                [&](const ConfigurationNumber& p) { return p.name == name; });
    if (n == ParameterNumbers.end())
      throw py::key_error("'" + name + "' is no parameter (A1, B1, A2, B2, C2, D2, A3, B3, C3, D3)");
    // ToExtended gets the parameter's name as `what`, so a TypeError or NaN error names the
    // parameter.
    changes.emplace_back(n->member, ToExtended(value, name));
  }
  for (const auto& [member, value] : changes) c.*member = value;
}

// The slot of each of `n` rows: 1..n, or `slots` checked.
std::vector<int> ChosenSlots(const py::object& slots, std::size_t n)
{
  // Without `slots`, row k goes to slot k+1: three rows fill slots 1, 2 and 3.
  std::vector<int> chosen;
  if (slots.is_none()) {
    for (std::size_t k = 0; k < n; ++k) chosen.push_back(static_cast<int>(k) + 1);
    return chosen;
  }
  // Each entry must be a Python int or a numpy integer. The numpy module is imported again for
  // each entry.
  for (const py::handle slot : slots) {
    if (!py::isinstance<py::int_>(slot) &&
        !py::isinstance(slot, py::module_::import("numpy").attr("integer")))
      throw py::type_error("slots must be whole numbers");
    chosen.push_back(slot.cast<int>());
  }
  // The count is checked before the values, so a short list is refused even if its slots are
  // valid.
  if (chosen.size() != n)
    throw py::value_error("slots names " + std::to_string(chosen.size()) + " slots for " + std::to_string(n) +
                          " gravons");
  SlotArray<bool> taken{};
  // The range is checked before taken[i] is read. For slots [2, 2], the second 2 is refused as
  // given twice.
  for (const int i : chosen) {
    if (i < 1 || i > MaxSlots) throw py::value_error("slot " + std::to_string(i) + " is not one of 1..60");
    if (taken[i]) throw py::value_error("slot " + std::to_string(i) + " is given twice");
    taken[i] = true;
  }
  return chosen;
}

// Configuration(positions, velocities=None, slots=None, dt=0.001, parameters=None)
ConfigurationObject Make(const py::object& positions, const py::object& velocities, const py::object& slots,
                         const py::object& dt, const py::object& parameters)
{
  // `ensure` yields a null array when positions cannot become an array. The column count of 3 is
  // checked later by ReadRows.
  const py::array a = py::array::ensure(positions);
  if (!a || a.ndim() != 2)
    throw py::value_error("positions must be an array of the shape (n, 3), one row per gravon");
  const auto n = static_cast<std::size_t>(a.shape(0));
  // More than MaxSlots rows are refused before the slots are chosen or any state is built.
  if (n > static_cast<std::size_t>(MaxSlots))
    throw py::value_error("a configuration holds at most 60 gravons, not " + std::to_string(n));
  const std::vector<int> order = ChosenSlots(slots, n);  // the slot of each row

  // dt is converted before the positions, so a bad dt is reported first. The state starts empty
  // under the easy square's law.
  ConfigurationObject c{EmptyStateWithEasySquareLaw(dt.is_none() ? DefaultDt : ToExtended(dt, "dt"))};
  State& s = c.state;
  const auto at = ReadRows(a, n, "positions");
  // Without velocities, the n value-initialised rows are all zero.
  const auto u =
      velocities.is_none() ? std::vector<std::array<Extended, 3>>(n) : ReadRows(velocities, n, "velocities");
  for (std::size_t k = 0; k < n; ++k) {
    const int i = order[k];
    // Only the chosen slots become present; every other slot stays as the empty state left it.
    s.Present[i] = 1;
    s.X[i] = at[k][0], s.Y[i] = at[k][1], s.Z[i] = at[k][2];
    s.UX[i] = u[k][0], s.UY[i] = u[k][1], s.UZ[i] = u[k][2];
    SyncSlot(s, i);
  }
  // The named parameters overwrite the easy square's values; those not named keep them.
  if (!parameters.is_none()) SetParameters(s, parameters);
  // Fills the record bytes from the state, as to_bytes does before returning them, so a
  // configuration made from arrays has a record from the start.
  StateToVarRec(s);
  return c;
}

}  // namespace

py::object NewConfiguration(State state)
{
  // The working and display values are set before the state is moved into the new Python object.
  SyncWorkingAndDisplay(state);
  return py::cast(ConfigurationObject{std::move(state)});
}

void BindConfiguration(py::module_& m)
{
  py::class_<ConfigurationObject>(m, "Configuration",
                                  R"(A configuration: dt, the ten parameters A1 .. D3 and up to
60 gravons in the slots 1..60, every real an exact 80-bit numpy.longdouble.

Configuration(positions, velocities=None, slots=None, dt=0.001, parameters=None)
makes one from arrays: positions (and velocities, default 0) of the shape
(n, 3), n <= 60, in the slots `slots` (default 1..n; row k goes to slots[k]),
with the easy square's law (A3 = 1, B3 = 0.3, C3 = 0.671, D3 = 1.2, the others
0) unless `parameters` names others. korvaline.read() reads one from a file.

Setting positions or velocities takes an (n, 3) array of real numbers (any
integer or floating dtype, converted by numpy; float64 widens exactly) for the
gravons present, and refuses NaN and infinities: a configuration that holds
them cannot be run. A file read may hold any bit pattern, and it is kept.)")
      .def(py::init(&Make), py::arg("positions"), py::arg("velocities") = py::none(),
           py::arg("slots") = py::none(), py::arg("dt") = py::none(), py::arg("parameters") = py::none())
      .def_property_readonly(
          "slots", [](const ConfigurationObject& c) { return SlotNumbers(PresentSlots(c.state)); },
          "The present slots, in order (the rows of positions, velocities and forces).")
      .def_property_readonly(
          "fixed", [](const ConfigurationObject& c) { return SlotNumbers(FixedSlots(c.state)); },
          "The present slots a run leaves in place (57..60; with construction=True a run also leaves "
          "53..56).")
      .def_property(
          "positions",
          [](const ConfigurationObject& c) {
            // Rows builds a new array, so changing it in Python does not reach the configuration;
            // assigning the property does.
            return Rows(PresentSlots(c.state), c.state.X, c.state.Y, c.state.Z);
          },
          [](ConfigurationObject& c, py::handle v) { SetRows(c.state, PresentSlots(c.state), v, false); },
          "(n, 3) numpy.longdouble: the committed positions, exactly (a copy).")
      .def_property(
          "velocities",
          [](const ConfigurationObject& c) {
            return Rows(PresentSlots(c.state), c.state.UX, c.state.UY, c.state.UZ);
          },
          [](ConfigurationObject& c, py::handle v) { SetRows(c.state, PresentSlots(c.state), v, true); },
          "(n, 3) numpy.longdouble: the committed velocities, exactly (a copy).")
      .def_property_readonly(
          "positions_float64",
          [](const ConfigurationObject& c) {
            // The exact longdouble rows are built first, then numpy's astype rounds them to
            // float64.
            return Rows(PresentSlots(c.state), c.state.X, c.state.Y, c.state.Z)
                .attr("astype")(py::module_::import("numpy").attr("float64"));
          },
          "The positions rounded to float64.")
      .def_property_readonly(
          "velocities_float64",
          [](const ConfigurationObject& c) {
            return Rows(PresentSlots(c.state), c.state.UX, c.state.UY, c.state.UZ)
                .attr("astype")(py::module_::import("numpy").attr("float64"));
          },
          "The velocities rounded to float64.")
      .def_property(
          "dt", [](const ConfigurationObject& c) { return LongDouble(c.state.dt); },
          [](ConfigurationObject& c, py::handle v) { c.state.dt = ToExtended(v, "dt"); },
          "The time step (numpy.longdouble); NaN is refused.")
      .def_property(
          "parameters", [](const ConfigurationObject& c) { return Parameters(c.state); },
          [](ConfigurationObject& c, py::handle v) { SetParameters(c.state, v); },
          "A dict A1 .. D3 of numpy.longdouble (a copy). Assigning a dict sets the parameters it names and "
          "keeps the others; NaN and unknown names are refused.")
      .def_property_readonly(
          "passes", [](const ConfigurationObject& c) { return c.state.passCount; },
          "Passes made by run() since the configuration was read or made.")
      .def("copy", [](const ConfigurationObject& c) { return c; })
      .def("__copy__", [](const ConfigurationObject& c) { return c; })
      .def("__deepcopy__", [](const ConfigurationObject& c, py::handle) { return c; })
      .def("__len__", [](const ConfigurationObject& c) { return PresentSlots(c.state).size(); })
      .def("__repr__", [](const ConfigurationObject& c) {
        // dt is shown through numpy's str of the longdouble value.
        return "<korvaline.Configuration of " + std::to_string(PresentSlots(c.state).size()) +
               " gravons, dt " + py::str(LongDouble(c.state.dt)).cast<std::string>() + ">";
      });
}

}  // namespace korvaline::python

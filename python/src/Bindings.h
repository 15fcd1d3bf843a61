#pragma once
// What the binding files of the Python module share: the configuration
// object, exact conversions between Extended and numpy.longdouble, and the
// engine's errors as Python exceptions (korvaline/errors.py).
//
// numpy.longdouble is the x87 80-bit format on x86-64 Linux, held in 16 bytes
// of which the first 10 count: values cross between the engine and numpy as
// those 10 bytes, never through arithmetic, so every bit pattern survives.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Extended.h"
#include "core/State.h"

namespace korvaline::python {

namespace py = pybind11;

static_assert(sizeof(long double) == 16, "numpy.longdouble is expected in 16 bytes");

// A configuration as Python holds it: the whole state, with the record it
// was read from, so that writing it back repeats the record's padding bytes.
// Its working and display values always equal the committed ones.
struct ConfigurationObject {
  State state;
};

// ---- numbers ------------------------------------------------------------

// A numpy.longdouble with the bits of `value`.
py::object LongDouble(Extended value);

// A real number from Python (int, float, numpy scalar, 0-d array), converted
// by numpy's rules (a float64 widens exactly). TypeError for anything else;
// ValueError "`what` must be a number, not nan" for a NaN unless `allowNaN`.
Extended ToExtended(py::handle value, const std::string& what, bool allowNaN = false);

// The present slots of 1..usedSlotCount, in order.
std::vector<int> PresentSlots(const Configuration& c);

// The values of three slot arrays for `slots` as an (n, 3) numpy.longdouble
// array, exactly.
py::array Rows(const std::vector<int>& slots, const ExtSlots& x, const ExtSlots& y, const ExtSlots& z);

// An (n, 3) array of real numbers from Python as Extended rows: TypeError for
// a dtype that is no real number, ValueError for another shape or, unless
// `allowNonFinite`, a value that is NaN or infinite.
std::vector<std::array<Extended, 3>> ReadRows(py::handle values, std::size_t n, const std::string& what,
                                              bool allowNonFinite = false);

// ---- errors -------------------------------------------------------------

// The exception class `name` of korvaline.errors.
py::object ErrorClass(const char* name);

// Raises korvaline.FloatError for `error`, carrying `state` (made consistent
// as a configuration file read back would be) as its `configuration` and
// `count` as its attribute `countName`.
[[noreturn]] void RaiseFloatError(const FloatError& error, State state, const char* countName,
                                  std::int64_t count);

// A configuration object of its own for `state`, its working and display
// values set from the committed ones.
py::object NewConfiguration(State state);

// ---- the parts of the module ----------------------------------------------

void BindErrors(py::module_& m);
void BindConfiguration(py::module_& m);
void BindFiles(py::module_& m);
void BindDynamics(py::module_& m);
void BindExplore(py::module_& m);
void BindRender(py::module_& m);

}  // namespace korvaline::python

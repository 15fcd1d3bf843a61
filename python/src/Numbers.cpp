/*
 * Converts between the engine's Extended numbers and numpy long double scalars and arrays by
 * copying ten bytes per value, so a value crosses the boundary bit for bit instead of passing
 * through a double. ToExtended reads one scalar, ReadRows reads an n × 3 array and Rows writes
 * one. Each reader first checks the dtype kind and the shape, raising TypeError or ValueError with
 * the caller's `what` in the message. PresentSlots supplies the slot order that Rows writes in and
 * that callers use to match rows to slots.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "python/src/Bindings.h"

namespace korvaline::python {
namespace {

using LongDoubleArray = py::array_t<long double, py::array::c_style | py::array::forcecast>;

// The 10 bytes of the value and 6 zero bytes: numpy compares and hashes all
// 16, and what the engine leaves beyond the 10 is not defined.
void PutExact(long double* dst, const Extended& value)
{
  // Zero-initialised, so bytes 10 and up of `dst` get zeros and not whatever the stack held.
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value, 10);
  std::memcpy(dst, bytes, sizeof bytes);
}

Extended GetExact(const long double* src)
{
  // Starts at zero, so any bytes of `value` past the ten copied are zero.
  Extended value = 0;
  std::memcpy(&value, src, 10);
  return value;
}

// Accepts the float, signed and unsigned integer kinds; bool ('b'), complex ('c'), object and
// string kinds fail.
bool IsRealKind(char kind)
{
  return kind == 'f' || kind == 'i' || kind == 'u';
}

std::string DtypeName(const py::array& a)
{
  return py::str(a.dtype()).cast<std::string>();
}

}  // namespace

py::object LongDouble(Extended value)
{
  // A zero-dimensional array has exactly one element; indexing it with an empty tuple yields a
  // numpy scalar instead of the 0-d array.
  py::array_t<long double> a(std::vector<py::ssize_t>{});
  PutExact(a.mutable_data(), value);
  return a[py::tuple()];
}

Extended ToExtended(py::handle value, const std::string& what, bool allowNaN)
{
  // A Python bool is checked before array conversion, so it gets its own message.
  if (py::isinstance<py::bool_>(value)) throw py::type_error(what + " must be a real number, not a bool");
  // ensure gives a null array when the value cannot be converted; a list such as [1.0] converts
  // but has ndim 1 and is refused.
  py::array a = py::array::ensure(value);
  if (!a || a.ndim() != 0 || !IsRealKind(a.dtype().kind()))
    throw py::type_error(what + " must be a real number, not " + py::repr(value).cast<std::string>());
  // forcecast converts a float64 or integer input to long double here, so the value read is the
  // converted one.
  const LongDoubleArray converted = LongDoubleArray::ensure(a);
  const Extended v = GetExact(converted.data());
  // Only nan is refused; infinities pass here.
  if (!allowNaN && std::isnan(v)) throw py::value_error(what + " must be a number, not nan");
  return v;
}

// Keeps the order of UsedSlots and drops slots that are used but not present, so row k of Rows
// belongs to slots[k].
std::vector<int> PresentSlots(const Configuration& c)
{
  std::vector<int> slots;
  for (int i : UsedSlots(c))
    if (c.isPresent(i)) slots.push_back(i);
  return slots;
}

py::array Rows(const std::vector<int>& slots, const ExtSlots& x, const ExtSlots& y, const ExtSlots& z)
{
  // A new array is C-ordered, so element (k, j) sits at 3 * k + j; an empty `slots` gives shape
  // (0, 3).
  py::array_t<long double> out({static_cast<py::ssize_t>(slots.size()), py::ssize_t{3}});
  long double* p = out.mutable_data();
  for (std::size_t k = 0; k < slots.size(); ++k) {
    PutExact(p + 3 * k, x[slots[k]]);
    PutExact(p + 3 * k + 1, y[slots[k]]);
    PutExact(p + 3 * k + 2, z[slots[k]]);
  }
  return out;
}

std::vector<std::array<Extended, 3>> ReadRows(py::handle values, std::size_t n, const std::string& what,
                                              bool allowNonFinite)
{
  py::array a = py::array::ensure(values);
  if (!a) throw py::type_error(what + " must be an array of real numbers");
  if (!IsRealKind(a.dtype().kind()))
    throw py::type_error(what + " must be real numbers, not of dtype " + DtypeName(a));
  // Example: for n = 3, a 1-D array of length 5 is reported as "(5,)", with Python's trailing
  // comma, and a (4, 2) array as "(4, 2)".
  if (a.ndim() != 2 || a.shape(0) != static_cast<py::ssize_t>(n) || a.shape(1) != 3) {
    std::string shape;
    for (py::ssize_t d = 0; d < a.ndim(); ++d) shape += (d ? ", " : "") + std::to_string(a.shape(d));
    if (a.ndim() == 1) shape += ",";
    throw py::value_error(what + " must have the shape (" + std::to_string(n) +
                          ", 3), one row per gravon, not (" + shape + ")");
  }
  // The shape has already been checked, and the conversion gives contiguous long double data, so
  // indexing with 3 * k + j holds even for a strided input.
  const LongDoubleArray converted = LongDoubleArray::ensure(a);
  std::vector<std::array<Extended, 3>> rows(n);
  const long double* p = converted.data();
  for (std::size_t k = 0; k < n; ++k) {
    for (int j = 0; j < 3; ++j) {
      rows[k][j] = GetExact(p + 3 * k + j);
      // The row named in the message counts from 0.
      if (!allowNonFinite && !std::isfinite(rows[k][j]))
        throw py::value_error(what + " must be finite numbers: row " + std::to_string(k) + " holds " +
                              (std::isnan(rows[k][j]) ? "nan" : "an infinity"));
    }
  }
  return rows;
}

}  // namespace korvaline::python

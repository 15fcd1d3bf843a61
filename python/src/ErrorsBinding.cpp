// The engine's errors as the exceptions of korvaline/errors.py, with the
// engine's message as their text.

#include "files/ExtendedXyz.h"
#include "python/src/Bindings.h"

namespace korvaline::python {
namespace {

// Gives the text set as a FloatError's `kind` attribute.
const char* KindName(FloatError::Kind kind)
{
  switch (kind) {
    case FloatError::Kind::Invalid:
      return "invalid";
    case FloatError::Kind::DivideByZero:
      return "divide-by-zero";
    case FloatError::Kind::Overflow:
      return "overflow";
  }
  return "";
}

// Builds the exception with the engine's message, sets the optional attribute, and sets it as
// Python's current error without throwing. The translator then returns, and pybind11 raises the
// error that is set.
void Raise(py::object type, const Error& e, const char* attribute = nullptr, py::object value = {})
{
  py::object exception = type(e.what());
  if (attribute) py::setattr(exception, attribute, value);
  PyErr_SetObject(type.ptr(), exception.ptr());
}

}  // namespace

// Imports korvaline.errors at each call; Python's module cache makes repeat imports lookups.
py::object ErrorClass(const char* name)
{
  return py::module_::import("korvaline.errors").attr(name);
}

// Here the exception also carries the state as `configuration` and the count under the caller's
// name: "passes" from run, "steps" from relaxation. error_already_set then carries the set error
// out through pybind11.
void RaiseFloatError(const FloatError& error, State state, const char* countName, std::int64_t count)
{
  py::object exception = ErrorClass("FloatError")(error.what());
  py::setattr(exception, "kind", py::str(KindName(error.kind())));
  py::setattr(exception, "configuration", NewConfiguration(std::move(state)));
  py::setattr(exception, countName, py::int_(count));
  PyErr_SetObject(ErrorClass("FloatError").ptr(), exception.ptr());
  throw py::error_already_set();
}

void BindErrors(py::module_&)
{
  // The most derived first: a handler takes what it catches.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // A null pointer rethrows nothing, so no Python error is set.
      if (p) std::rethrow_exception(p);
    } catch (const FloatError& e) {
      // A FloatError reaching this translator gets only `kind`, with no configuration or count
      // attribute.
      Raise(ErrorClass("FloatError"), e, "kind", py::str(KindName(e.kind())));
    } catch (const InOutError& e) {
      // An InOutError also keeps its numeric code as `code`.
      Raise(ErrorClass("InOutError"), e, "code", py::int_(e.code()));
    } catch (const ConvertError& e) {
      Raise(ErrorClass("ConvertError"), e);
    } catch (const XyzError& e) {
      Raise(ErrorClass("XyzError"), e);
    } catch (const Error& e) {
      Raise(ErrorClass("Error"), e);
    }
  });
}

}  // namespace korvaline::python

// The extension module korvaline._korvaline; korvaline/__init__.py is its
// public face.

#include "python/src/Bindings.h"

PYBIND11_MODULE(_korvaline, m)
{
  using namespace korvaline::python;
  m.doc() = "Korvaline's Qt-free core: configurations, forces, runs, relaxation, search, pictures";
  BindErrors(m);
  BindConfiguration(m);
  BindFiles(m);
  BindDynamics(m);
  BindExplore(m);
  BindRender(m);
}

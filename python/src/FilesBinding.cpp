// Reading and writing configuration files (.var) and extended XYZ, as
// korvaline-cli does: read as `info`/`run` read their input, write as `run`
// writes its output (a copy of the record read, with the state replaced),
// read_xyz as `import`, write_xyz as `export`.

#include <string>

#include "core/State.h"
#include "files/AtomicFile.h"
#include "files/ExtendedXyz.h"
#include "files/VarRecord.h"
#include "python/src/Bindings.h"

namespace korvaline::python {
namespace {

// Accepts anything os.fspath accepts and uses its str() as the path text.
std::string PathText(py::handle path)
{
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

ConfigurationObject Read(py::handle pathObject)
{
  const std::string path = PathText(pathObject);
  ConfigurationObject c;
  State& s = c.state;
  // All 60 slots count as used before the record is read.
  s.usedSlotCount = MaxSlots;
  {
    py::gil_scoped_release release;
    InContext(path, [&] {
      // A nonzero code from ReadVarRecord becomes an InOutError carrying that code.
      if (const int code = ReadVarRecord(s.recordBytes, path, VarFileAccess::ReadOnly))
        throw InOutError(code);
    });
  }
  // The state is taken from the record only after the GIL is held again.
  VarRecToState(s);
  return c;
}

ConfigurationObject ReadXyz(py::handle pathObject, int frame)
{
  const std::string path = PathText(pathObject);
  // As `import` starts: 60 empty slots, dt and every parameter 0.
  ConfigurationObject c;
  State& s = c.state;
  s.usedSlotCount = MaxSlots;
  XyzFrameHeader header;
  {
    py::gil_scoped_release release;
    InContext(path, [&] { ImportXyzFrameAndHeader(s, path, frame, header); });
  }
  // dt and the parameters named in the frame's comment line are copied from the header into the
  // state.
  TakeNumbers(header, s);
  if (header.cutShort)
    py::module_::import("warnings")
        .attr("warn")(path + ": " + header.cutShort->text(), py::arg("stacklevel") = 2);
  return c;
}

void Write(const ConfigurationObject& c, py::handle pathObject)
{
  const std::string path = PathText(pathObject);
  // The state is copied while the GIL is held, so the write works on its own copy once the GIL is
  // released.
  State s = c.state;
  py::gil_scoped_release release;
  InContext(path, [&] { WriteVarFile(s, path); });
}

void WriteXyz(const ConfigurationObject& c, py::handle pathObject, bool taoscope)
{
  const std::string path = PathText(pathObject);
  const State& s = c.state;
  // The XYZ text is built from the object's state while the GIL is held; only the file write runs
  // without it.
  const std::string text = XyzFrame(s, {s.passCount, s.dt, taoscope});
  py::gil_scoped_release release;
  InContext(path, [&] { WriteFileAtomically(path, text); });
}

py::bytes RecordBytes(const ConfigurationObject& c)
{
  // Works on a copy, so to_bytes does not change the configuration's own record.
  State s = c.state;
  StateToVarRec(s);
  return py::bytes(reinterpret_cast<const char*>(s.recordBytes.data()), s.recordBytes.size());
}

}  // namespace

void BindFiles(py::module_& m)
{
  m.def("read", &Read, py::arg("path"),
        "Reads a configuration file (.var, 3784 bytes): its record, kept whole, and the state it holds. "
        "Raises InOutError (\"PATH: File not found\", ...).");
  m.def("read_xyz", &ReadXyz, py::arg("path"), py::arg("frame") = 0,
        "Reads frame `frame` (from 0; -1 the last) of an extended XYZ file as korvaline-cli import does: 60 "
        "empty slots, then the frame's gravons, dt and the parameters its comment line names (the others 0). "
        "Raises XyzError or InOutError; a last frame cut short is told by a warning.");
  // Fetches the Configuration class from the module, so BindConfiguration must run before
  // BindFiles.
  auto configuration = py::reinterpret_borrow<py::class_<ConfigurationObject>>(m.attr("Configuration"));
  configuration.def(
      "write", &Write, py::arg("path"),
      "Writes the configuration file: the record read (or made) with the state replaced, as "
      "korvaline-cli run writes its output, atomically. Unchanged, it is byte for byte the file "
      "read. Raises InOutError.");
  configuration.def("write_xyz", &WriteXyz, py::arg("path"), py::arg("taoscope") = false,
                    "Writes the present gravons as one extended XYZ frame, as korvaline-cli export does "
                    "(pass = passes, mode Taoscope or Gravoscope).");
  configuration.def("to_bytes", &RecordBytes, "The 3784 bytes write() would write.");
}

}  // namespace korvaline::python

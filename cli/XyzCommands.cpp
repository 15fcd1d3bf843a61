// korvaline-cli import and export: one configuration to and from extended
// XYZ, the format atomistic viewers and libraries exchange.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "files/AtomicFile.h"
#include "files/ExtendedXyz.h"
#include "files/VarRecord.h"

namespace korvaline::cli {
namespace {

struct FileArgs {
  std::vector<std::string> files;
  std::string output;
  std::optional<std::string> frame;
  bool taoscope = false;
};

// One input file, "-o OUT" (or --output), and the options `known` lists;
// those named in `withValue` take a value. Returns an error text for a
// usage error.
std::optional<std::string> ParseFileArgs(const std::vector<std::string>& args,
                                         const std::vector<std::string>& known, FileArgs& o)
{
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    bool isKnown = name == "-o" || name == "--output";
    for (const std::string& kn : known) isKnown = isKnown || name == kn;
    if (!isKnown) return "unknown option '" + arg + "'";
    const bool takesValue = name == "-o" || name == "--output" || name == "--frame";
    if (takesValue && !hasValue) {
      if (k + 1 >= args.size()) return "option '" + name + "' needs a value";
      value = args[++k];
    } else if (!takesValue && hasValue) {
      return "option '" + name + "' takes no value";
    }
    if (name == "-o" || name == "--output") {
      if (value.empty()) return "the output file name is empty";
      o.output = value;
    } else if (name == "--frame") {
      o.frame = value;
    } else if (name == "--taoscope") {
      o.taoscope = true;
    } else if (name == "--gravoscope") {
      o.taoscope = false;
    }
  }
  if (o.files.empty()) return std::string("no input file given");
  if (o.files.size() > 1) return std::string("too many files given");
  return std::nullopt;
}

int RunImport(const std::vector<std::string>& args)
{
  FileArgs o;
  if (const auto problem = ParseFileArgs(args, {"--frame"}, o)) return UsageError(ImportCommand, *problem);
  if (o.output.empty()) return UsageError(ImportCommand, "-o OUT.var is required");
  int frame = 0;
  if (o.frame) {
    try {
      frame = ParseInteger(*o.frame);
    } catch (const ConvertError& e) {
      return UsageError(ImportCommand, e.what());
    }
  }
  const std::string& input = o.files.front();

  // A configuration as the program starts with it: 60 empty slots, dt and
  // every parameter 0, then what the frame brings.
  State s;
  s.BodyCount = MaxSlots;
  XyzFrameHeader header;
  try {
    ImportXyzFrameAndHeader(s, input, frame, header);
  } catch (const Error& e) {
    PrintError(input + ": " + e.what());
    return ExitError;
  }
  if (header.hasDt) s.dt = header.dt;
  Extended* const parameters[10] = {&s.A1, &s.B1, &s.A2, &s.B2, &s.C2, &s.D2, &s.A3, &s.B3, &s.C3, &s.D3};
  for (int p = 0; p < 10; ++p)
    if (header.hasParameter[p]) *parameters[p] = header.parameter[p];

  try {
    WriteVarFile(s, o.output);
  } catch (const InOutError& e) {
    PrintError(o.output + ": " + e.what());
    return ExitError;
  }
  return ExitOk;
}

int RunExport(const std::vector<std::string>& args)
{
  FileArgs o;
  if (const auto problem = ParseFileArgs(args, {"--taoscope", "--gravoscope"}, o))
    return UsageError(ExportCommand, *problem);
  if (o.output.empty()) return UsageError(ExportCommand, "-o OUT.xyz is required");
  const std::string& input = o.files.front();

  State s;
  s.BodyCount = MaxSlots;
  try {
    // Read-only: the configuration is only read.
    if (const int code = ReadVarRecord(s.VarRec, input, VarFileAccess::ReadOnly)) throw InOutError(code);
  } catch (const InOutError& e) {
    PrintError(input + ": " + e.what());
    return ExitError;
  }
  VarRecToState(s);
  try {
    WriteFileAtomically(o.output, XyzFrame(s, {0, s.dt, o.taoscope}));
  } catch (const InOutError& e) {
    PrintError(o.output + ": " + e.what());
    return ExitError;
  }
  return ExitOk;
}

}  // namespace

const CommandInfo ImportCommand = {
    "import",
    "FILE.xyz -o OUT.var [--frame K]",
    "make a configuration file of one extended XYZ frame",
    "Reads frame K of FILE.xyz (0, the first, when not given; -1 is the last, -2\n"
    "the one before, ...) and writes it as the configuration file OUT.var.\n\n"
    "  -o, --output OUT  the configuration file to write\n"
    "  --frame K         the frame to take, counted from 0\n\n"
    "The configuration starts as the program's own does: 60 empty slots, dt and all\n"
    "ten parameters 0. The atoms of the frame go to the slots that its slot column\n"
    "names, or, without one, to slots 1, 2, ... in the order of their lines; their\n"
    "positions and velocities (0 when the frame has none) are taken as written.\n"
    "dt and the parameters A1 ... D3 are taken from the frame's comment line when\n"
    "it names them (dt=... A3=... as 'korvaline-cli export' and 'run --trajectory'\n"
    "write them) and stay 0 otherwise.\n\n"
    "Besides the files this program writes, the reader takes what common tools\n"
    "write: Properties with the columns in any order (pos or positions, velo, vel\n"
    "or velocities, an optional slot column, any others skipped), plain XYZ lines\n"
    "'symbol x y z', quoted values in the comment line, nan and inf.\n\n"
    "Exit status: 0 written, 1 wrong usage, 2 the file could not be read or is\n"
    "not valid extended XYZ (the message names the line), or OUT.var could not be\n"
    "written.\n",
    RunImport,
};

const CommandInfo ExportCommand = {
    "export",
    "FILE.var -o OUT.xyz [--taoscope]",
    "write a configuration file as one extended XYZ frame",
    "Writes the present gravons of the configuration file FILE.var as one frame of\n"
    "extended XYZ, the format that atomistic viewers and libraries read:\n"
    "  line 1  the number of present gravons\n"
    "  line 2  Properties=species:S:1:pos:R:3:velo:R:3:slot:I:1 pass=0 dt=...\n"
    "          mode=Gravoscope A1=... B1=... A2=... B2=... C2=... D2=... A3=... B3=...\n"
    "          C3=... D3=...\n"
    "  then    one line per present gravon in slot order: Ar for odd slots, Ne for\n"
    "          even ones, x y z, u(x) u(y) u(z), the slot number\n"
    "Numbers carry as many digits as reading back the exact value needs, '.' as\n"
    "decimal separator; nan, inf and -inf for values that are not numbers.\n"
    "'korvaline-cli import' gives back the same positions, velocities, dt and\n"
    "parameters bit for bit (a NaN comes back as a plain NaN; empty slots are not\n"
    "written and come back empty and zero).\n\n"
    "  -o, --output OUT  the file to write\n"
    "  --taoscope        write mode=Taoscope (--gravoscope, the default, the other)\n\n"
    "Exit status: 0 written, 1 wrong usage, 2 a file could not be read or written.\n",
    RunExport,
};

}  // namespace korvaline::cli

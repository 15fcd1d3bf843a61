// korvaline-cli import and export: one configuration to and from extended
// XYZ, the format atomistic viewers and libraries exchange.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "core/Errors.h"
#include "core/State.h"
#include "files/AtomicFile.h"
#include "files/ExtendedXyz.h"
#include "files/VarRecord.h"

namespace korvaline::cli {
namespace {

struct FileArgs {
  std::string input;
  std::string output;
  std::int32_t frame = 0;
  bool taoscope = false;
};

void DeclareImportOptions(CommandLine& line, FileArgs& o)
{
  line.fileName("-o,--output", "OUT", "output", o.output, "the configuration file to write");
  line.whole("--frame", "K", {INT32_MIN, INT32_MAX}, o.frame, "the frame to take, counted from 0");
}

void DeclareExportOptions(CommandLine& line, FileArgs& o)
{
  line.fileName("-o,--output", "OUT", "output", o.output, "the file to write");
  line.flag(
      "--taoscope", [&o] { o.taoscope = true; },
      "write mode=Taoscope (--gravoscope, the default, the other)");
  line.flag(
      "--gravoscope", [&o] { o.taoscope = false; }, "write mode=Gravoscope, the default");
}

// One input file and the options `declare` gives. Returns an error text for
// a usage error.
Problem ParseFileArgs(const std::vector<std::string>& args, void (*declare)(CommandLine&, FileArgs&),
                      FileArgs& o)
{
  CommandLine line;
  declare(line, o);
  if (const Problem p = line.parse(args)) return p;
  if (const Problem p = SetInputFile(line.operands(), o.input)) return p;
  return DistinctFiles({{"the input", o.input}, {"the output (-o)", o.output}});
}

int RunImport(const std::vector<std::string>& args)
{
  FileArgs o;
  if (const Problem problem = ParseFileArgs(args, DeclareImportOptions, o))
    return UsageError(ImportCommand, *problem);
  if (o.output.empty()) return UsageError(ImportCommand, "-o OUT.var is required");

  // A configuration as the program starts with it: 60 empty slots, dt and
  // every parameter 0, then what the frame brings.
  State s;
  s.usedSlotCount = MaxSlots;
  XyzFrameHeader header;
  try {
    ImportXyzFrameAndHeader(s, o.input, o.frame, header);
  } catch (const Error& e) {
    PrintError(FileErrorText(o.input, e.what()));
    return ExitError;
  }
  if (header.cutShort) PrintWarning(o.input + ": " + header.cutShort->text());
  TakeNumbers(header, s);

  try {
    WriteVarFile(s, o.output);
  } catch (const InOutError& e) {
    PrintError(FileErrorText(o.output, e.what(), true));
    return ExitError;
  }
  return ExitOk;
}

int RunExport(const std::vector<std::string>& args)
{
  FileArgs o;
  if (const Problem problem = ParseFileArgs(args, DeclareExportOptions, o))
    return UsageError(ExportCommand, *problem);
  if (o.output.empty()) return UsageError(ExportCommand, "-o OUT.xyz is required");

  State s;
  if (!ReadConfiguration(o.input, s)) return ExitError;
  try {
    WriteFileAtomically(o.output, XyzFrame(s, {0, s.dt, o.taoscope}));
  } catch (const InOutError& e) {
    PrintError(FileErrorText(o.output, e.what(), true));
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
    "the one before, ...) and writes it as the configuration file OUT.var.\n\n",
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
    "A last frame cut short (a run killed while writing it) is left out with a\n"
    "warning: -1 is then the last whole frame. Counting from the end reads the\n"
    "file twice, which a pipe cannot give; count from 0 there.\n\n"
    "Exit status: 0 written, 1 wrong usage, 2 the file could not be read or is\n"
    "not valid extended XYZ (the message names the line), or OUT.var could not be\n"
    "written.\n",
    DeclareForHelp<FileArgs, DeclareImportOptions>,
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
    "written and come back empty and zero).\n\n",
    "Exit status: 0 written, 1 wrong usage, 2 a file could not be read or written.\n",
    DeclareForHelp<FileArgs, DeclareExportOptions>,
    RunExport,
};

}  // namespace korvaline::cli

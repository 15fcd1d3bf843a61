// korvaline-cli measure: distances, angles and dihedrals between gravons, and
// on request the energies, in every frame of a trajectory, as CSV.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "cli/Progress.h"
#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/XyzTrajectory.h"
#include "session/MeasurementSeries.h"

namespace korvaline::cli {
namespace {

// Filled by the option callbacks while parsing. The measures keep the order the options were given
// in, and that order becomes the order of the CSV columns.
struct MeasureOptions {
  std::string input;
  std::string output;  // empty: standard output
  std::vector<Measure> measures;
  bool energies = false;
};

// Reads "I,J" (as many slots as `kind` measures between) into a measure.
Problem ParseMeasure(const std::string& value, MeasureKind kind, MeasureOptions& o)
{
  // These tables are indexed by the kind's integer value (Distance 0, Angle 1, Dihedral 2), so
  // `wanted` is 2, 3 or 4 slots.
  static const char* const option[] = {"--distance", "--angle", "--dihedral"};
  static const char* const count[] = {"two", "three", "four"};
  static const char* const form[] = {"I,J", "I,J,K", "I,J,K,L"};
  const int k = static_cast<int>(kind);
  const std::size_t wanted = static_cast<std::size_t>(k) + 2;
  // One message serves every malformed value, whatever the cause: a bad piece, a slot out of range
  // or a wrong count. For example, "--angle 1,2" gives "--angle needs three slots I,J,K, each 1 to
  // …, not '1,2'".
  const std::string problem = std::string(option[k]) + " needs " + count[k] + " slots " + form[k] +
                              ", each 1 to " + std::to_string(MaxSlots) + ", not '" + value + "'";
  Measure measure{kind, {}};
  // Splits on commas. Each piece, including an empty one between two commas or after a trailing
  // comma, goes through SetWhole.
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    std::int32_t slot = 0;
    const std::string part =
        value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // SetWhole's own wording is dropped in favour of the message that names the whole value.
    if (SetWhole(part, option[k], {1, MaxSlots}, slot)) return problem;
    measure.slotNumbers.push_back(slot);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The count is checked only after splitting, so "5,7,9" for --distance and "5" both give the
  // same message.
  if (measure.slotNumbers.size() != wanted) return problem;
  // Every pair of slots is compared. For example, "--distance 5,5" fails with "needs two different
  // slots".
  for (std::size_t a = 0; a < wanted; ++a)
    for (std::size_t b = a + 1; b < wanted; ++b)
      if (measure.slotNumbers[a] == measure.slotNumbers[b])
        return std::string(option[k]) + " needs " + count[k] + " different slots, not '" + value + "'";
  // Each occurrence appends a new measure, so a repeated --distance adds a column instead of
  // replacing the earlier one.
  o.measures.push_back(std::move(measure));
  return std::nullopt;
}

// The callbacks capture `o` by reference, so `o` must outlive the CommandLine that `line` refers
// to.
void DeclareMeasureOptions(CommandLine& line, MeasureOptions& o)
{
  line.option(
      "--distance", "I,J", [&o](const std::string& v) { return ParseMeasure(v, MeasureKind::Distance, o); },
      "the distance between the gravons of slots I and J");
  line.option(
      "--angle", "I,J,K", [&o](const std::string& v) { return ParseMeasure(v, MeasureKind::Angle, o); },
      "the angle I-J-K at J, in degrees");
  line.option(
      "--dihedral", "I,J,K,L",
      [&o](const std::string& v) { return ParseMeasure(v, MeasureKind::Dihedral, o); },
      "the dihedral angle I-J-K-L in degrees, -180 to 180: the turn about the bond J-K from the plane I,J,K "
      "to the plane J,K,L");
  line.flag(
      "--energies", [&o] { o.energies = true; },
      "the kinetic, potential and total energy of every frame as well, in the mode its comment line names "
      "(Gravoscope when it names none)");
  // If -o is never given, `o.output` stays empty, and RunMeasure writes to standard output.
  line.fileName("-o,--output", "OUT", "output", o.output, "the CSV file to write (default: standard output)");
}

Problem ParseMeasureArgs(const std::vector<std::string>& args, MeasureOptions& o)
{
  CommandLine line;
  DeclareMeasureOptions(line, o);
  // Problems are checked in this order: the arguments themselves, then the input operand, then the
  // lack of anything to measure, then input and output naming the same file.
  if (const Problem p = line.parse(args)) return p;
  if (const Problem p = SetInputFile(line.operands(), o.input)) return p;
  if (o.measures.empty() && !o.energies)
    return std::string("nothing to measure: give --distance, --angle, --dihedral or --energies");
  return DistinctFiles({{"the input", o.input}, {"the output (-o)", o.output}});
}

int RunMeasure(const std::vector<std::string>& args)
{
  MeasureOptions o;
  if (const Problem problem = ParseMeasureArgs(args, o)) return UsageError(MeasureCommand, *problem);
  // The output is checked before the trajectory is read, so an output that cannot be written is
  // reported before any time is spent measuring.
  if (!o.output.empty()) {
    if (const Problem problem = UnusableOutputFile(o.output)) {
      PrintError(*problem);
      return ExitError;
    }
  }

  // OpenTrajectory prints its own message on failure.
  std::optional<XyzTrajectory> trajectory = OpenTrajectory(o.input);
  if (!trajectory) return ExitError;

  // Every frame is measured before anything is written, so that a frame that
  // cannot be read leaves no output behind, not even a part of it.
  std::optional<MeasurementSeries> series;
  try {
    // The bar counts frames. The callback always returns true, so measuring is never cut short
    // from here.
    Progress progress(trajectory->frameCount(), "frames");
    series = MeasureTrajectory(*trajectory, o.measures, o.energies, [&progress](int done) {
      progress.update(done);
      return true;
    });
  } catch (const Error& e) {
    // A frame that cannot be read ends the command here, with the input's path before the message
    // and nothing written.
    PrintError(FileErrorText(o.input, e.what()));
    return ExitError;
  }

  // `series` always holds a value at this point, because the only way out of the try block without
  // one is the return above.
  const std::string csv = series->csv();
  if (o.output.empty()) {
    std::cout << csv;
    return ExitOk;
  }
  try {
    // The file is replaced whole or not at all. The `true` argument words a failure as a problem
    // with writing.
    WriteFileAtomically(o.output, csv);
  } catch (const InOutError& e) {
    PrintError(FileErrorText(o.output, e.what(), true));
    return ExitError;
  }
  return ExitOk;
}

}  // namespace

// The help is built from a throwaway MeasureOptions, because only the declarations are needed for
// it, not the values.
const CommandInfo MeasureCommand = {
    "measure",
    "IN.xyz [--distance I,J] [--angle I,J,K] [--dihedral I,J,K,L] [--energies] [-o OUT.csv]",
    "measure distances, angles and energies in every frame of a trajectory",
    "Measures between the gravons of the given slots in every frame of the\n"
    "trajectory IN.xyz, as the 3-D View measures the gravons picked in it, and\n"
    "writes a CSV table: the header, then one line per frame. Each of --distance,\n"
    "--angle and --dihedral may be given several times; the columns follow the\n"
    "order of the options. At least one of them, or --energies, is needed.\n\n",
    "The first column, frame, counts the frames from 0 as the View does; each\n"
    "measure's column is named by its kind and slots, as 'distance 5-7', 'angle\n"
    "5-7-9' (at 7) or 'dihedral 1-2-3-4', and holds the number the View's status\n"
    "line shows, to the same digits, without the degree sign; --energies adds the\n"
    "columns kinetic, potential and total with the digits of 'run --energy-csv'.\n"
    "A cell is empty where a slot is absent from the frame, where an angle is\n"
    "undefined (gravons that coincide, or a dihedral's three in a line) and where a\n"
    "distance is too large to compute. Lines end in a newline, numbers have '.' as\n"
    "decimal separator. A frame is read as 'import' reads one: dt and the\n"
    "parameters it names, 0 for the others.\n\n"
    "Every frame is measured before anything is written: a frame that cannot be\n"
    "read is an error and leaves no output; OUT.csv is written whole or not at all.\n"
    "A trajectory whose last frame is cut short (a run killed while writing it)\n"
    "gives its whole frames, with a warning. A long trajectory shows a progress bar\n"
    "on standard error when that is a terminal.\n\n"
    "Exit status: 0 written, 1 wrong usage, 2 a file could not be read or written.\n",
    DeclareForHelp<MeasureOptions, DeclareMeasureOptions>,
    RunMeasure,
};

}  // namespace korvaline::cli

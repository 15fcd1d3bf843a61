// korvaline-cli info FILE.var: a configuration file as text, one value per
// field in the general number format with "." as separator.

#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "core/ConfigurationNumbers.h"
#include "core/NumberText.h"
#include "core/State.h"

namespace korvaline::cli {
namespace {

// Formats with '.' as the decimal separator whatever the locale, so the output reads the same on
// every machine.
std::string Text(Extended v)
{
  return FormatGeneral(v, '.');
}

// First come the named numbers, each read through its member pointer in the order of
// ConfigurationNumbers, then one line per present slot from 1 to MaxSlots. Absent slots are
// skipped, so a configuration with no present slot prints only the named numbers.
void PrintConfiguration(const Configuration& s, std::ostream& out)
{
  for (const ConfigurationNumber& n : ConfigurationNumbers) out << n.name << ' ' << Text(s.*n.member) << '\n';
  for (int i = 1; i <= MaxSlots; ++i) {
    if (!s.isPresent(i)) continue;
    out << i << ' ' << Text(s.X[i]) << ' ' << Text(s.Y[i]) << ' ' << Text(s.Z[i]) << ' ' << Text(s.UX[i])
        << ' ' << Text(s.UY[i]) << ' ' << Text(s.UZ[i]) << '\n';
  }
}

// No options are declared, so parse reports any "--name" given as an unknown option. Exactly one
// operand must remain.
int RunInfo(const std::vector<std::string>& args)
{
  CommandLine line;
  if (const Problem p = line.parse(args)) return UsageError(InfoCommand, *p);
  const std::vector<std::string>& files = line.operands();
  if (files.size() != 1)
    return UsageError(InfoCommand, files.empty() ? "no file given" : "too many files given");

  const std::string& name = files.front();
  State s;
  // ReadConfiguration has already printed "NAME: MESSAGE", so only the exit status is left to
  // give.
  if (!ReadConfiguration(name, s)) return ExitError;
  PrintConfiguration(s, std::cout);
  return ExitOk;
}

}  // namespace

// There is no declare function, because RunInfo's CommandLine takes no options.
const CommandInfo InfoCommand = {
    "info",
    "FILE.var",
    "print a configuration file as text",
    "Prints the configuration stored in FILE.var (one record of 3784 bytes):\n"
    "  dt V\n"
    "  A1 V, B1 V, A2 V, B2 V, C2 V, D2 V, A3 V, B3 V, C3 V, D3 V   (one per line)\n"
    "  I X Y Z UX UY UZ   one line per occupied slot I, in ascending order\n"
    "Values are separated by single spaces and written with 15 significant digits,\n"
    "'.' as decimal separator whatever the locale; NAN, INF and -INF for values that\n"
    "are not numbers. Bytes after the first record are ignored. The file is opened\n"
    "read-only.\n\n",
    "Exit status: 0 printed, 1 wrong usage, 2 the file could not be read (for\n"
    "example \"File not found\", or \"Read beyond end of file\" for a short file).\n",
    nullptr,
    RunInfo,
};

}  // namespace korvaline::cli

#pragma once
// The usage problems the sub-commands share, as texts (std::nullopt: none);
// a command passes one to UsageError. Nothing here prints.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/explore/Relax.h"

namespace korvaline::cli {

// A usage problem, or std::nullopt when there is none.
using Problem = std::optional<std::string>;

// Stores the file name `value` given to an option in `target`. Problem: "the
// WHAT file name is empty".
Problem SetFileName(const std::string& value, const char* what, std::string& target);

// Stores the relaxation method named `value` in `target`. Problem: "--method
// must be fire, fire2 or lbfgs, not 'x'".
Problem SetRelaxMethod(const std::string& value, RelaxMethod& target);

// The single input file of a command among `operands`. Problems: "no input
// file given", "too many files given".
Problem SetInputFile(const std::vector<std::string>& operands, std::string& input);

}  // namespace korvaline::cli

namespace korvaline::cli {

// A file a command reads or writes, with its role as a message names it
// ("the input", "the output (-o)", ...).
struct NamedFile {
  std::string role;
  std::string path;
};

// Refuses two files of one command that are the same file: an output that is
// the input or another output, reached by the same name, another spelling
// ("./a.var", "dir/../a.var") or a link. Problem: "'PATH' is both ROLE1 and
// ROLE2". Empty paths are left out, and so are devices (/dev/null, a
// terminal), which take several outputs side by side.
Problem DistinctFiles(const std::vector<NamedFile>& files);

}  // namespace korvaline::cli

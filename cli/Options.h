#pragma once
// The argument conventions every sub-command shares: operands and options in
// any order, "--" ends the options, a long option's value either as the next
// argument or after '=' ("--frame 2", "--frame=2"), the last one given counts.
//
// Parsing reports a usage problem as its text (std::nullopt: none); the
// command passes it to UsageError. Nothing here prints.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvaline::cli {

// A usage problem, or std::nullopt when there is none.
using Problem = std::optional<std::string>;

// Walks the arguments of a command one option at a time and collects the
// operands passed on the way: every argument after "--", "-" and anything not
// starting with '-'.
//
//   OptionReader r(args);
//   while (r.next()) {
//     if (const Problem p = r.readValue(takesValue(r.name()))) return p;
//     ... r.name(), r.value() ...
//   }
//   ... r.operands() ...
class OptionReader {
 public:
  explicit OptionReader(const std::vector<std::string>& args) : m_args(args) {}

  // Moves to the next option; false when the arguments are used up.
  bool next();

  // The option as typed, for "unknown option '...'".
  const std::string& arg() const { return m_args[m_option]; }
  // Its name: "--frame" for "--frame=2". A short option has no '=' form, so
  // "-o=x" is the name "-o=x".
  const std::string& name() const { return m_name; }
  const std::string& value() const { return m_value; }

  // Reads the value of the current option: the part after '=' or else, when
  // `takesValue`, the next argument, whatever it looks like. Problems: "option
  // 'NAME' needs a value" (nothing follows) and "option 'NAME' takes no value"
  // ('=' on an option without one).
  Problem readValue(bool takesValue);

  const std::vector<std::string>& operands() const { return m_operands; }

 private:
  const std::vector<std::string>& m_args;
  std::size_t m_next = 0;    // the argument to look at next
  std::size_t m_option = 0;  // the current option's argument
  bool m_optionsEnded = false;
  std::string m_name, m_value;
  bool m_hasValue = false;
  std::vector<std::string> m_operands;
};

// "-o" and "--output": where a command writes its result.
bool IsOutputOption(const std::string& name);

// Stores the file name `value` given to an option in `target`. Problem: "the
// WHAT file name is empty".
Problem SetFileName(const std::string& value, const char* what, std::string& target);

// Stores the integer `value` given to an option in `target`. Problem: the
// text of the ConvertError ("'x' is not a valid integer value").
Problem SetInteger(const std::string& value, std::int32_t& target);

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

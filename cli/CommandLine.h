#pragma once
// The options of one sub-command, declared once on CLI11: each with its
// names, the name of its value, how the value is read and bounded, and its
// help. The declaration gives both the parse and the options part of
// `korvaline-cli COMMAND --help`.
//
// The conventions every sub-command shares: operands and options in any
// order, "--" ends the options, a long option's value either as the next
// argument or after '=' ("--frame 2", "--frame=2"), the value taken whatever
// it looks like ("--dt -0.5"), the last one given counts. Problems read in the
// tool's own words: "unknown option '--bold'", "option '--passes' needs a
// value", "option '--cool' takes no value", or the text of the value's
// reader. The first problem met, in the order the arguments are given, is the
// one reported.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/NumberArgs.h"
#include "cli/Options.h"

namespace CLI {
class App;
}

namespace korvaline::cli {

// Reads an option's value into its target; returns the problem, if any.
using ValueReader = std::function<Problem(const std::string& value)>;

class CommandLine {
 public:
  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // An option with a value: `names` as "--fmax" or "-o,--output", the value
  // shown as `valueName` in the help.
  void option(const std::string& names, const std::string& valueName, ValueReader read,
              const std::string& help);
  // A flag; `set` runs each time it is given.
  void flag(const std::string& name, std::function<void()> set, const std::string& help);

  // The common kinds of option, with their problems as cli/Options.h and
  // cli/NumberArgs.h word them.
  void fileName(const std::string& names, const std::string& valueName, const char* what, std::string& target,
                const std::string& help);
  void whole(const std::string& names, const std::string& valueName, const WholeBounds& bounds,
             std::int32_t& target, const std::string& help);
  void whole(const std::string& names, const std::string& valueName, const WholeBounds& bounds,
             std::int64_t& target, const std::string& help);
  void real(const std::string& names, const std::string& valueName, RealRange range, Extended& target,
            const std::string& help);

  // Parses `args` (the arguments after the command's name).
  Problem parse(const std::vector<std::string>& args);
  // The arguments that are neither options nor their values, in order.
  const std::vector<std::string>& operands() const { return m_operands; }

  // The options part of the help: one entry per option in the order declared,
  // the help wrapped to 80 columns beside the names.
  std::string optionsHelp() const;

 private:
  std::unique_ptr<CLI::App> m_app;
  std::vector<std::string> m_operands;
};

}  // namespace korvaline::cli

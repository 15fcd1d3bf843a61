#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

namespace korvaline::cli {
namespace {

// A reader's problem, thrown out of CLI11's parse from the option's callback
// so that the first one met ends the parse.
struct ValueProblem {
  std::string text;
};

// The names of an option as the help shows them: "-o, --output".
std::string ShownNames(const CLI::Option& option)
{
  std::string names;
  for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ", -") + s;
  for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ", --") + l;
  return names;
}

// `text` as lines of at most `width` characters, broken between words.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width)
{
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The option a missing value belongs to: CLI11 runs out of arguments only
// after the last one, which named it ("--dt" or "--dt=" with nothing after).
std::string OptionAtEnd(const std::vector<std::string>& args)
{
  const std::string& last = args.back();
  return last.rfind("--", 0) == 0 ? last.substr(0, last.find('=')) : last;
}

// The flag given a value ("--cool=1"): the first "--NAME=..." whose option
// takes none.
std::string FlagWithValue(const CLI::App& app, const std::vector<std::string>& args)
{
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.rfind("--", 0) != 0 || arg.find('=') == std::string::npos) continue;
    const std::string name = arg.substr(0, arg.find('='));
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option && option->get_items_expected_max() == 0) return name;
  }
  return "?";
}

}  // namespace

CommandLine::CommandLine() : m_app(std::make_unique<CLI::App>())
{
  m_app->set_help_flag();  // main answers --help before any parse
  m_app->allow_extras();   // unknown options are reported in the tool's words
  m_app->add_option("operands", m_operands);
}

CommandLine::~CommandLine() = default;

void CommandLine::option(const std::string& names, const std::string& valueName, ValueReader read,
                         const std::string& help)
{
  m_app
      ->add_option_function<std::string>(
          names,
          [read = std::move(read)](const std::string& value) {
            if (const Problem p = read(value)) throw ValueProblem{*p};
          },
          help)
      ->type_name(valueName)
      ->trigger_on_parse();
}

void CommandLine::flag(const std::string& name, std::function<void()> set, const std::string& help)
{
  m_app->add_flag_callback(name, std::move(set), help)->disable_flag_override()->trigger_on_parse();
}

void CommandLine::fileName(const std::string& names, const std::string& valueName, const char* what,
                           std::string& target, const std::string& help)
{
  option(
      names, valueName, [what, &target](const std::string& v) { return SetFileName(v, what, target); }, help);
}

void CommandLine::whole(const std::string& names, const std::string& valueName, const WholeBounds& bounds,
                        std::int32_t& target, const std::string& help)
{
  option(
      names, valueName,
      [name = names, bounds, &target](const std::string& v) {
        return SetWhole(v, name.c_str(), bounds, target);
      },
      help);
}

void CommandLine::whole(const std::string& names, const std::string& valueName, const WholeBounds& bounds,
                        std::int64_t& target, const std::string& help)
{
  option(
      names, valueName,
      [name = names, bounds, &target](const std::string& v) {
        return SetWhole(v, name.c_str(), bounds, target);
      },
      help);
}

void CommandLine::real(const std::string& names, const std::string& valueName, RealRange range,
                       Extended& target, const std::string& help)
{
  option(
      names, valueName,
      [name = names, range, &target](const std::string& v) {
        return SetReal(v, name.c_str(), range, target);
      },
      help);
}

Problem CommandLine::parse(const std::vector<std::string>& args)
{
  m_operands.clear();
  // CLI11 reads "--name=" as "--name" and takes the next argument; here the
  // value is the empty text after '=', which an option's reader refuses in
  // its own words, and which a flag does not take.
  std::vector<std::string> given;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    optionsEnded = optionsEnded || arg == "--";
    const std::string name = arg.substr(0, arg.size() - 1);
    const CLI::Option* option = !optionsEnded && arg.rfind("--", 0) == 0 && arg.find('=') == arg.size() - 1
                                    ? m_app->get_option_no_throw(name)
                                    : nullptr;
    if (option && option->get_items_expected_max() == 0) return "option '" + name + "' takes no value";
    if (option)
      given.insert(given.end(), {name, ""});
    else
      given.push_back(arg);
  }
  std::vector<std::string> reversed(given.rbegin(), given.rend());  // as CLI11 takes them
  try {
    m_app->parse(reversed);
  } catch (const ValueProblem& p) {
    return p.text;
  } catch (const CLI::ArgumentMismatch& e) {
    // The two ways an option and its value disagree: a value missing at the
    // end, or a flag given one.
    if (std::string(e.what()).find("flag override") != std::string::npos)
      return "option '" + FlagWithValue(*m_app, args) + "' takes no value";
    return "option '" + OptionAtEnd(args) + "' needs a value";
  } catch (const CLI::ParseError& e) {
    return std::string(e.what());
  }
  // CLI11 keeps the "--" that ends the options among the arguments it did
  // not take.
  for (const std::string& extra : m_app->remaining())
    if (extra.size() > 1 && extra[0] == '-' && extra != "--") return "unknown option '" + extra + "'";
  return std::nullopt;
}

std::string CommandLine::optionsHelp() const
{
  // The help starts in column 21, below names too long to leave room for it.
  constexpr std::size_t Indent = 20, Width = 80;
  std::string out;
  for (const CLI::Option* option : m_app->get_options()) {
    if (option->get_positional()) continue;
    std::string head = "  " + ShownNames(*option);
    if (option->get_items_expected_max() > 0) head += " " + option->get_type_name();
    if (head.size() < Indent)
      head.resize(Indent, ' ');
    else
      head += "\n" + std::string(Indent, ' ');  // too long to share a line with the help
    const std::vector<std::string> lines = Wrapped(option->get_description(), Width - Indent);
    for (std::size_t k = 0; k < lines.size(); ++k)
      out += (k == 0 ? head : std::string(Indent, ' ')) + lines[k] + "\n";
  }
  return out;
}

}  // namespace korvaline::cli

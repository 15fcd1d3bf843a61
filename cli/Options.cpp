#include "cli/Options.h"

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline::cli {

bool OptionReader::next()
{
  while (m_next < m_args.size()) {
    const std::string& arg = m_args[m_next++];
    if (m_optionsEnded || arg.size() < 2 || arg[0] != '-') {
      m_operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      m_optionsEnded = true;
      continue;
    }
    m_option = m_next - 1;
    m_name = arg;
    m_value.clear();
    m_hasValue = false;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      m_name = arg.substr(0, eq);
      m_value = arg.substr(eq + 1);
      m_hasValue = true;
    }
    return true;
  }
  return false;
}

Problem OptionReader::readValue(bool takesValue)
{
  if (takesValue && !m_hasValue) {
    if (m_next >= m_args.size()) return "option '" + m_name + "' needs a value";
    m_value = m_args[m_next++];
    m_hasValue = true;
  } else if (!takesValue && m_hasValue) {
    return "option '" + m_name + "' takes no value";
  }
  return std::nullopt;
}

bool IsOutputOption(const std::string& name)
{
  return name == "-o" || name == "--output";
}

Problem SetFileName(const std::string& value, const char* what, std::string& target)
{
  if (value.empty()) return "the " + std::string(what) + " file name is empty";
  target = value;
  return std::nullopt;
}

Problem SetInteger(const std::string& value, std::int32_t& target)
{
  try {
    target = ParseInteger(value);
  } catch (const ConvertError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

Problem SetInputFile(const std::vector<std::string>& operands, std::string& input)
{
  if (operands.empty()) return std::string("no input file given");
  if (operands.size() > 1) return std::string("too many files given");
  input = operands.front();
  return std::nullopt;
}

}  // namespace korvaline::cli

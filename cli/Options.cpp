#include "cli/Options.h"

#include <sys/stat.h>

#include <filesystem>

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

namespace korvaline::cli {
namespace {

// What a path names, as far as it can be told before anything is written: an
// existing file by its device and inode (links and spellings lead there
// too), a file still to be made by its folder's identity and its own name.
struct FileIdentity {
  bool exists = false;
  // A device such as /dev/null or a terminal takes any number of outputs
  // side by side; only files and pipes would mix them.
  bool isDevice = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // for a file still to be made
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return FileIdentity{true, S_ISCHR(st.st_mode), st.st_dev, st.st_ino, {}};
  const std::filesystem::path p(path);
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;  // it will fail on its own
  return FileIdentity{false, false, st.st_dev, st.st_ino, p.filename().string()};
}

}  // namespace

Problem DistinctFiles(const std::vector<NamedFile>& files)
{
  std::vector<std::optional<FileIdentity>> ids;
  for (const NamedFile& f : files) ids.push_back(f.path.empty() ? std::nullopt : IdentityOf(f.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (files[i].path.empty() || files[j].path.empty()) continue;
      if (ids[i] && ids[i]->isDevice) continue;
      const bool same = files[i].path == files[j].path || (ids[i] && ids[j] && *ids[i] == *ids[j]);
      if (same) return "'" + files[j].path + "' is both " + files[i].role + " and " + files[j].role;
    }
  }
  return std::nullopt;
}

}  // namespace korvaline::cli

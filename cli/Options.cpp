#include "cli/Options.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline::cli {

Problem SetFileName(const std::string& value, const char* what, std::string& target)
{
  if (value.empty()) return "the " + std::string(what) + " file name is empty";
  target = value;
  return std::nullopt;
}

Problem SetRelaxMethod(const std::string& value, RelaxMethod& target)
{
  const std::optional<RelaxMethod> method = RelaxMethodNamed(value);
  if (!method) return "--method must be fire, fire2 or lbfgs, not '" + value + "'";
  target = *method;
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

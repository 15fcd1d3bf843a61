#include "cli/Outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/FileIo.h"

namespace korvaline::cli {
namespace {

// Problems with `folder` as the place of new files.
Problem UnusableFolder(const std::string& path, const std::string& folder)
{
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return path + ": the folder '" + folder + "' does not exist";
  if (!S_ISDIR(st.st_mode)) return path + ": '" + folder + "' is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return path + ": the folder '" + folder + "' may not be written";
  return std::nullopt;
}

}  // namespace

Problem UnusableOutputFile(const std::string& path)
{
  // A link is saved through: the file it leads to is replaced, in its folder.
  const std::string target = SaveTarget(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return path + ": is a folder, not a file";
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return std::nullopt;  // written in place
    if (!S_ISREG(st.st_mode)) return path + ": is a device or socket, not a file";
    if (::access(path.c_str(), W_OK) != 0) return path + ": may not be written";
  }
  return UnusableFolder(path, FolderOf(target));
}

Problem UnusableOutputFolder(const std::string& path)
{
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return path + ": is a file, not a folder";
    if (::access(path.c_str(), W_OK | X_OK) != 0) return path + ": may not be written";
    return std::nullopt;
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return UnusableFolder(path, FolderOf(trimmed));
}

}  // namespace korvaline::cli

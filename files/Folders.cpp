/*
 * Creates a file's missing parent folders, making the deepest one private to its owner only when
 * this call created it.
 */
#include "files/Folders.h"

#include <filesystem>
#include <system_error>

#include "files/FileIo.h"

namespace korvaline {

void EnsureParentFolder(const std::string& filePath)
{
  const std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  const bool created = std::filesystem::create_directories(folder, error);
  if (error) ThrowIoFromErrno(error.value());
  // An already existing folder keeps its own permissions.
  if (created) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error) ThrowIoFromErrno(error.value());
  }
}

}  // namespace korvaline

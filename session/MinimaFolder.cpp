#include "session/MinimaFolder.h"

#include <filesystem>

#include "core/Errors.h"
#include "files/FileIo.h"

namespace korvaline {
namespace {

std::string PathIn(const std::string& folder, const std::string& name)
{
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string MinimaFolder::pathOf(const MinimaTableRow& row) const
{
  return PathIn(folder, row.file);
}

MinimaFolder ReadMinimaFolder(const std::string& folder)
{
  const std::string table = PathIn(folder, MinimaTableFile);
  return InContext(table, [&] {
    int code = 0;
    FileHandle file = OpenExistingFile(table, OpenAccess::ReadOnly, code);
    if (!file) throw InOutError(code);
    const std::string text = ReadToEnd(file.fd());
    file.close();
    return MinimaFolder{folder, ParseMinimaTable(text)};
  });
}

}  // namespace korvaline

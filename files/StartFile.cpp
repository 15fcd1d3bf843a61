#include "files/StartFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"
#include "files/Folders.h"

namespace korvaline {

namespace {

std::optional<std::string>& PathOverride()
{
  static std::optional<std::string> path;
  return path;
}

#ifndef _WIN32
std::string HomeFolder()
{
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}
#endif

}  // namespace

std::string StartFilePath()
{
  if (PathOverride()) return *PathOverride();
#ifdef _WIN32
  return "C:\\Start.drga";
#else
  const char* state = std::getenv("XDG_STATE_HOME");
  const std::string base = state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
  return base + "/korvaline/Start.drga";
#endif
}

void SetStartFilePathForTesting(std::optional<std::string> path)
{
  PathOverride() = std::move(path);
}

std::optional<std::string> ReadStartFileName()
{
  int code = 0;
  FileHandle file = OpenExistingFile(StartFilePath(), OpenAccess::ReadOnly, code);
  if (!file) return std::nullopt;
  std::string line = ReadFirstLine(file.fd());
  file.close();
  return line;
}

void WriteStartFile(FileState& s, const std::string& name)
{
  s.LastFileName = name;
  const std::string path = StartFilePath();
  EnsureParentFolder(path);
  WriteFileAtomically(path, s.LastFileName);
}

void CreateEmptyStartFile()
{
  const std::string path = StartFilePath();
  EnsureParentFolder(path);
  WriteFileAtomically(path, "");
}

}  // namespace korvaline

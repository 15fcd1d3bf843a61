#include "files/StartFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/Errors.h"
#include "figures/Figures.h"
#include "files/AtomicFile.h"
#include "files/CommentFile.h"
#include "files/FileIo.h"
#include "files/VarRecord.h"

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

// Creates the folders of `folder` that are missing. The state folder holds
// private data, hence 0700 as the XDG rules ask.
void MakeFolders(const std::string& folder)
{
  if (folder.empty()) return;
  for (std::size_t pos = 1;; ++pos) {
    pos = folder.find('/', pos);
    const std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) ThrowIoFromErrno(errno);
    if (pos == std::string::npos) return;
  }
}
#endif

void EnsureStartFileFolder(const std::string& path)
{
#ifndef _WIN32
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash));
#else
  (void)path;
#endif
}

const char* const kSpiralName = "ThetraSpiral";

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

void WriteStartFile(State& s, const std::string& name)
{
  s.LastFileName = name;
  const std::string path = StartFilePath();
  EnsureStartFileFolder(path);
  WriteFileAtomically(path, s.LastFileName);
}

void LoadLastConfiguration(State& s, StartupLoad& out)
{
  const std::optional<std::string> line = ReadStartFileName();
  if (!line) {
    const std::string path = StartFilePath();
    EnsureStartFileFolder(path);
    WriteFileAtomically(path, "");
    BuildFigure(s);
    s.FileName = kSpiralName;
    return;
  }
  s.LastFileName = *line;
  if (s.LastFileName.empty()) {
    BuildFigure(s);
    s.FileName = kSpiralName;
    return;
  }
  s.FigureView = false;
  out.goEnabled = true;
  s.FileName = s.LastFileName;
  out.fnameText = s.FileName;
  if (ReadVarFile(s, s.FileName) != 0) {
    BuildFigure(s);
    out.fnameText = "The easy square";
    return;
  }
  VarRecToState(s);
  out.commentText = LoadCommentText(s.FileName);
}

StartupLoad LoadLastConfiguration(State& s)
{
  StartupLoad out;
  LoadLastConfiguration(s, out);
  return out;
}

}  // namespace korvaline

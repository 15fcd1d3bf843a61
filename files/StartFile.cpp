/*
 * Finds, reads and writes the start file. StartFilePath takes a test override first, then the
 * platform default, XDG_STATE_HOME or the home folder; FileBesideStartFile derives the paths of
 * sibling files from it. ReadStartFileName reads at most the first line, and both writers create
 * the folder before saving atomically.
 */
#include "files/StartFile.h"

#include <pwd.h>
#include <sys/stat.h>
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
  // A function-local static that SetStartFilePathForTesting writes and StartFilePath checks before
  // anything else.
  static std::optional<std::string> path;
  return path;
}

#ifndef _WIN32
std::string HomeFolder()
{
  // HOME when set and non-empty, then the user's passwd entry, and "." as a last resort, which
  // makes the state folder relative to the current folder.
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
  // Only an absolute value counts: XDG_STATE_HOME="state" gives
  // $HOME/.local/state/korvaline/Start.drga.
  const std::string base = state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
  return base + "/korvaline/Start.drga";
#endif
}

std::string FileBesideStartFile(const std::string& name)
{
  const std::string start = StartFilePath();
#ifdef _WIN32
  const auto slash = start.find_last_of("/\\");
#else
  const auto slash = start.rfind('/');
#endif
  // ".../korvaline/Start.drga" with "Recent.txt" gives ".../korvaline/Recent.txt"; a start path
  // without a separator gives the bare name.
  return slash == std::string::npos ? name : start.substr(0, slash + 1) + name;
}

void SetStartFilePathForTesting(std::optional<std::string> path)
{
  PathOverride() = std::move(path);
}

std::optional<std::string> ReadStartFileName()
{
  const std::string path = StartFilePath();
  int code = 0;
  FileHandle file = OpenExistingFile(path, OpenAccess::ReadOnly, code);
  if (!file) {
    // A pipe, device or socket in its place is refused, not replaced.
    struct stat st {};
    // A failed stat, a regular file or a folder all give nullopt.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) throw InOutError(5);
    return std::nullopt;
  }
  // One name: a first line longer than any name makes it no start file.
  std::string head(MaxStartFileLine + 1, '\0');
  // One byte beyond the limit is read, so a first line of exactly MaxStartFileLine bytes without a
  // line end passes, while 8193 such bytes throw.
  head.resize(ReadUpTo(file.fd(), head.data(), head.size()));
  file.close();
  const std::size_t end = head.find_first_of("\r\n");
  if (end == std::string::npos && head.size() > MaxStartFileLine)
    throw Error("The start file " + path + " names no file: its first line is longer than " +
                std::to_string(MaxStartFileLine) + " bytes");
  // With no line end, substr up to npos takes the whole text read.
  return head.substr(0, end);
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

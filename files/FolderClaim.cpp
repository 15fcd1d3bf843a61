#include "files/FolderClaim.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/Errors.h"
#include "files/FileIo.h"

namespace korvaline {
namespace {

namespace fs = std::filesystem;

std::string PathIn(const std::string& folder, const std::string& name)
{
  return (fs::path(folder) / name).string();
}

// The system's error number in the runtime's words, as file errors read.
std::string IoText(int err)
{
  return InOutError::MessageFor(IoCodeFromErrno(err));
}

std::string Quoted(const std::string& path)
{
  return "'" + path + "'";
}

std::string HostName()
{
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "this machine";
  return name;
}

// "process P on HOST" from a claim file, "…, which has ended" when that
// process was on this machine and is gone; empty when the file says nothing
// readable (it is being written this very moment).
std::string ClaimHolder(const std::string& claimPath, std::string& temporary)
{
  const int fd = ::open(claimPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  FileHandle file(fd);
  std::string text(1024, '\0');
  std::size_t got = 0;
  try {
    got = ReadUpTo(file.fd(), text.data(), text.size());
  } catch (const InOutError&) {
    return {};
  }
  text.resize(got);
  std::string process, host;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "process") process = value;
    if (key == "host") host = value;
    if (key == "temporary") temporary = value;
  }
  if (process.empty() || process.find_first_not_of("0123456789") != std::string::npos) return {};
  std::string holder = "process " + process + " on " + (host.empty() ? "an unknown machine" : host);
  if (host == HostName() && process.size() < 10 && ::kill(static_cast<pid_t>(std::stol(process)), 0) != 0 &&
      errno == ESRCH)
    holder += ", which has ended";
  return holder;
}

// What a claim file says: who holds it, and where its files are put together.
std::string ClaimText(const std::string& staging)
{
  return "korvaline claim\nprocess " + std::to_string(::getpid()) + "\nhost " + HostName() + "\ntemporary " +
         staging + "\n";
}

Error Claimed(const std::string& dir, const std::string& claimPath)
{
  std::string temporary;
  const std::string holder = ClaimHolder(claimPath, temporary);
  return Error(Quoted(dir) + " is claimed by another search or merge" +
               (holder.empty() ? "" : " (" + holder + ")") +
               "; if none is running (one stopped by kill -9 or a crash leaves its claim), delete " +
               Quoted(claimPath) + (temporary.empty() ? "" : " and the folder " + Quoted(temporary)) +
               " and try again");
}

// Whether the folder holds anything but the claim file; sets `claimed` when
// it holds the claim file.
bool HoldsOtherFiles(const std::string& dir, const fs::path& folder, bool& claimed)
{
  claimed = false;
  bool others = false;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == FolderClaim::ClaimFile)
      claimed = true;
    else
      others = true;
  }
  if (ec) throw Error(Quoted(dir) + " cannot be read: " + IoText(ec.value()));
  return others;
}

// Writes all of `text` to `fd` through the file layer's seam.
void WriteText(int fd, const std::string& text)
{
  if (const int err = WriteAll(fd, text)) ThrowIoFromErrno(err);
}

}  // namespace

FolderClaim::FolderClaim(const std::string& dir) : m_dir(dir)
{
  std::error_code ec;
  fs::path path = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) throw Error(Quoted(dir) + " cannot be made: " + IoText(ec.value()));
  if (!path.has_filename()) path = path.parent_path();
  if (!path.has_filename() || path == path.root_path())
    throw Error(Quoted(dir) + " cannot be made: it is the root of the file system");
  m_path = path.string();
  const std::string claimPath = PathIn(m_path, ClaimFile);

  if (::mkdir(m_path.c_str(), 0777) == 0) {
    m_made = true;
  } else if (errno == EEXIST) {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw Error(Quoted(dir) + " is not an empty folder");
    bool claimed = false;
    const bool others = HoldsOtherFiles(dir, path, claimed);
    if (claimed) throw Claimed(dir, claimPath);
    if (others) throw Error(Quoted(dir) + " is not an empty folder");
  } else if (errno == ENOENT || errno == ENOTDIR) {
    std::string parent = fs::path(dir).parent_path().string();
    if (parent.empty()) parent = ".";
    std::error_code ec;
    if (fs::is_directory(path.parent_path(), ec))  // /proc, /sys: there, but nothing can be made in them
      throw Error(Quoted(dir) + " cannot be made: the system refuses a folder in " + Quoted(parent));
    throw Error(Quoted(dir) + " cannot be made: there is no folder " + Quoted(parent));
  } else {
    throw Error(Quoted(dir) + " cannot be made: " + IoText(errno));
  }

  try {
    std::string staging =
        PathIn(path.parent_path().string(), "." + path.filename().string() + ".korvaline-XXXXXX");
    if (!::mkdtemp(staging.data()))
      throw Error("no temporary folder can be made beside " + Quoted(dir) + ": " + IoText(errno));
    m_staging = staging;
    takeClaim(claimPath);
    bool claimed = false;
    if (HoldsOtherFiles(dir, path, claimed)) throw Error(Quoted(dir) + " is not an empty folder");
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0) ::chmod(m_staging.c_str(), st.st_mode & 07777);
  } catch (...) {
    release();
    throw;
  }
}

void FolderClaim::takeClaim(const std::string& claimPath)
{
  // The claim is written whole in the temporary folder, then linked into
  // DIR: the link either fails, the name being taken, or makes a claim that
  // anyone who finds it can read complete.
  const std::string draft = PathIn(m_staging, ClaimFile);
  InContext(Quoted(m_dir) + " cannot be written", [&] {
    const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) ThrowIoFromErrno(errno);
    FileHandle file(fd);
    WriteText(file.fd(), ClaimText(m_staging));
    file.close();
  });
  int linked = ::link(draft.c_str(), claimPath.c_str());
  int err = errno;
  ::unlink(draft.c_str());
  if (linked != 0 && err != EEXIST) {
    // A file system without hard links: the claim is made in place, and may
    // be read empty for the moment its content takes to arrive.
    const int fd = ::open(claimPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    linked = fd >= 0 ? 0 : -1;
    err = errno;
    if (fd >= 0) {
      m_held = true;
      FileHandle file(fd);
      InContext(Quoted(m_dir) + " cannot be written", [&] {
        WriteText(file.fd(), ClaimText(m_staging));
        file.close();
      });
    }
  }
  if (linked != 0) {
    if (err == EEXIST) throw Claimed(m_dir, claimPath);
    throw Error(Quoted(m_dir) + " cannot be written: " + IoText(err));
  }
  m_held = true;
}

FolderClaim::~FolderClaim()
{
  release();
}

void FolderClaim::release() noexcept
{
  std::error_code ec;
  if (!m_staging.empty()) fs::remove_all(m_staging, ec);
  m_staging.clear();
  if (m_held) ::unlink(PathIn(m_path, ClaimFile).c_str());
  m_held = false;
  if (m_made) ::rmdir(m_path.c_str());
  m_made = false;
}

void FolderClaim::publish()
{
  // An empty folder is replaced by a rename; the claim goes first, and a
  // folder that something else has written into meanwhile makes the rename
  // fail rather than be replaced.
  if (m_held) ::unlink(PathIn(m_path, ClaimFile).c_str());
  m_held = false;
  if (SystemCall(FileStep::Rename, [&] { return ::rename(m_staging.c_str(), m_path.c_str()); }) != 0) {
    const int err = errno;
    const std::string kept = m_staging;
    m_staging.clear();  // the complete folder stays where it is
    throw Error(Quoted(m_dir) + " cannot be replaced by the complete folder (" + IoText(err) +
                "); that is left in " + Quoted(kept));
  }
  m_staging.clear();
  m_made = false;
  // The rename itself on the disk, as a save's is.
  SyncFolder(fs::path(m_path).parent_path().string());
}

}  // namespace korvaline

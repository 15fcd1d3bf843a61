#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "core/Errors.h"
#include "files/FileIo.h"

namespace korvaline {

namespace {

std::string BaseNameOf(const std::string& path)
{
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A pipe or a device the user named as the target takes the content
// directly; no rename can replace it.
void WriteInPlace(const std::string& path, std::string_view content)
{
  int code = 0;
  FileHandle file = OpenForWriting(path, code);
  if (!file) throw InOutError(code);
  if (const int err = WriteAll(file.fd(), content)) ThrowIoFromErrno(err);
  file.close();
}

// Creates a new, empty temporary file beside `target`.
FileHandle CreateTemp(const std::string& target, std::string& tempName)
{
  // Keep the temporary name within the system's limit even for long names.
  std::string base = BaseNameOf(target).substr(0, NAME_MAX - 32);
  const std::string prefix = FolderOf(target) + "/." + base + ".korvaline-tmp-";
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = prefix + std::to_string(rd());
    const int fd = SystemCall(FileStep::CreateTemp, [&] {
      return ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (fd >= 0) return FileHandle(fd);
    if (errno != EEXIST && errno != EINTR) ThrowIoFromErrno(errno);
  }
  ThrowIoFromErrno(EEXIST);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content)
{
  if (IsInvalidFileName(path)) throw InOutError(3);

  // Replace the file a link points to, so that the link stays a link.
  const std::string target = SaveTarget(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) ThrowIoFromErrno(EISDIR);
    // A file the user may not write stays refused, as it would be by opening
    // it for writing; the rename alone would let it be replaced.
    if (::access(target.c_str(), W_OK) != 0) ThrowIoFromErrno(errno);
    if (!S_ISREG(st.st_mode)) {
      // Never opened unless the program writes streams (FileIo.h): opening a
      // pipe for writing would wait for its reader.
      if (!StreamsAllowedForWriting()) ThrowIoFromErrno(EISDIR);
      WriteInPlace(target, content);
      return;
    }
  }

  std::string tempName;
  FileHandle temp = CreateTemp(target, tempName);
  if (exists) {
    // Keep owner and mode of the file being replaced. Only its owner (or
    // root) may do so; where that fails the new file keeps the usual ones.
    [[maybe_unused]] const int owned = ::fchown(temp.fd(), st.st_uid, st.st_gid);
    ::fchmod(temp.fd(), st.st_mode & 07777);
  }
  int err = WriteAll(temp.fd(), content);
  if (!err && SystemCall(FileStep::Sync, [&] { return ::fsync(temp.fd()); }) != 0 && errno != EINVAL &&
      errno != EROFS)
    err = errno;
  if (!err) {
    const int fd = temp.release();
    if (SystemCall(FileStep::Close, [&] { return ::close(fd); }) != 0 && errno != EINTR) err = errno;
  }
  if (!err && SystemCall(FileStep::Rename, [&] { return ::rename(tempName.c_str(), target.c_str()); }) != 0)
    err = errno;
  if (err) {
    temp = FileHandle();
    ::unlink(tempName.c_str());
    ThrowIoFromErrno(err);
  }
  SyncFolder(FolderOf(target));
}

}  // namespace korvaline

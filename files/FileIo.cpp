#include "files/FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "core/Errors.h"

namespace korvaline {

namespace {

std::function<int(FileStep)>& FaultHook()
{
  static std::function<int(FileStep)> hook;
  return hook;
}

}  // namespace

void SetFileFaultHookForTesting(std::function<int(FileStep)> hook)
{
  FaultHook() = std::move(hook);
}

int InjectedFileFault(FileStep step)
{
  const auto& hook = FaultHook();
  return hook ? hook(step) : 0;
}

int IoCodeFromErrno(int err)
{
  switch (err) {
    case ENOENT:
      return 2;
    // A path through something that is not a folder, or a name the system
    // refuses outright, is a bad name rather than a missing file.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
      return 101;
    default:
      // Numbers that equal runtime codes with other meanings (EIO is 5)
      // keep their own text.
      if (err == 2 || err == 3 || err == 4 || err == 5 || err == 100 || err == 101)
        return InOutError::SystemCode(err);
      return err;
  }
}

std::string FolderOf(const std::string& path)
{
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string SaveTarget(const std::string& path)
{
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

bool IsInvalidFileName(const std::string& name)
{
  return name.empty() || name.find('\0') != std::string::npos;
}

void ThrowIoFromErrno(int err)
{
  throw InOutError(IoCodeFromErrno(err));
}

FileHandle::~FileHandle()
{
  if (m_fd >= 0) ::close(m_fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.release();
  }
  return *this;
}

int FileHandle::release()
{
  return std::exchange(m_fd, -1);
}

void FileHandle::close()
{
  const int fd = release();
  if (fd < 0) return;
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it must not be retried; only a real failure is reported.
  if (SystemCall(FileStep::Close, [&] { return ::close(fd); }) != 0 && errno != EINTR)
    ThrowIoFromErrno(errno);
}

namespace {
bool g_allowStreams = false;

// A pipe, or a device that is this process's standard input.
bool IsStream(int fd, const struct stat& st)
{
  if (S_ISFIFO(st.st_mode)) return true;
  if (!S_ISCHR(st.st_mode)) return false;
  struct stat in {};
  return ::fstat(STDIN_FILENO, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino &&
         in.st_rdev == st.st_rdev && fd >= 0;
}
}  // namespace

void AllowStreamsForReading(bool allow)
{
  g_allowStreams = allow;
}

FileHandle OpenExistingFile(const std::string& name, OpenAccess access, int& code)
{
  code = 0;
  if (IsInvalidFileName(name)) {
    code = 3;
    return {};
  }
  const int flags = (access == OpenAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = SystemCall(FileStep::Open, [&] { return ::open(name.c_str(), flags); });
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    code = IoCodeFromErrno(errno);
    return {};
  }
  FileHandle file(fd);
  struct stat st {};
  if (SystemCall(FileStep::Stat, [&] { return ::fstat(fd, &st); }) != 0) {
    code = IoCodeFromErrno(errno);
    return {};
  }
  const bool readable = S_ISREG(st.st_mode) || (g_allowStreams && IsStream(fd, st));
  if (!readable) {
    code = IoCodeFromErrno(EISDIR);
    return {};
  }
  if (S_ISFIFO(st.st_mode)) {
    // A named pipe, allowed as a stream, is read as Unix tools read it: the
    // open waits for its writer, so that the reads see its data, not an end.
    int blocking;
    do {
      blocking = SystemCall(FileStep::Open, [&] { return ::open(name.c_str(), flags & ~O_NONBLOCK); });
    } while (blocking < 0 && errno == EINTR);
    if (blocking < 0) {
      code = IoCodeFromErrno(errno);
      return {};
    }
    return FileHandle(blocking);
  }
  // Reads wait for their data as usual once the file is known to be one.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

namespace {
bool g_allowStreamWrites = false;

constexpr auto PipeReaderWait = std::chrono::seconds(3);
constexpr auto PipeReaderPoll = std::chrono::milliseconds(20);

// Whether the writers may write what `st` describes.
bool IsWritableTarget(const struct stat& st)
{
  return S_ISREG(st.st_mode) || (g_allowStreamWrites && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)));
}
}  // namespace

void AllowStreamsForWriting(bool allow)
{
  g_allowStreamWrites = allow;
}

bool StreamsAllowedForWriting()
{
  return g_allowStreamWrites;
}

FileHandle OpenForWriting(const std::string& name, int& code)
{
  code = 0;
  if (IsInvalidFileName(name)) {
    code = 3;
    return {};
  }
  // Look before opening: opening a device can do something of its own, and
  // a file that is refused must not be emptied.
  struct stat before {};
  if (::stat(name.c_str(), &before) == 0 && !IsWritableTarget(before)) {
    code = IoCodeFromErrno(EISDIR);
    return {};
  }
  // Without O_NONBLOCK the open of a pipe waits for a reader, for ever if
  // none comes; with it such an open fails at once (ENXIO).
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  // A reader started beside the program ("cat fifo & korvaline-cli ...")
  // may come a moment later: it is given a few seconds, asked for without
  // ever blocking.
  auto waited = std::chrono::milliseconds(0);
  for (;;) {
    fd = SystemCall(FileStep::Open, [&] { return ::open(name.c_str(), flags, 0666); });
    if (fd >= 0) break;
    if (errno == EINTR) continue;
    if (errno != ENXIO || !g_allowStreamWrites || waited >= PipeReaderWait) break;
    std::this_thread::sleep_for(PipeReaderPoll);
    waited += PipeReaderPoll;
  }
  if (fd < 0) {
    code = IoCodeFromErrno(errno);
    return {};
  }
  FileHandle file(fd);
  // What was opened counts, should the name have changed meanwhile.
  struct stat st {};
  if (SystemCall(FileStep::Stat, [&] { return ::fstat(fd, &st); }) != 0) {
    code = IoCodeFromErrno(errno);
    return {};
  }
  if (!IsWritableTarget(st)) {
    code = IoCodeFromErrno(EISDIR);
    return {};
  }
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    code = IoCodeFromErrno(errno);
    return {};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

void SyncFolder(const std::string& folder)
{
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void IgnoreBrokenPipeSignal()
{
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

int WriteAll(int fd, std::string_view content)
{
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = SystemCall(FileStep::Write,
                                 [&] { return ::write(fd, content.data() + done, content.size() - done); });
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;  // nothing taken and no error: the disk is full
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::size_t ReadUpTo(int fd, void* buffer, std::size_t size)
{
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = SystemCall(FileStep::Read, [&] { return ::read(fd, out + done, size - done); });
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::string ReadToEnd(int fd)
{
  std::string text;
  char chunk[8192];
  for (;;) {
    const std::size_t n = ReadUpTo(fd, chunk, sizeof chunk);
    text.append(chunk, n);
    if (n < sizeof chunk) return text;
  }
}

std::string ReadFirstLine(int fd)
{
  std::string line;
  char chunk[512];
  for (;;) {
    const std::size_t n = ReadUpTo(fd, chunk, sizeof chunk);
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] == '\r' || chunk[i] == '\n') return line;
      line.push_back(chunk[i]);
    }
    if (n < sizeof chunk) return line;
  }
}

}  // namespace korvaline

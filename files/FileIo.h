#pragma once
// Low-level file access shared by the configuration, start and commentary
// files: the system's error numbers turned into the runtime's I/O codes, an
// owned descriptor, reads that cope with short and interrupted transfers, and
// the one seam through which tests make the system's file calls fail.
//
// POSIX only; the Windows build would need its own version of this file and of
// AtomicFile.cpp.

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvaline {

// The runtime's I/O code for a system error number: 2 "File not found",
// 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
// 101 "Disk full"; any other error keeps its own number ("I/O error %d").
int IoCodeFromErrno(int err);

// The folder a file of the name `path` lies in, as a name the system takes:
// "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& path);

// The file a save of `path` replaces: the file a symbolic link leads to (so
// that the link stays a link), else `path` itself.
std::string SaveTarget(const std::string& path);

// A name the system could never open: empty, or with an embedded NUL.
bool IsInvalidFileName(const std::string& name);

// Throws InOutError for the system error number `err`.
[[noreturn]] void ThrowIoFromErrno(int err);

// An open file descriptor that is closed when it goes out of scope. close()
// reports a failing close, the destructor cannot and stays quiet.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : m_fd(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int fd() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  int release();
  // Throws InOutError when the close fails.
  void close();

 private:
  int m_fd = -1;
};

enum class OpenAccess { ReadOnly, ReadWrite };

// Opens an existing file. On failure returns an empty handle and sets `code`
// to the I/O code (3 for an invalid name). The open never blocks (a named
// pipe without a writer would hold it forever): only a regular file opens;
// anything else, a folder, a pipe, a device or a socket, gives code 5 "File
// access denied", as opening a folder as a file always has. A program that
// reads streams as Unix tools do (the command-line tool) allows pipes and
// its own standard streams with AllowStreamsForReading.
FileHandle OpenExistingFile(const std::string& name, OpenAccess access, int& code);

// Whether OpenExistingFile also opens pipes, and devices that are this
// process's standard input (for "/dev/stdin" and "<(command)"); their reads
// then block as usual. Off unless set; the window never sets it.
void AllowStreamsForReading(bool allow);

// Whether the writers (WriteFileAtomically, TextOutputFile) also write
// pipes and devices, in place. The command-line tool writes only files its
// user named, and a user who names /dev/stdout or a pipe means it; the
// window never sets it, so no file it writes can be a pipe that would stop it.
void AllowStreamsForWriting(bool allow);
bool StreamsAllowedForWriting();

// Opens `name` for writing, creating a missing file (0666 less the umask) and
// emptying an existing one. The open never waits: a regular
// file opens; a pipe or a device opens only while AllowStreamsForWriting is
// on (and a pipe only once something reads it, as nothing else could take
// the data: a reader gets three seconds to come, asked for without
// blocking); anything else gives code 5 "File access denied" without the
// file being opened, or even emptied. Writes then wait for a slow reader as
// usual. On failure returns an empty handle and sets `code`.
FileHandle OpenForWriting(const std::string& name, int& code);

// Makes a rename in `folder` durable. A failure here no longer endangers the
// data, so it is not reported.
void SyncFolder(const std::string& folder);

// Writes all of `content`, continuing short and interrupted writes. Returns
// 0 or the system error number (ENOSPC when the system takes nothing).
int WriteAll(int fd, std::string_view content);

// Makes a write to a pipe whose reader has gone fail with EPIPE (code 32)
// instead of ending the program with SIGPIPE.
void IgnoreBrokenPipeSignal();

// Reads until `size` bytes are in or the file ends; returns how many arrived.
// Short transfers are continued and interrupted ones (EINTR) retried, so the
// bytes are those of one uninterrupted read. Throws InOutError when a read
// fails.
std::size_t ReadUpTo(int fd, void* buffer, std::size_t size);

// The rest of the file as bytes. Throws InOutError when a read fails.
std::string ReadToEnd(int fd);

// The characters up to the first CR or LF, or to the end of the file. Throws
// InOutError when a read fails.
std::string ReadFirstLine(int fd);

// ---- Injected failures, for tests ------------------------------------------
//
// The system calls by which the file layer reaches files, each a step that a
// test can make fail.
enum class FileStep {
  Open,        // OpenExistingFile's open (and that of a save written in place)
  Stat,        // OpenExistingFile's fstat, which tells a folder from a file
  Read,        // each read of ReadUpTo
  Close,       // FileHandle::close and the close of a save's temporary file
  CreateTemp,  // the steps of a save (AtomicFile.h)
  Write,
  Sync,
  Rename,
};

// Installs `hook`, which is asked before each step: 0 lets the step run, any
// other value is the system error number the step fails with instead. The
// failure is then handled as a real one would be: an injected EINTR makes
// open, read and write try again, and a failed close has still released its
// descriptor, as on Linux. An empty function turns injection off. The hook
// is process-wide; set it only while no other thread uses files.
void SetFileFaultHookForTesting(std::function<int(FileStep)> hook);

// The error the installed hook gives `step`, 0 without a hook.
int InjectedFileFault(FileStep step);

// Runs the system call `call` as the step `step`: its own result, or -1 with
// errno set to the injected error. A close is made even then.
template <class Call>
auto SystemCall(FileStep step, Call call) -> decltype(call())
{
  const int err = InjectedFileFault(step);
  if (!err) return call();
  if (step == FileStep::Close) call();
  errno = err;
  return -1;
}

}  // namespace korvaline

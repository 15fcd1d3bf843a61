#pragma once
// Low-level file access shared by the configuration, start and commentary
// files: the system's error numbers turned into the runtime's I/O codes, an
// owned descriptor, and reads that cope with short transfers.
//
// POSIX only; the Windows build would need its own version of this file and of
// AtomicFile.cpp.

#include <cstddef>
#include <string>

namespace korvaline {

// The runtime's I/O code for a system error number: 2 "File not found",
// 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
// 101 "Disk full"; any other error keeps its own number ("I/O error %d").
int IoCodeFromErrno(int err);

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
// to the I/O code (3 for an invalid name). A folder never opens as a file
// (code 5), as on the system the program came from, where opening a folder as
// a file fails.
FileHandle OpenExistingFile(const std::string& name, OpenAccess access, int& code);

// Reads until `size` bytes are in or the file ends; returns how many arrived.
// Throws InOutError when a read fails.
std::size_t ReadUpTo(int fd, void* buffer, std::size_t size);

// The rest of the file as bytes. Throws InOutError when a read fails.
std::string ReadToEnd(int fd);

// The characters up to the first CR or LF, or to the end of the file. Throws
// InOutError when a read fails.
std::string ReadFirstLine(int fd);

}  // namespace korvaline

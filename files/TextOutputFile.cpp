#include "files/TextOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/Errors.h"

namespace korvaline {

namespace {
// The runtime's code for an operation on a file that is not open.
constexpr int FileNotOpen = 103;
}  // namespace

TextOutputFile::TextOutputFile(const std::string& path) : m_path(path)
{
  if (IsInvalidFileName(path)) throw InOutError(3);
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowIoFromErrno(errno);
  m_file = FileHandle(fd);
}

void TextOutputFile::write(std::string_view text)
{
  if (!m_file) throw InOutError(FileNotOpen);
  while (!text.empty()) {
    const ssize_t n = ::write(m_file.fd(), text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoFromErrno(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TextOutputFile::close()
{
  m_file.close();
}

}  // namespace korvaline

#include "files/TextOutputFile.h"

#include <cerrno>

#include "core/Errors.h"

namespace korvaline {

namespace {
// The runtime's code for an operation on a file that is not open.
constexpr int FileNotOpen = 103;
}  // namespace

TextOutputFile::TextOutputFile(const std::string& path) : m_path(path)
{
  int code = 0;
  m_file = OpenForWriting(path, code);
  if (!m_file) throw InOutError(code);
}

void TextOutputFile::write(std::string_view text)
{
  if (!m_file) throw InOutError(FileNotOpen);
  if (const int err = WriteAll(m_file.fd(), text)) ThrowIoFromErrno(err);
}

void TextOutputFile::close()
{
  m_file.close();
}

}  // namespace korvaline

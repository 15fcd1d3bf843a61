#include "core/Errors.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace korvaline {

ConvertError ConvertError::NotFloat(const std::string& text)
{
  return ConvertError("'" + text + "' is not a valid floating point value");
}

ConvertError ConvertError::NotInteger(const std::string& text)
{
  return ConvertError("'" + text + "' is not a valid integer value");
}

namespace {
std::atomic<bool> g_explainSystemErrors{false};

// The system error number a code carries, 0 for the runtime's own codes.
int SystemErrorOf(int code)
{
  if (code & InOutError::SystemErrorFlag) return code & ~InOutError::SystemErrorFlag;
  const bool runtimeCode = (code >= 2 && code <= 5) || code >= 100;
  return runtimeCode || code <= 0 ? 0 : code;
}

// The fault in the words of someone who ran a command, not of the system.
std::string SystemErrorInWords(int err)
{
  switch (err) {
    case EPIPE:
      return "the program reading it has quit";
    case ENXIO:
      return "nothing reads the pipe";
    case ESPIPE:
      return "it can only be read from start to end, not at any place (a pipe or a terminal)";
    case EIO:
      return "the device failed to read or write";
    default: {
      std::string text = std::strerror(err);
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}
}  // namespace

void InOutError::ExplainSystemErrors(bool explain)
{
  g_explainSystemErrors = explain;
}

InOutError::InOutError(int code) : Error(MessageFor(code)), m_code(code) {}

std::string InOutError::MessageFor(int code)
{
  if (g_explainSystemErrors) {
    if (const int err = SystemErrorOf(code))
      return "I/O error " + std::to_string(err) + " (" + SystemErrorInWords(err) + ")";
  }
  if (code & SystemErrorFlag) return "I/O error " + std::to_string(code & ~SystemErrorFlag);
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(code);
  }
}

FloatError::FloatError(Kind kind) : Error(MessageFor(kind)), m_kind(kind) {}

const char* FloatError::MessageFor(Kind kind)
{
  switch (kind) {
    case Kind::Invalid:
      return "Invalid floating point operation";
    case Kind::DivideByZero:
      return "Floating point division by zero";
    case Kind::Overflow:
      return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

ListIndexError::ListIndexError(long index) : Error("List index out of bounds (" + std::to_string(index) + ")")
{
}

}  // namespace korvaline

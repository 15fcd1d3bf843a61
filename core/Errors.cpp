#include "core/Errors.h"

namespace korvaline {

ConvertError ConvertError::NotFloat(const std::string& text)
{
  return ConvertError("'" + text + "' is not a valid floating point value");
}

ConvertError ConvertError::NotInteger(const std::string& text)
{
  return ConvertError("'" + text + "' is not a valid integer value");
}

InOutError::InOutError(int code) : Error(MessageFor(code)), m_code(code) {}

std::string InOutError::MessageFor(int code)
{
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

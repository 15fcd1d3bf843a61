#pragma once
// The error types of Korvaline. Every error carries the exact text the user is
// shown; the window shows it in one place (the application's error box).

#include <exception>
#include <string>
#include <utility>

namespace korvaline {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

  // Puts what the error concerns before its message, "context: message";
  // added where that is known (see InContext).
  void prependContext(const std::string& context) { m_message = context + ": " + m_message; }
  // Puts what the error concerns on a line of its own after a message that
  // is to stay as it is.
  void appendLine(const std::string& line) { m_message += "\n" + line; }

 private:
  std::string m_message;
};

// Runs `f`; an Error escaping it gets `context` (a file name, a line) put
// before its message and goes on.
template <class F>
decltype(auto) InContext(const std::string& context, F&& f)
{
  try {
    return std::forward<F>(f)();
  } catch (Error& e) {
    e.prependContext(context);
    throw;
  }
}

// Runs `f`; an Error escaping it gets `line` (a file name) on a second line
// and goes on.
template <class F>
decltype(auto) InSecondLine(const std::string& line, F&& f)
{
  try {
    return std::forward<F>(f)();
  } catch (Error& e) {
    e.appendLine(line);
    throw;
  }
}

// A text that is not a number where a number is read.
class ConvertError : public Error {
 public:
  using Error::Error;
  static ConvertError NotFloat(const std::string& text);    // "'%s' is not a valid floating point value"
  static ConvertError NotInteger(const std::string& text);  // "'%s' is not a valid integer value"
};

// A failed file operation, with the runtime's I/O code (2 "File not found",
// 3, 4, 5, 100, 101, other codes "I/O error %d").
class InOutError : public Error {
 public:
  explicit InOutError(int code);
  int code() const { return m_code; }
  static std::string MessageFor(int code);

  // A system error number that has no runtime code of its own but the same
  // value as one (EIO is 5, like "File access denied") is carried as
  // SystemCode(err) and reads "I/O error <err>".
  static constexpr int SystemErrorFlag = 1 << 20;
  static constexpr int SystemCode(int err) { return SystemErrorFlag | err; }
  // Whether the message of a code that is a system error number says the
  // fault in words after the number ("I/O error 32 (the program reading it
  // has quit)"). The window keeps the bare number; the command-line tool
  // turns this on.
  static void ExplainSystemErrors(bool explain);

 private:
  int m_code;
};

// A floating-point exception of the force law: invalid operation, division
// by zero (the logarithm of zero) or overflow.
class FloatError : public Error {
 public:
  enum class Kind { Invalid, DivideByZero, Overflow };
  explicit FloatError(Kind kind);
  Kind kind() const { return m_kind; }
  static const char* MessageFor(Kind kind);

 private:
  Kind m_kind;
};

// An index outside a list: "List index out of bounds (%d)".
class ListIndexError : public Error {
 public:
  explicit ListIndexError(long index);
};

}  // namespace korvaline

#include "core/Errors.h"

#include <gtest/gtest.h>

namespace korvaline {
namespace {

TEST(ErrorContext, IsPutBeforeTheMessageWhereItIsKnown)
{
  try {
    InContext("trajectory.xyz", [] { throw InOutError(101); });
    FAIL() << "the error must go on";
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "trajectory.xyz: Disk full");
    EXPECT_EQ(e.code(), 101);  // the error keeps its type and code
  }

  // Nested contexts read from the outside in; a result passes through.
  try {
    InContext("run.var", [] { InContext("line 7", [] { throw ConvertError::NotFloat("x1"); }); });
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "run.var: line 7: 'x1' is not a valid floating point value");
  }
  EXPECT_EQ(InContext("unused", [] { return 42; }), 42);

  // Errors that are not the program's own go on untouched.
  EXPECT_THROW(InContext("unused", [] { throw std::bad_alloc(); }), std::bad_alloc);
}

}  // namespace
}  // namespace korvaline

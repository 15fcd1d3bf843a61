/*
 * Tests rounding an Extended to a 32-bit integer with ties to even, saturation with a cleared flag
 * where no integer exists, the copy of a State's committed arrays into its working and display
 * arrays, and InOutError message texts.
 */
#include "core/State.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Extended.h"

namespace korvaline {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
  struct Case {
    Extended in;
    std::int32_t out;
  };
  // Each exact half goes to the even neighbour, so 352.5 and 353.5 split apart and -0.5 gives 0,
  // not -1.
  const Case cases[] = {{352.5L, 352}, {353.5L, 354}, {-0.5L, 0}, {-1.5L, -2}, {92.49L, 92}, {0.5L, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << static_cast<double>(c.in);
}

TEST(Rounding, ValuesWithoutAnIntegerSaturate)
{
  bool ok = true;
  // 1e30 is beyond the int32 range, so the result clamps to the maximum and ok turns false; NaN
  // has no side and gives 0.
  EXPECT_EQ(RoundToInt32(1e30L, &ok), std::numeric_limits<std::int32_t>::max());
  EXPECT_FALSE(ok);
  EXPECT_EQ(RoundToInt32(-INFINITY, &ok), std::numeric_limits<std::int32_t>::min());
  EXPECT_FALSE(ok);
  EXPECT_EQ(RoundToInt32(NAN, &ok), 0);
  EXPECT_FALSE(ok);
}

TEST(State, SyncSetsWorkingAndDisplayFromCommitted)
{
  State s;
  s.usedSlotCount = 60;
  s.X[7] = 1.5L;
  s.Y[7] = -2;
  s.Z[7] = 3;
  s.UX[7] = 4;
  s.UY[7] = 5;
  s.UZ[7] = 6;
  // Only slot 7 is set, so each checked working or display value can only come from its committed
  // counterpart.
  SyncWorkingAndDisplay(s);
  EXPECT_EQ(s.XNew[7], 1.5L);
  EXPECT_EQ(s.DisplayY[7], -2);
  EXPECT_EQ(s.DisplayZ[7], 3);
  EXPECT_EQ(s.UZNew[7], 6);
}

}  // namespace
}  // namespace korvaline

namespace korvaline {
namespace {

TEST(InOutErrorText, RuntimeCodesAndSystemNumbers)
{
  struct Case {
    int code;
    const char* message;
  };
  // SystemCode(5) shows as "I/O error 5", not "File access denied", so system numbers stay apart
  // from runtime code 5, and unknown codes like 27 fall back to the number.
  const Case cases[] = {{2, "File not found"},
                        {3, "Invalid filename"},
                        {4, "Too many open files"},
                        {5, "File access denied"},
                        {100, "Read beyond end of file"},
                        {101, "Disk full"},
                        {27, "I/O error 27"},
                        {InOutError::SystemCode(5), "I/O error 5"}};
  for (const Case& c : cases) EXPECT_STREQ(InOutError(c.code).what(), c.message);
}

}  // namespace
}  // namespace korvaline

#include <gtest/gtest.h>

#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
  struct Case { Extended in; std::int32_t out; };
  const Case cases[] = {{352.5L, 352}, {353.5L, 354}, {-0.5L, 0}, {-1.5L, -2}, {92.49L, 92}, {0.5L, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << static_cast<double>(c.in);
}

TEST(Rounding, ValuesWithoutAnIntegerSaturate)
{
  bool ok = true;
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
  s.BodyCount = 60;
  s.X[7] = 1.5L; s.Y[7] = -2; s.Z[7] = 3; s.UX[7] = 4; s.UY[7] = 5; s.UZ[7] = 6;
  SyncWorkingAndDisplay(s);
  EXPECT_EQ(s.XNew[7], 1.5L);
  EXPECT_EQ(s.DispY[7], -2);
  EXPECT_EQ(s.DispZ[7], 3);
  EXPECT_EQ(s.UZNew[7], 6);
}

}  // namespace
}  // namespace korvaline

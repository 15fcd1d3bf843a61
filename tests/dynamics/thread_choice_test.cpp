// The automatic choice of threads, driven by made-up step times: it must
// settle on the faster way, also when the first step on two threads after
// steps on one is slow because it has to wake the helper thread.

#include <gtest/gtest.h>

#include "core/dynamics/ThreadChoice.h"

namespace korvaline::detail {
namespace {

struct Times {
  double one, two, twoWaking;  // seconds per pair: one thread, two, two right after one
};

// The share of `steps` steps that ran on two threads.
double ShareOfTwo(const Times& t, int steps)
{
  ThreadChoice choice;
  bool lastTwo = false;
  int twoSteps = 0;
  for (int k = 0; k < steps; ++k) {
    const bool two = choice.UseTwo();
    choice.Record(two, two ? (lastTwo ? t.two : t.twoWaking) : t.one, 1);
    twoSteps += two;
    lastTwo = two;
  }
  return static_cast<double>(twoSteps) / steps;
}

TEST(ThreadChoice, SettlesOnTheFasterWay)
{
  struct Case {
    const char* what;
    Times times;
    bool twoIsFaster;
  };
  const Case cases[] = {
      {"two a tenth faster, waking the helper costs two steps", {10, 9, 30}, true},
      {"two much faster, waking costs more than a step on one", {10, 6, 30}, true},
      {"two faster, waking costs nothing", {10, 6, 6}, true},
      {"one faster", {9, 10, 30}, false},
      {"one much faster, waking costs nothing", {6, 10, 10}, false},
  };
  for (const Case& c : cases) {
    const double share = ShareOfTwo(c.times, 5000);
    if (c.twoIsFaster)
      EXPECT_GT(share, 0.95) << c.what;
    else
      EXPECT_LT(share, 0.05) << c.what;
  }
}

}  // namespace
}  // namespace korvaline::detail

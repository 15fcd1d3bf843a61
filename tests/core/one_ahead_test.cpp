// The two halves of a loop on two threads: items come in order, at most one
// is made ahead of the one in use, and what making one throws reaches the
// caller at that item.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/OneAhead.h"

namespace korvaline {
namespace {

TEST(OneAhead, ItemsComeInOrderWithAtMostOneMadeAhead)
{
  std::atomic<int> made{0};
  std::vector<int> seen;
  OneAhead<int> items(5, [&](std::size_t n) {
    ++made;
    return static_cast<int>(n) * 10;
  });
  while (!items.done()) {
    const int item = items.take();
    EXPECT_LE(made.load(), static_cast<int>(seen.size()) + 2) << "only the next one is made ahead";
    seen.push_back(item);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 30, 40}));
  EXPECT_EQ(made.load(), 5);

  OneAhead<int> none(0, [](std::size_t) -> int { throw std::logic_error("never made"); });
  EXPECT_TRUE(none.done());
}

TEST(OneAhead, WhatMakingThrowsReachesTheCallerAtThatItem)
{
  OneAhead<std::string> items(3, [](std::size_t n) {
    if (n == 1) throw std::runtime_error("frame 1 cannot be read");
    return std::to_string(n);
  });
  EXPECT_EQ(items.take(), "0");
  try {
    items.take();
    ADD_FAILURE() << "the failure of item 1 must reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "frame 1 cannot be read");
  }
}

TEST(OneAhead, LeavingEarlyWaitsForTheItemBeingMade)
{
  std::atomic<bool> finished{false};
  {
    OneAhead<int> items(2, [&](std::size_t n) {
      if (n == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
      }
      return 0;
    });
    items.take();
  }
  EXPECT_TRUE(finished.load()) << "nothing runs on after the loop has ended";
}

}  // namespace
}  // namespace korvaline

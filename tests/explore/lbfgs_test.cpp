#include "core/explore/Lbfgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace korvaline {
namespace {

// E(x) = ½ (x − c)ᵀ A (x − c) with A = Qᵀ diag(k) Q, Q a rotation in each
// consecutive pair of coordinates (so that gravons' axes are coupled).
struct Bowl {
  std::string name;
  std::vector<Extended> curvature;  // k, one per coordinate
  Extended turn = 0;                // the rotation angle of Q
  std::vector<Extended> centre;

  std::vector<Extended> Rotated(const std::vector<Extended>& v, Extended angle) const
  {
    std::vector<Extended> r = v;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
      r[i] = std::cos(angle) * v[i] - std::sin(angle) * v[i + 1];
      r[i + 1] = std::sin(angle) * v[i] + std::cos(angle) * v[i + 1];
    }
    return r;
  }
  std::vector<Extended> Gradient(const std::vector<Extended>& x) const
  {
    std::vector<Extended> d(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] - centre[i];
    std::vector<Extended> q = Rotated(d, turn);
    for (std::size_t i = 0; i < q.size(); ++i) q[i] *= curvature[i];
    return Rotated(q, -turn);
  }
  Extended Energy(const std::vector<Extended>& x) const
  {
    std::vector<Extended> d(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] - centre[i];
    const std::vector<Extended> q = Rotated(d, turn);
    Extended e = 0;
    for (std::size_t i = 0; i < q.size(); ++i) e += curvature[i] * q[i] * q[i] / 2;
    return e;
  }
};

Extended Largest(const std::vector<Extended>& g)
{
  Extended m = 0;
  for (const Extended v : g) m = std::max(m, std::fabs(v));
  return m;
}

Extended LongestGravonMove(const std::vector<Extended>& from, const std::vector<Extended>& to)
{
  Extended longest = 0;
  for (std::size_t i = 0; i + 2 < from.size(); i += 3) {
    const Extended dx = to[i] - from[i], dy = to[i + 1] - from[i + 1], dz = to[i + 2] - from[i + 2];
    longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return longest;
}

// On a quadratic the trapezoid test is the energy itself, so every accepted
// point lies lower, and the memory finds the curvatures however unequal.
TEST(LbfgsMinimiser, ReachesTheFloorOfQuadraticBowlsGoingDownhillEveryStep)
{
  const Bowl bowls[] = {
      {"round", std::vector<Extended>(6, 1.0L), 0, {0.3L, -0.2L, 0.1L, 1.0L, 0.5L, -0.4L}},
      {"curvatures 1e4 to 1e-3, coupled",
       {1e4L, 1e-3L, 30, 0.5L, 2e3L, 1e-2L, 7, 1, 1e2L},
       0.7L,
       {0.01L, -0.3L, 0.2L, 0.05L, 0.0L, 0.4L, -0.1L, 0.2L, 0.3L}},
      {"stiff, first trial overshoots", {2e4L, 2e4L, 2e4L}, 0, {0.001L, 0.002L, -0.001L}},
  };
  constexpr Extended MaxMove = 0.02L;
  for (const Bowl& b : bowls) {
    SCOPED_TRACE(b.name);
    std::vector<Extended> x(b.centre.size(), 0);
    LbfgsMinimiser m(1e-4L, MaxMove, 100);
    m.start(x, b.Gradient(x), b.Energy(x));
    Extended energy = b.Energy(x);
    int trials = 0, refused = 0;
    while (Largest(m.gradient()) > 1e-14L && trials < 2000) {
      const std::vector<Extended> from = m.point();
      const std::vector<Extended> trial = m.trial();
      EXPECT_LE(LongestGravonMove(from, trial), MaxMove * (1 + 1e-15L));
      ++trials;
      if (m.judge(b.Gradient(trial), b.Energy(trial))) {
        EXPECT_EQ(m.point(), trial);
        const Extended lower = b.Energy(m.point());
        EXPECT_LT(lower, energy) << "trial " << trials;
        energy = lower;
      } else {
        ++refused;
        EXPECT_EQ(m.point(), from) << "a refused trial leaves the point";
      }
    }
    EXPECT_LT(trials, 300);
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(m.point()[i]), static_cast<double>(b.centre[i]), 1e-12);
    }
    if (b.name.rfind("stiff", 0) == 0) {
      EXPECT_GE(refused, 1);
    }
  }
}

// A refused step shrinks to where the slope's secant is zero: on a quadratic
// that is the floor along the step, exactly.
TEST(LbfgsMinimiser, ARefusedTrialShrinksToTheFloorAlongItsStep)
{
  const Bowl b{"stiff", {1e4L, 1e4L, 1e4L}, 0, {0.0005L, 0, 0}};
  std::vector<Extended> x = {0, 0, 0};
  LbfgsMinimiser m(1e-3L, 1, 3);  // 10 times the step to the floor
  m.start(x, b.Gradient(x), b.Energy(x));
  EXPECT_NEAR(static_cast<double>(m.trial()[0]), 0.005, 1e-15);
  EXPECT_FALSE(m.judge(b.Gradient(m.trial()), b.Energy(m.trial())));
  EXPECT_NEAR(static_cast<double>(m.trial()[0]), 0.0005, 1e-15);
  EXPECT_TRUE(m.judge(b.Gradient(m.trial()), b.Energy(m.trial())));
  EXPECT_LT(Largest(m.gradient()), 1e-12L);
}

}  // namespace
}  // namespace korvaline

#pragma once
// The automatic choice between one thread and two for the fast kernel.

#include <algorithm>

namespace korvaline::detail {

// For KernelThreads::Auto: whether the second core pays is a matter of the
// machine's load as much as of the size, so the time per pair of each way is
// kept — the median of its last few steps, which a step stretched by a
// preemption does not move — and the faster one is used, the other being
// tried again now and then: the more rarely the slower it was, so that the
// tries (and the step after one, which finds the helper thread asleep) stay
// a small share of the time, but at least every 512th step, for a machine
// whose load changes. A try of two threads after steps
// on one lasts two steps and only the second counts: the first finds the
// helper thread asleep, and timing it would make two threads look slower
// than they are (at 10 gravons, where two threads gain a tenth, one thread
// was kept for good).
class ThreadChoice {
 public:
  bool UseTwo()
  {
    ++m_steps;
    if (m_wakingHelper) return true;
    if (m_count[1] == 0) return true;
    if (m_count[0] == 0) return false;
    const double one = Median(0), two = Median(1);
    const bool twoIsFaster = two < one;
    const double slower = std::max(one, two) / std::min(one, two);
    const double every = std::clamp((slower - 1) / 0.015, 64.0, 512.0);
    if (m_steps >= every) {
      m_steps = 0;
      return !twoIsFaster;
    }
    return twoIsFaster;
  }
  void Record(bool two, double seconds, int pairs)
  {
    m_wakingHelper = two && !m_lastTwo;
    m_lastTwo = two;
    if (m_wakingHelper) return;
    const int way = two ? 1 : 0;
    m_samples[way][m_next[way]] = seconds / pairs;
    m_next[way] = (m_next[way] + 1) % Samples;
    m_count[way] = std::min(m_count[way] + 1, Samples);
  }

 private:
  static constexpr int Samples = 5;
  double Median(int way) const
  {
    double v[Samples];
    const int n = m_count[way];
    for (int i = 0; i < n; ++i) {
      int j = i;
      for (; j > 0 && v[j - 1] > m_samples[way][i]; --j) v[j] = v[j - 1];
      v[j] = m_samples[way][i];
    }
    return v[n / 2];
  }
  double m_samples[2][Samples] = {};  // seconds per pair: one thread, two threads
  int m_count[2] = {0, 0}, m_next[2] = {0, 0};
  unsigned m_steps = 0;
  bool m_lastTwo = false;       // the last step ran on two threads
  bool m_wakingHelper = false;  // it followed a step on one: the next is two as well, and counts
};

}  // namespace korvaline::detail

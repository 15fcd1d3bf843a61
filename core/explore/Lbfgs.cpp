#include "core/explore/Lbfgs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvaline {
namespace {

Extended Dot(const std::vector<Extended>& a, const std::vector<Extended>& b)
{
  Extended sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// The longest move of one gravon (three coordinates) along `d`.
Extended LongestMove(const std::vector<Extended>& d)
{
  Extended longest = 0;
  for (std::size_t i = 0; i + 2 < d.size(); i += 3)
    longest = std::max(longest, std::sqrt((d[i] * d[i] + d[i + 1] * d[i + 1]) + d[i + 2] * d[i + 2]));
  return longest;
}

constexpr Extended ShortestShortening = 0.1L;
constexpr Extended LongestShortening = 0.5L;

}  // namespace

LbfgsMinimiser::LbfgsMinimiser(Extended firstScale, Extended maxMove, std::size_t memory)
    : m_firstScale(firstScale), m_maxMove(maxMove), m_memory(memory)
{
}

void LbfgsMinimiser::start(std::vector<Extended> x, std::vector<Extended> g, Extended energy)
{
  m_energy = energy;
  m_scale = m_firstScale;
  m_x = std::move(x);
  m_g = std::move(g);
  m_pairs.clear();
  chooseDirection();
}

void LbfgsMinimiser::chooseDirection()
{
  const std::size_t size = m_g.size();
  std::vector<Extended>& d = m_direction;
  d = m_g;
  if (!m_pairs.empty()) {
    std::vector<Extended> alpha(m_pairs.size());
    for (std::size_t k = m_pairs.size(); k-- > 0;) {
      const Pair& p = m_pairs[k];
      alpha[k] = p.rho * Dot(p.s, d);
      for (std::size_t i = 0; i < size; ++i) d[i] -= alpha[k] * p.y[i];
    }
    const Pair& newest = m_pairs.back();
    const Extended gamma = Dot(newest.s, newest.y) / Dot(newest.y, newest.y);
    for (Extended& v : d) v *= gamma;
    for (std::size_t k = 0; k < m_pairs.size(); ++k) {
      const Pair& p = m_pairs[k];
      const Extended beta = p.rho * Dot(p.y, d);
      for (std::size_t i = 0; i < size; ++i) d[i] += (alpha[k] - beta) * p.s[i];
    }
    for (Extended& v : d) v = -v;
    if (!(Dot(m_g, d) < 0)) {
      // Rounding in a memory of nearly flat pairs: start it again.
      m_pairs.clear();
      d = m_g;
    }
  }
  if (m_pairs.empty())
    for (Extended& v : d) v *= -m_scale;
  const Extended longest = LongestMove(d);
  if (longest > m_maxMove) {
    const Extended shorten = m_maxMove / longest;
    for (Extended& v : d) v *= shorten;
  }
  m_slopeAtPoint = Dot(m_g, d);
  m_t = 1;
  m_shortenings = 0;
  makeTrial();
}

void LbfgsMinimiser::makeTrial()
{
  m_trial.resize(m_x.size());
  for (std::size_t i = 0; i < m_x.size(); ++i) m_trial[i] = m_x[i] + m_t * m_direction[i];
}

bool LbfgsMinimiser::judge(const std::vector<Extended>& g, Extended energy)
{
  const Extended slopeAtTrial = Dot(g, m_direction);
  const Extended noise = EnergyNoise * std::max<Extended>(1, std::fabs(m_energy));
  bool accept;
  if (energy < m_energy - noise)
    accept = true;
  else if (energy > m_energy + noise)
    accept = false;
  else
    accept = m_slopeAtPoint + slopeAtTrial < 0;
  if (accept) {
    m_energy = energy;
    Pair p;
    p.s.resize(m_x.size());
    p.y.resize(m_x.size());
    for (std::size_t i = 0; i < m_x.size(); ++i) {
      p.s[i] = m_trial[i] - m_x[i];
      p.y[i] = g[i] - m_g[i];
    }
    const Extended sy = Dot(p.s, p.y);
    if (sy > 0) {
      p.rho = 1 / sy;
      m_pairs.push_back(std::move(p));
      if (m_pairs.size() > m_memory) m_pairs.pop_front();
    } else if (m_pairs.empty()) {
      // Down a slope that steepens (over the top of a hill): nothing to learn
      // a step from, and a step that went well may be longer.
      m_scale *= 2;
    }
    m_x = m_trial;
    m_g = g;
    chooseDirection();
    return true;
  }
  if (++m_shortenings > MaxShortenings && !m_pairs.empty()) {
    m_pairs.clear();
    m_scale = m_firstScale;
    chooseDirection();
    return false;
  }
  // Past the floor along the step, the slope has turned: where its secant
  // crosses zero. Still falling though the energy rose, the step went over a
  // ridge: the floor of the parabola through both energies and the first
  // slope.
  Extended shorten = m_slopeAtPoint / (m_slopeAtPoint - slopeAtTrial);
  if (!(slopeAtTrial > 0)) {
    const Extended rise = energy - m_energy - m_t * m_slopeAtPoint;
    shorten = -m_t * m_slopeAtPoint / (2 * rise);
  }
  // The comparisons send a NaN to the shortest.
  if (shorten > LongestShortening) shorten = LongestShortening;
  m_t *= shorten > ShortestShortening ? shorten : ShortestShortening;
  makeTrial();
  return false;
}

}  // namespace korvaline

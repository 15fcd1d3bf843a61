/*
 * Each slot's ring is a vector of m_length points used circularly. next is where the next write
 * goes, and count (at most m_length) is how many points are filled, so the oldest point is count
 * steps behind next. setLength rebuilds the rings from trail(), which keeps their order, and
 * record sizes each ring lazily on its first use.
 */
#include "view/viewer/TrailBuffer.h"

#include <algorithm>

namespace korvaline::viewer {

TrailBuffer::TrailBuffer(int length) : m_length(std::max(length, 0)) {}

void TrailBuffer::setLength(int length)
{
  length = std::max(length, 0);
  if (length == m_length) return;
  for (int slot = 1; slot <= MaxSlots; ++slot) {
    // The old trail is read oldest first before the ring is reset below.
    const std::vector<Point3> kept = trail(slot);
    Ring& ring = m_rings[slot];
    ring = Ring{};
    const int take = std::min<int>(length, static_cast<int>(kept.size()));
    if (take == 0) continue;
    ring.points.assign(kept.end() - take, kept.end());
    ring.points.resize(static_cast<std::size_t>(length));
    ring.count = take;
    // The newest take points fill indices 0..take-1. When they fill the ring (take == length),
    // next wraps to 0, onto the oldest. For example, length 3 with 5 kept points keeps the last 3,
    // with count 3 and next 0.
    ring.next = take % length;
  }
  m_length = length;
}

void TrailBuffer::record(const Configuration& c)
{
  const int used = UsedSlotCount(c);
  for (int slot = 1; slot <= MaxSlots; ++slot) {
    Ring& ring = m_rings[slot];
    // An absent slot or a zero length only zeroes the counters; the storage stays allocated for
    // reuse.
    if (slot > used || !c.isPresent(slot) || m_length == 0) {
      ring.count = ring.next = 0;
      continue;
    }
    if (ring.points.size() != static_cast<std::size_t>(m_length)) ring.points.resize(m_length);
    ring.points[ring.next] = {c.X[slot], c.Y[slot], c.Z[slot]};
    ring.next = (ring.next + 1) % m_length;
    ring.count = std::min(ring.count + 1, m_length);
  }
}

void TrailBuffer::clear()
{
  for (Ring& ring : m_rings) ring.count = ring.next = 0;
}

int TrailBuffer::size(int slot) const
{
  if (slot < 1 || slot > MaxSlots) return 0;
  return m_rings[slot].count;
}

std::vector<Point3> TrailBuffer::trail(int slot) const
{
  std::vector<Point3> out;
  if (slot < 1 || slot > MaxSlots) return out;
  const Ring& ring = m_rings[slot];
  out.reserve(ring.count);
  const int length = static_cast<int>(ring.points.size());
  for (int k = 0; k < ring.count; ++k)
    out.push_back(ring.points[(ring.next - ring.count + k + length) % length]);
  return out;
}

}  // namespace korvaline::viewer

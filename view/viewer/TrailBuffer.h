#pragma once
// The recent path of every gravon for the viewer's trails: the last K
// committed positions of each slot, kept in a ring per slot. The window feeds
// it after every committed pass and clears it when another configuration is
// shown (a load, an import, an edit), so that no trail jumps across.

#include <vector>

#include "core/Point3.h"
#include "core/State.h"

namespace korvaline::viewer {

class TrailBuffer {
 public:
  // Keeps up to `length` positions per slot (a negative length is taken as 0).
  explicit TrailBuffer(int length = 64);

  int length() const { return m_length; }
  // A new length keeps the newest positions that fit.
  void setLength(int length);

  // Appends the committed position (X, Y, Z) of every present slot of
  // 1..usedSlotCount; a slot that is absent loses its trail, so a gravon that
  // comes back starts a new one.
  void record(const Configuration& c);
  void clear();

  // How many positions slot `slot` has (0 for a slot outside 1..60).
  int size(int slot) const;
  // Its positions, oldest first.
  std::vector<Point3> trail(int slot) const;

 private:
  struct Ring {
    std::vector<Point3> points;  // `length` entries once the slot is used
    int next = 0;                // where the next position goes
    int count = 0;
  };
  int m_length;
  SlotArray<Ring> m_rings;
};

}  // namespace korvaline::viewer

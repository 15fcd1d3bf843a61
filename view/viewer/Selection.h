#pragma once
// The gravons picked in the 3-D View, in the order they were picked, for
// measuring and for the highlights in the View and the main window's
// listing.
//
// A click picks for measuring: the first click one gravon (its values), the
// second another (the distance), the third a third (the angle at the
// second), the fourth a fourth (the dihedral about the second and third); a
// click after four, or on a gravon picked already, starts again with that
// one. Shift+click adds a gravon, or takes it out when it is
// picked already, without a limit. Esc clears.

#include <functional>
#include <vector>

namespace korvaline::viewer {

class Selection {
 public:
  // How many gravons a click measures between.
  static constexpr int MeasuredCount = 4;

  // A click on the sphere of `slot`.
  void click(int slot);
  // A Shift+click on it.
  void toggle(int slot);
  void clear() { m_slots.clear(); }
  // Keeps the slots that `keep` accepts, in their order (gravons that are
  // no longer shown go).
  void retain(const std::function<bool(int slot)>& keep);

  // Oldest first.
  const std::vector<int>& picked() const { return m_slots; }
  bool contains(int slot) const;
  bool empty() const { return m_slots.empty(); }

 private:
  std::vector<int> m_slots;
};

}  // namespace korvaline::viewer

/*
 * Keeps the picked slots in pick order. A click restarts on a repeat or after MeasuredCount picks;
 * a toggle adds or removes without a limit.
 */
#include "view/viewer/Selection.h"

#include <algorithm>

namespace korvaline::viewer {

void Selection::click(int slot)
{
  // With four picked, click(9) leaves {9}; a click on a slot already picked also leaves just that
  // slot.
  if (contains(slot) || static_cast<int>(m_slots.size()) >= MeasuredCount) m_slots.clear();
  m_slots.push_back(slot);
}

void Selection::toggle(int slot)
{
  const auto at = std::find(m_slots.begin(), m_slots.end(), slot);
  if (at != m_slots.end())
    m_slots.erase(at);
  else
    m_slots.push_back(slot);
}

void Selection::retain(const std::function<bool(int slot)>& keep)
{
  std::erase_if(m_slots, [&](int slot) { return !keep(slot); });
}

bool Selection::contains(int slot) const
{
  return std::find(m_slots.begin(), m_slots.end(), slot) != m_slots.end();
}

}  // namespace korvaline::viewer

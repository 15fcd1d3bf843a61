#pragma once
// The state Korvaline keeps for its whole life, split by role:
//   Configuration  what a configuration file holds: the time step, the ten
//                  interaction parameters and the 60 gravon slots;
//   RunState       the pass count and whether a run is going;
//   DisplayState   what the picture and the listing show (figure or
//                  configuration, positions or velocities);
//   FileState      the configuration file behind the picture and the bytes
//                  of the last record read;
//   ViewState      orientation, zoom, pan and the projected points.
// `State` joins them. A function takes the narrowest part it uses, so that
// what it can touch shows in its signature.
//
// Slot arrays are indexed by slot number 1..60; element 0 is unused.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/CodePage.h"
#include "core/Extended.h"

namespace korvaline {

constexpr int MaxSlots = 60;
constexpr std::size_t VarRecSize = 3784;

template <class T>
using SlotArray = std::array<T, MaxSlots + 1>;

using ExtSlots = SlotArray<Extended>;
using IntSlots = SlotArray<std::int32_t>;

// The gravon slots and parameters: what a configuration file holds.
struct Configuration {
  // Occupancy flag as stored in a file: 0 empty, any other value occupied.
  // Kept as the byte so that a flag of 2 survives a load and a save.
  SlotArray<std::uint8_t> Present{};
  ExtSlots X{}, Y{}, Z{};           // committed position
  ExtSlots UX{}, UY{}, UZ{};        // committed velocity
  ExtSlots XNew{}, YNew{}, ZNew{};  // working position
  ExtSlots UXNew{}, UYNew{}, UZNew{};
  ExtSlots DisplayX{}, DisplayY{}, DisplayZ{};  // display coordinates

  Extended dt = 0;
  Extended A1 = 0, B1 = 0;                  // "for PE" (not used by the dynamics)
  Extended A2 = 0, B2 = 0, C2 = 0, D2 = 0;  // "for PES1" (not used by the dynamics)
  Extended A3 = 0, B3 = 0, C3 = 0, D3 = 0;  // strength and the three ranges

  // The slots that loops over the configuration look at: 1..usedSlotCount. It is
  // 60 once the program has started; a value outside 0..60 is taken as the
  // nearer bound (see `UsedSlots`).
  std::int32_t usedSlotCount = 0;

  bool isPresent(int slot) const { return Present[slot] != 0; }
};

// The slot numbers first..last as a range for `for (int i : ...)`.
class SlotRange {
 public:
  class iterator {
   public:
    explicit constexpr iterator(int slot) : m_slot(slot) {}
    constexpr int operator*() const { return m_slot; }
    constexpr iterator& operator++()
    {
      ++m_slot;
      return *this;
    }
    friend constexpr bool operator==(iterator, iterator) = default;

   private:
    int m_slot;
  };

  constexpr SlotRange(int first, int last) : m_first(first), m_last(last < first - 1 ? first - 1 : last) {}
  constexpr iterator begin() const { return iterator(m_first); }
  constexpr iterator end() const { return iterator(m_last + 1); }
  constexpr int first() const { return m_first; }
  constexpr int last() const { return m_last; }
  constexpr int size() const { return m_last - m_first + 1; }

 private:
  int m_first;
  int m_last;
};

// The number of slots the loops over `c` look at: usedSlotCount kept within 0..60.
constexpr int UsedSlotCount(const Configuration& c)
{
  return std::clamp<std::int32_t>(c.usedSlotCount, 0, MaxSlots);
}

// Slots 1..UsedSlotCount(c), present or not.
constexpr SlotRange UsedSlots(const Configuration& c)
{
  return SlotRange(1, UsedSlotCount(c));
}

// Whether a run is going and how many passes the shown configuration has made.
struct RunState {
  bool running = true;
  std::int32_t passCount = 0;
};

// What the picture and the listing show.
struct DisplayState {
  bool FigureView = false;      // the figure instead of the configuration
  std::int32_t FigureNo = 0;    // which figure (1: the tetrahedral spiral)
  bool ListVelocities = false;  // the listing shows velocities, not positions
};

// The configuration file behind the picture.
struct FileState {
  // A configuration file is behind the picture: Save writes FileName. False
  // for what no file holds (an import, the easy square, a figure): Save then
  // asks for a name as Save As does, and FileName (which may hold a caption
  // or the last file) is never written.
  bool HasFile = false;
  std::string FileName;      // the file Save writes
  std::string LastFileName;  // the name the start file holds
  // The code page a commentary that is not UTF-8 is read in (the window
  // lets the user choose it).
  LegacyCodePage CommentCodePage = LegacyCodePage::Windows1252;
  // Buffer of one configuration record. It keeps the padding bytes of the
  // last record read, which the next write repeats.
  std::array<std::uint8_t, VarRecSize> recordBytes{};
};

// The view: orientation, zoom, pan and the projected points.
struct ViewState {
  Extended Scale = 0;
  Extended ShiftX = 0, ShiftY = 0;
  std::int32_t CenterX = 0, CenterY = 0;
  Extended DTheta = 0, DPsi = 0, DPhi = 0;       // rotation increments about x, y, z
  Extended Theta = 0, Psi = 0, Phi = 0;          // orientation angles about x, y, z
  std::array<std::array<Extended, 3>, 3> Rot{};  // Rot[r][c], 0-based rows/columns
  ExtSlots ViewX{}, ViewY{}, ViewZ{};
  IntSlots ScrX{}, ScrY{};

  Extended RotStep = 0;   // radians per button press and per pixel of drag
  Extended ZoomStep = 0;  // change of Scale per pixel of right drag
  Extended PanStep = 0;   // pixels per pan command
  std::int32_t LeftDownX = 0, LeftDownY = 0, RightDownX = 0, RightDownY = 0;
  bool ShowNumbers = false;
  bool SpinOn = false;
};

struct State : Configuration, RunState, DisplayState, FileState {
  ViewState View;
};

// Sets the working arrays of slot i to its committed values and its display
// coordinates to its committed position. Values are copied as their 10 bytes,
// so that patterns that are not numbers (read from a file) stay unchanged.
void SyncSlot(Configuration& c, int i);
// SyncSlot for every used slot.
void SyncWorkingAndDisplay(Configuration& c);

}  // namespace korvaline

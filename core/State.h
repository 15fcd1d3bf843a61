#pragma once
// The simulation and view state of Korvaline: one configuration (time step,
// ten interaction parameters, 60 gravon slots), the run flags, the file names
// and the view. One object holds what the program keeps for its whole life;
// the names are the ones every part of the program uses.
//
// Slot arrays are indexed by slot number 1..60; element 0 is unused.

#include <array>
#include <cstdint>
#include <string>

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
  ExtSlots DispX{}, DispY{}, DispZ{};  // display coordinates

  Extended dt = 0;
  Extended A1 = 0, B1 = 0;                  // "for PE" (not used by the dynamics)
  Extended A2 = 0, B2 = 0, C2 = 0, D2 = 0;  // "for PES1" (not used by the dynamics)
  Extended A3 = 0, B3 = 0, C3 = 0, D3 = 0;  // strength and the three ranges

  bool isPresent(int slot) const { return Present[slot] != 0; }
};

// The view: orientation, zoom, pan and the projected points.
struct ViewState {
  Extended Scale = 0;
  Extended ShiftX = 0, ShiftY = 0;
  std::int32_t CenterX = 0, CenterY = 0;
  Extended DTeta = 0, DPsi = 0, DPhi = 0;  // rotation increments about x, y, z
  Extended Teta = 0, Psi = 0, Phi = 0;     // orientation angles about x, y, z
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

struct State : Configuration {
  // Run and display flags.
  bool Stopped = false;
  std::int32_t StepCount = 0;
  bool FigureView = false;
  std::int32_t FigureNo = 0;
  std::int32_t BodyCount = 0;

  // Files.
  std::string FileName;
  std::string LastFileName;
  // Buffer of one configuration record. It keeps the padding bytes of the
  // last record read, which the next write repeats.
  std::array<std::uint8_t, VarRecSize> VarRec{};

  ViewState View;

  // Window-side switches.
  bool ShowTime = false;
  bool ListVelocities = false;
  bool CommentChanged = false;
};

// Sets the working arrays of slot i to its committed values and its display
// coordinates to its committed position. Values are copied as their 10 bytes,
// so that patterns that are not numbers (read from a file) stay unchanged.
void SyncSlot(State& s, int i);
// SyncSlot for every slot 1..BodyCount.
void SyncWorkingAndDisplay(State& s);

}  // namespace korvaline

// Undo and redo of the shown configuration: the bits that come back, the
// bound, the branch a new step cuts off, the captions and the modified flag.

#include "session/History.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/States.h"

namespace korvaline {
namespace {

using Bytes = std::array<unsigned char, 10>;

Bytes BytesOf(const Extended& v)
{
  Bytes b{};
  std::memcpy(b.data(), &v, b.size());
  return b;
}

void SetBytes(Extended& v, const Bytes& b)
{
  std::memcpy(&v, b.data(), b.size());
}

// Patterns that are no ordinary number: an unnormal (integer bit clear with
// a nonzero exponent), a pseudo-denormal and a signalling NaN with a payload.
// Copied through the processor's registers they could come back changed.
constexpr Bytes Unnormal = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0xFF, 0x3F};
constexpr Bytes PseudoDenormal = {0x11, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x00};
constexpr Bytes SignallingNan = {0x5A, 0xA5, 0, 0, 0, 0, 0, 0xA0, 0xFF, 0x7F};

// A state after start-up with two gravons and odd bytes in places a step
// could lose them.
State OddState()
{
  State s = test::EmptyState();
  test::Place(s, 1, 1, 2, 3, 0.5L);
  test::Place(s, 7, -1, 0, 0.25L);
  SetBytes(s.X[7], Unnormal);
  SetBytes(s.DisplayZ[60], PseudoDenormal);
  SetBytes(s.D2, SignallingNan);
  s.Present[7] = 2;  // a flag a file may hold
  s.dt = 0.01L;
  s.passCount = 17;
  s.FileName = "a.var";
  s.HasFile = true;
  return s;
}

// Applies a step named `name` that moves gravon 1 by `dx`.
void MoveStep(History& h, State& s, const std::string& name, Extended dx = 1)
{
  const ShownConfiguration before = TakeShownConfiguration(s);
  s.X[1] += dx;
  s.passCount += 1;
  ASSERT_TRUE(h.record(name, before, s));
}

TEST(History, UndoAndRedoBringBackEveryBitOfTheShownConfiguration)
{
  State s = OddState();
  History h;
  h.restart(s);
  const ShownConfiguration start = TakeShownConfiguration(s);

  const ShownConfiguration before = TakeShownConfiguration(s);
  // A step that changes everything a step can change, the odd bytes too.
  for (int i : UsedSlots(s)) test::Place(s, i, i, -i, 0.1L * i, 1, 2, 3);
  SetBytes(s.UZNew[3], SignallingNan);
  s.Present[7] = 0;
  s.dt = 0.02L;
  s.A3 = 9;
  s.usedSlotCount = 59;
  s.passCount = 120;
  s.FigureView = true;
  s.FigureNo = 1;
  s.FileName = "other.var";  // what a step may do to the file name stays
  s.HasFile = false;
  ASSERT_TRUE(h.record(RunStepName(103), before, s));
  const ShownConfiguration after = TakeShownConfiguration(s);

  const Shown undone = h.undo(s);
  EXPECT_TRUE(SameBits(TakeShownConfiguration(s), start));
  EXPECT_EQ(BytesOf(s.X[7]), Unnormal);
  EXPECT_EQ(BytesOf(s.DisplayZ[60]), PseudoDenormal);
  EXPECT_EQ(BytesOf(s.D2), SignallingNan);
  EXPECT_EQ(BytesOf(s.UZNew[3]), BytesOf(start.configuration.UZNew[3]));
  EXPECT_EQ(s.Present[7], 2);
  EXPECT_EQ(s.passCount, 17);
  EXPECT_FALSE(s.FigureView);
  EXPECT_EQ(s.FigureNo, 0);
  EXPECT_EQ(s.usedSlotCount, MaxSlots);
  EXPECT_EQ(s.FileName, "other.var") << "undo keeps the file name";
  EXPECT_FALSE(s.HasFile);
  EXPECT_TRUE(undone.picture && undone.listing && undone.parameterFields && undone.configurationReplaced);
  EXPECT_EQ(undone.goEnabled, true);
  EXPECT_EQ(undone.zeroEnabled, true);

  const Shown redone = h.redo(s);
  EXPECT_TRUE(SameBits(TakeShownConfiguration(s), after));
  EXPECT_EQ(BytesOf(s.UZNew[3]), SignallingNan);
  EXPECT_EQ(s.passCount, 120);
  EXPECT_TRUE(s.FigureView);
  EXPECT_EQ(redone.goEnabled, false) << "the figure has no Go";
}

TEST(History, SameBitsLooksAtEveryValueButNotAtThePadding)
{
  const State s = OddState();
  const ShownConfiguration a = TakeShownConfiguration(s);
  ShownConfiguration b = a;
  // The six bytes after a real's ten are no part of it.
  reinterpret_cast<unsigned char*>(&b.configuration.X[7])[12] ^= 0xFF;
  reinterpret_cast<unsigned char*>(&b.configuration.dt)[15] ^= 0xFF;
  EXPECT_TRUE(SameBits(a, b));

  const struct {
    const char* what;
    void (*change)(ShownConfiguration&);
  } changes[] = {
      {"a position's lowest byte",
       [](ShownConfiguration& c) { reinterpret_cast<unsigned char*>(&c.configuration.X[7])[0] ^= 1; }},
      {"a working velocity", [](ShownConfiguration& c) { c.configuration.UYNew[60] = 1; }},
      {"a display coordinate", [](ShownConfiguration& c) { c.configuration.DisplayY[1] = 5; }},
      {"the sign of a zero", [](ShownConfiguration& c) { c.configuration.Z[30] = -0.0L; }},
      {"dt", [](ShownConfiguration& c) { c.configuration.dt = 0.011L; }},
      {"a parameter no run reads", [](ShownConfiguration& c) { c.configuration.A1 = 1; }},
      {"an occupancy flag", [](ShownConfiguration& c) { c.configuration.Present[7] = 1; }},
      {"the slots in use", [](ShownConfiguration& c) { c.configuration.usedSlotCount = 4; }},
      {"the pass count", [](ShownConfiguration& c) { c.passCount = 18; }},
      {"figure view", [](ShownConfiguration& c) { c.figureView = true; }},
      {"the figure", [](ShownConfiguration& c) { c.figureNo = 2; }},
  };
  for (const auto& c : changes) {
    ShownConfiguration changed = a;
    c.change(changed);
    EXPECT_FALSE(SameBits(a, changed)) << c.what;
  }
}

TEST(History, ACommandThatChangedNothingIsNoStep)
{
  State s = OddState();
  History h;
  h.restart(s);
  const ShownConfiguration before = TakeShownConfiguration(s);
  s.View.Scale = 3;  // the view is no part of the configuration
  s.FileName = "b.var";
  EXPECT_FALSE(h.record("Taons", before, s));
  EXPECT_FALSE(h.canUndo());
  EXPECT_FALSE(h.modified());
}

TEST(History, KeepsTheLastHundredSteps)
{
  State s = OddState();
  History h;
  h.restart(s);
  for (int k = 1; k <= 105; ++k) MoveStep(h, s, "Step " + std::to_string(k));
  EXPECT_EQ(h.undoCount(), History::DefaultLimit);
  EXPECT_EQ(h.undoText(), "Undo Step 105");
  for (std::size_t k = 0; k < History::DefaultLimit; ++k) h.undo(s);
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.undoText(), "Undo");
  EXPECT_EQ(h.redoText(), "Redo Step 6");
  EXPECT_EQ(s.X[1], 1 + 5) << "the state after the fifth step, the oldest kept";
  EXPECT_EQ(s.passCount, 17 + 5);
  const Shown nothing = h.undo(s);
  EXPECT_FALSE(nothing.picture);
  EXPECT_EQ(s.X[1], 6);
  EXPECT_TRUE(h.modified()) << "the file's step is forgotten";
}

TEST(History, ANewStepCutsOffWhatCouldBeRedone)
{
  State s = OddState();
  History h;
  h.restart(s);
  MoveStep(h, s, "Spiral");
  MoveStep(h, s, "Taons");
  MoveStep(h, s, "Zero Velocities");
  h.undo(s);
  h.undo(s);
  EXPECT_EQ(h.redoText(), "Redo Taons");
  MoveStep(h, s, "Import XYZ", 10);
  EXPECT_FALSE(h.canRedo());
  EXPECT_EQ(h.redoText(), "Redo");
  EXPECT_EQ(h.undoText(), "Undo Import XYZ");
  EXPECT_EQ(h.undoCount(), 2u);
  const Shown none = h.redo(s);
  EXPECT_FALSE(none.picture);
  h.undo(s);
  EXPECT_EQ(h.undoText(), "Undo Spiral");
  EXPECT_EQ(s.X[1], 2);
}

TEST(History, StepNames)
{
  const struct {
    std::int64_t passes;
    const char* name;
  } runs[] = {{1, "Run (1 pass)"}, {2, "Run (2 passes)"}, {120, "Run (120 passes)"}, {0, "Run (0 passes)"}};
  for (const auto& r : runs) EXPECT_EQ(RunStepName(r.passes), r.name);

  State s = OddState();
  History h;
  h.restart(s);
  EXPECT_EQ(h.undoText(), "Undo");
  EXPECT_EQ(h.redoText(), "Redo");
  MoveStep(h, s, RunStepName(120));
  EXPECT_EQ(h.undoText(), "Undo Run (120 passes)");
  h.undo(s);
  EXPECT_EQ(h.redoText(), "Redo Run (120 passes)");
}

TEST(History, ModifiedWhileAnotherStepThanTheSavedOneIsShown)
{
  State s = OddState();
  History h;
  h.restart(s);
  EXPECT_FALSE(h.modified()) << "as opened";
  MoveStep(h, s, "a");
  EXPECT_TRUE(h.modified());
  h.undo(s);
  EXPECT_FALSE(h.modified()) << "back to what the file holds";
  h.redo(s);
  h.markSaved();
  EXPECT_FALSE(h.modified());
  h.undo(s);
  EXPECT_TRUE(h.modified()) << "the file now holds the step undone";
  MoveStep(h, s, "b");
  EXPECT_TRUE(h.modified());
  h.undo(s);
  EXPECT_TRUE(h.modified()) << "the saved step was cut off";

  h.restart(s);
  EXPECT_FALSE(h.modified());
  EXPECT_FALSE(h.canUndo());
  EXPECT_FALSE(h.canRedo());

  // Nothing opened yet: the first change is one to an untitled configuration.
  History untitled;
  MoveStep(untitled, s, "c");
  EXPECT_TRUE(untitled.modified());
  untitled.undo(s);
  EXPECT_TRUE(untitled.modified());
}

}  // namespace
}  // namespace korvaline

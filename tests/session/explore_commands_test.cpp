// Relax and Open Minima without the window: when a relaxation begins, that it
// is the command line's relaxation, how its end is told, and the folder of a
// search read back.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Errors.h"
#include "core/dynamics/Energy.h"
#include "dynamics/DynamicsTestSupport.h"
#include "session/MinimaFolder.h"
#include "session/Relaxing.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::TempDir;
using test::WriteText;

// Three gravons off the nearest minimum, one of them moving.
State Triangle()
{
  State s = test::EmptyState();
  test::UsualLaw(s);
  s.dt = 0.001L;
  const Extended at[3][3] = {{0, 0, 0}, {0.7L, 0.05L, 0}, {0.3L, 0.62L, 0.04L}};
  for (int k = 0; k < 3; ++k) test::Place(s, k + 1, at[k][0], at[k][1], at[k][2]);
  s.UX[2] = s.UXNew[2] = 0.25L;
  s.Stopped = true;
  return s;
}

TEST(Relaxing, BeginsOnlyWhenIdleInConfigurationView)
{
  for (const bool figure : {false, true}) {
    for (const bool stopped : {false, true}) {
      State s = Triangle();
      s.FigureView = figure;
      s.Stopped = stopped;
      Shown out;
      const std::unique_ptr<Relaxation> r = BeginRelaxation(s, false, nullptr, out);
      EXPECT_EQ(r != nullptr, stopped && !figure) << "figure " << figure << ", stopped " << stopped;
      EXPECT_EQ(out.listing, r != nullptr);
      EXPECT_EQ(s.UX[2], r ? 0 : 0.25L) << "velocities are 0 once it begins, untouched otherwise";
    }
  }
}

TEST(Relaxing, IsTheCommandLinesRelaxationInTheModeChosen)
{
  for (const bool taoscope : {false, true}) {
    State window = Triangle(), commandLine = Triangle();
    Shown out;
    const std::unique_ptr<Relaxation> r = BeginRelaxation(window, taoscope, nullptr, out);
    ASSERT_TRUE(r);
    while (r->advance()) {
    }
    RelaxSettings defaults;  // korvaline-cli relax without options
    defaults.taoscope = taoscope;
    const RelaxResult expected = Relax(commandLine, defaults);
    EXPECT_EQ(r->result().stop, RelaxStop::Converged);
    EXPECT_EQ(r->result().steps, expected.steps);
    for (int i = 1; i <= MaxSlots; ++i) {
      EXPECT_SAME_BITS(window.X[i], commandLine.X[i]);
      EXPECT_SAME_BITS(window.Y[i], commandLine.Y[i]);
      EXPECT_SAME_BITS(window.Z[i], commandLine.Z[i]);
    }
  }
}

TEST(Relaxing, StopsAtTheNextTurnWhenAsked)
{
  State s = Triangle();
  bool stop = false;
  Shown out;
  const std::unique_ptr<Relaxation> r = BeginRelaxation(
      s, false, [&] { return stop; }, out);
  ASSERT_TRUE(r->advance() && r->advance());
  stop = true;
  EXPECT_FALSE(r->advance());
  EXPECT_EQ(r->result().stop, RelaxStop::Stopped);
  EXPECT_EQ(r->result().steps, 2);
}

TEST(Relaxing, TellsHowItEnded)
{
  struct Case {
    RelaxStop stop;
    std::int64_t steps;
    Extended largestForce;
    const char *label, *sentence;
  };
  const Case cases[] = {
      {RelaxStop::Converged, 57, 8.5e-11L, "done 57",
       "The relaxation converged after 57 steps; largest force 8.5E-11."},
      {RelaxStop::StepLimit, 100000, 2.5e-9L, "limit 100000",
       "The relaxation reached the step limit after 100000 steps; largest force 2.5E-9."},
      {RelaxStop::Stopped, 1, 0.125L, "stopped 1",
       "The relaxation was stopped after 1 step; largest force 0.125."},
      {RelaxStop::FloatError, 0, std::numeric_limits<Extended>::quiet_NaN(), "failed 0",
       "The relaxation ended with a floating-point error after 0 steps; largest force NAN."},
  };
  for (const Case& c : cases) {
    RelaxResult r;
    r.stop = c.stop;
    r.steps = c.steps;
    r.largestForce = c.largestForce;
    EXPECT_EQ(RelaxOutcomeLabel(r), c.label);
    EXPECT_EQ(RelaxOutcomeSentence(r), c.sentence);
  }
}

TEST(MinimaFolder, ReadsTheTableAndNamesTheFilesInTheFolder)
{
  TempDir dir;
  WriteText(dir.file("minima.csv"),
            "rank,energy,largest_force,walker,hop,file\n"
            "2,-1.5,2e-11,1,4,minimum-002.var\n"
            "1,-2.5,3e-11,0,7,minimum-001.var\n");
  const MinimaFolder folder = ReadMinimaFolder(dir.path().string());
  ASSERT_EQ(folder.rows.size(), 2u);
  EXPECT_EQ(folder.rows[0].rank, 1);
  EXPECT_EQ(folder.pathOf(folder.rows[0]), dir.file("minimum-001.var"));
  EXPECT_EQ(folder.pathOf(folder.rows[1]), dir.file("minimum-002.var"));
}

TEST(MinimaFolder, AMissingOrBrokenTableNamesItself)
{
  TempDir dir;
  const std::string table = dir.file("minima.csv");
  EXPECT_THROW_MSG(ReadMinimaFolder(dir.path().string()), InOutError, table + ": File not found");
  WriteText(table, "rank,energy,largest_force,walker,hop,file\n1,-2.5,3e-11,0,7,../minimum-001.var\n");
  EXPECT_THROW_MSG(
      ReadMinimaFolder(dir.path().string()), Error,
      table + ": line 2: file '../minimum-001.var' is not the name of a file in the folder of the table");
  std::filesystem::remove(table);
  std::filesystem::create_directory(table);
  EXPECT_THROW_MSG(ReadMinimaFolder(dir.path().string()), InOutError, table + ": File access denied");
}

}  // namespace
}  // namespace korvaline

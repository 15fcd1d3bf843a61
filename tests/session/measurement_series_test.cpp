// Measurements over a trajectory's frames: each frame is measured as a fresh
// configuration reads it, whatever frame came before; a frame that cannot be
// read changes nothing; the measuring can be stopped.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/dynamics/Energy.h"
#include "files/ExtendedXyz.h"
#include "session/MeasurementSeries.h"
#include "session/StartUp.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

class MeasurementSeriesTest : public ::testing::Test {
 protected:
  // Frame 0: gravons 1, 2 and 5 moving under the start-up law, in Taoscope
  // mode. Frame 1: two atoms of plain XYZ (slots 1 and 2, no velocities, no
  // parameters, no mode). Then `tail`.
  std::string write(const std::string& tail = "")
  {
    first.usedSlotCount = MaxSlots;
    first.dt = 0.01L;
    SetStartUpLaw(first);
    for (const int i : {1, 2, 5}) {
      first.Present[i] = 1;
      first.X[i] = 0.4L * i;
      first.Y[i] = 0.1L * (i == 5);
      first.UY[i] = 0.3L;
    }
    const std::string path = dir.file("t.xyz");
    test::WriteText(path, XyzFrame(first, {0, first.dt, true}) + "2\n\nAr 0 0 0\nNe 0.75 0 0\n" + tail);
    return path;
  }

  test::TempDir dir;
  State first;
};

TEST_F(MeasurementSeriesTest, EachFrameIsMeasuredAsAFreshConfigurationReadsIt)
{
  const XyzTrajectory trajectory(write());
  const auto series =
      MeasureTrajectory(trajectory, {{MeasureKind::Distance, {1, 2}}, {MeasureKind::Angle, {1, 2, 5}}}, true);
  ASSERT_TRUE(series);
  ASSERT_EQ(series->rows(), 2u);

  // Frame 1 names no parameter, has no velocities and no slot 5: nothing of
  // frame 0 may remain in it.
  State second;
  second.usedSlotCount = MaxSlots;
  second.Present[1] = second.Present[2] = 1;
  second.X[2] = 0.75L;
  const Energies expected[] = {ComputeEnergies(first, true), ComputeEnergies(second, false)};
  for (std::size_t row = 0; row < 2; ++row) {
    EXPECT_SAME_BITS(series->energies(row).kinetic, expected[row].kinetic);
    EXPECT_SAME_BITS(series->energies(row).potential, expected[row].potential);
  }
  EXPECT_NE(expected[0].potential, 0) << "frame 0's law gives its gravons energy";
  EXPECT_EQ(series->text(1, 0), "0.75");
  EXPECT_EQ(series->text(1, 1), "");
  EXPECT_FALSE(series->plotted(1, 1));
  EXPECT_EQ(series->csvHeader(), "frame,distance 1-2,angle 1-2-5,kinetic,potential,total");
  EXPECT_EQ(series->csvLine(1).substr(0, 8), "1,0.75,,");
}

TEST_F(MeasurementSeriesTest, AFrameThatCannotBeReadChangesNothingAndMeasuringCanStop)
{
  const XyzTrajectory trajectory(write("1\n\nAr zero 0 0\n"));
  MeasurementSeries series({{MeasureKind::Distance, {2, 1}}}, false);
  series.addFrame(trajectory, 0);
  series.addFrame(trajectory, 1);
  const std::string before = series.csv();
  EXPECT_THROW(series.addFrame(trajectory, 2), XyzError);
  EXPECT_EQ(series.csv(), before);

  std::vector<int> told;
  EXPECT_FALSE(MeasureTrajectory(trajectory, {}, true, [&told](int done) {
    told.push_back(done);
    return done < 2;
  }));
  EXPECT_EQ(told, (std::vector<int>{1, 2}));

  for (const Measure& bad : {Measure{MeasureKind::Angle, {1, 2}}, Measure{MeasureKind::Distance, {1, 61}}})
    EXPECT_THROW(MeasurementSeries({bad}, false), std::invalid_argument);
}

}  // namespace
}  // namespace korvaline

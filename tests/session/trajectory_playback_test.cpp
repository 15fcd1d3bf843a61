// Playing a trajectory in the 3-D View without the window: ticks, steps,
// the slider and the loop; "Load This Frame" as Import XYZ; the names of
// exported frames.

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "files/ExtendedXyz.h"
#include "files/XyzTrajectory.h"
#include "session/ConfigurationCommands.h"
#include "session/TrajectoryPlayback.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

TEST(TrajectoryPlayback, PlayRunsToTheLastFrameOrLoops)
{
  for (const bool loop : {false, true}) {
    TrajectoryPlayback p(3);
    p.setLoop(loop);
    p.setPlaying(true);
    std::vector<int> shown;
    for (int tick = 0; tick < 4; ++tick) {
      p.tick();
      shown.push_back(p.frame());
    }
    EXPECT_EQ(shown, loop ? (std::vector<int>{1, 2, 0, 1}) : (std::vector<int>{1, 2, 2, 2})) << loop;
    EXPECT_EQ(p.playing(), loop);
  }
}

TEST(TrajectoryPlayback, RockingTurnsAtBothEndsAndTakesPrecedenceOverTheLoop)
{
  struct Case {
    const char* what;
    int count, start;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"from frame 0", 3, 0, {1, 2, 1, 0, 1, 2, 1}},
      {"from the last frame it starts back", 3, 2, {1, 0, 1, 2, 1}},
      {"from the middle it goes on forwards", 4, 1, {2, 3, 2, 1, 0, 1}},
      {"two frames", 2, 0, {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    TrajectoryPlayback p(c.count);
    p.setLoop(true);
    p.setRocking(true);
    p.seek(c.start);
    p.setPlaying(true);
    std::vector<int> shown;
    for (std::size_t tick = 0; tick < c.shown.size(); ++tick) {
      EXPECT_TRUE(p.tick()) << c.what;
      shown.push_back(p.frame());
    }
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_TRUE(p.playing()) << c.what;
  }

  // Rocking off while going back: play goes on forwards and stops at the end.
  TrajectoryPlayback p(3);
  p.setRocking(true);
  p.seek(2);
  p.setPlaying(true);
  p.tick();
  p.setRocking(false);
  EXPECT_FALSE(p.backwards());
  p.tick();
  p.tick();
  EXPECT_EQ(p.frame(), 2);
  EXPECT_FALSE(p.playing());
}

TEST(TrajectoryPlayback, StepsAndTheSliderStopPlayAndKeepWithinTheFrames)
{
  TrajectoryPlayback p(4);
  EXPECT_FALSE(p.stepBack()) << "nothing before frame 0";
  EXPECT_TRUE(p.stepForward());
  EXPECT_EQ(p.frame(), 1);
  p.setPlaying(true);
  EXPECT_TRUE(p.seek(99));
  EXPECT_EQ(p.frame(), 3);
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.stepForward());
  p.setPlaying(true);
  EXPECT_EQ(p.frame(), 0) << "play from the last frame starts again";
  EXPECT_TRUE(p.playing());
  EXPECT_TRUE(p.seek(-5) == false && p.frame() == 0);
  p.setPlaying(true);
  EXPECT_TRUE(p.showLast());
  EXPECT_EQ(p.frame(), 3);
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.showLast());
  EXPECT_TRUE(p.showFirst());
  EXPECT_EQ(p.frame(), 0);

  TrajectoryPlayback single(1), none(0);
  single.setPlaying(true);
  none.setPlaying(true);
  EXPECT_FALSE(single.playing() || none.playing()) << "nothing to play";
  EXPECT_FALSE(none.stepForward());
  EXPECT_FALSE(none.showLast() || none.showFirst());
  EXPECT_EQ(none.frame(), 0);
}

TEST(LoadTrajectoryFrame, TheShownFrameBecomesAnUntitledConfigurationAsImportMakesOne)
{
  test::TempDir dir;
  const std::string path = dir.file("run.xyz");
  Configuration a;
  a.usedSlotCount = MaxSlots;
  a.A3 = 2;
  a.Present[1] = a.Present[3] = 1;
  a.X[3] = 0.25L;
  Configuration b = a;
  b.Present[1] = 0;
  b.Present[7] = 1;
  b.X[7] = 1.0L / 3;
  b.UZ[7] = -0.5L;
  b.A3 = 3;
  test::WriteText(path, XyzFrame(a, {0, 0.001L, false}) + XyzFrame(b, {5, 0.002L, false}));
  const XyzTrajectory trajectory(path);

  State loaded;
  loaded.usedSlotCount = MaxSlots;
  loaded.FigureView = true;
  loaded.HasFile = true;
  loaded.passCount = 9;
  Shown shown;
  LoadTrajectoryFrame(loaded, trajectory, 1, shown);
  for (int i = 1; i <= MaxSlots; ++i) {
    EXPECT_EQ(loaded.Present[i], b.Present[i]) << i;
    if (b.Present[i]) {
      EXPECT_SAME_BITS(loaded.X[i], b.X[i]);
    }
  }
  EXPECT_SAME_BITS(loaded.UZ[7], b.UZ[7]);
  EXPECT_SAME_BITS(loaded.dt, 0.002L);
  EXPECT_SAME_BITS(loaded.A3, 3.0L);
  EXPECT_FALSE(loaded.FigureView);
  EXPECT_FALSE(loaded.HasFile) << "Save asks for a name";
  EXPECT_EQ(loaded.passCount, 0);
  EXPECT_EQ(shown.fileNameText, UntitledText(path));
  EXPECT_TRUE(shown.configurationReplaced && shown.picture && shown.listing && shown.parameterFields);

  const State before = loaded;
  Shown none;
  EXPECT_THROW(LoadTrajectoryFrame(loaded, trajectory, 2, none), XyzError);
  EXPECT_SAME_BITS(loaded.X[7], before.X[7]);
  EXPECT_EQ(loaded.Present, before.Present) << "a missing frame changes nothing";
  EXPECT_FALSE(none.fileNameText);
}

TEST(NumberedPictureNames, TheChosenNameNumberedByFrameIndex)
{
  EXPECT_EQ(NumberedPictureNames("/tmp/movie.png", {0, 1}),
            (std::vector<std::string>{"/tmp/movie-000000.png", "/tmp/movie-000001.png"}));
  EXPECT_EQ(NumberedPictureNames("shot.PNG", {0, 3, 6}),
            (std::vector<std::string>{"shot-000000.png", "shot-000003.png", "shot-000006.png"}));
  EXPECT_EQ(NumberedPictureNames("shot", {0}), std::vector<std::string>{"shot-000000.png"});
  EXPECT_EQ(NumberedPictureName("a.png", 12, 1234567), "a-0000012.png") << "more digits when needed";
  EXPECT_EQ(NumberedPictureNames("a.png", {0, 999999}).back(), "a-999999.png");
  EXPECT_EQ(NumberedPictureNames("a.png", {0, 1000000}).front(), "a-0000000.png") << "all names alike wide";
  EXPECT_TRUE(NumberedPictureNames("a.png", {}).empty());
}

}  // namespace
}  // namespace korvaline

// korvaline-cli render --movie, as a user would call it: the movies are read
// back with ffprobe and ffmpeg, what a player would show. Skipped where those
// programs are missing.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cli/CliTestSupport.h"
#include "core/State.h"
#include "support/MovieProbe.h"
#include "support/PngDecoder.h"

namespace korvaline {
namespace {

using test::CliResult;

class RenderMovieTest : public test::CliFixture {
 protected:
  void SetUp() override
  {
    if (!test::HaveMoviePrograms()) GTEST_SKIP() << "ffprobe and ffmpeg are needed to read the movies back";
  }

  void WriteDrift(const std::string& name, int frames)
  {
    test::WriteText(dir.file(name), test::DriftingTrajectory(frames));
  }

  // What ffprobe reads of the movie's first video stream.
  std::string Probe(const std::string& name)
  {
    const std::string text = test::RunForOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,nb_read_frames,r_frame_rate -of default=nw=1 " +
        test::ShellQuoted(dir.file(name)) + " 2>/dev/null");
    return text;
  }

  // The picture of frame `k` that --frames wrote into "pictures".
  test::DecodedPng Picture(int k)
  {
    char name[32];
    std::snprintf(name, sizeof name, "pictures/frame-%06d.png", k);
    return test::DecodePng(test::ReadText(dir.file(name)));
  }

  // The files in the test's folder besides the trajectories, by name.
  std::vector<std::string> Outputs()
  {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() != ".xyz") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The mean difference of the RGB bytes of a movie's frame and a picture.
double MeanDifference(const std::vector<std::uint8_t>& rgb, const test::DecodedPng& png)
{
  if (rgb.size() != static_cast<std::size_t>(png.width) * png.height * 3) return 1e9;
  double total = 0;
  for (std::size_t p = 0; p < rgb.size() / 3; ++p)
    for (std::size_t c = 0; c < 3; ++c) total += std::abs(int{rgb[p * 3 + c]} - int{png.rgba[p * 4 + c]});
  return total / static_cast<double>(rgb.size());
}

TEST_F(RenderMovieTest, EveryFrameOrEveryKthAtTheAskedRate)
{
  WriteDrift("t.xyz", 21);
  const struct {
    std::vector<std::string> options;
    const char* movie;
    const char* probed;
    const char* printed;
  } cases[] = {
      {{"--fps", "10"}, "m.mp4", "codec_name=h264\nr_frame_rate=10/1\nnb_read_frames=21\n", "21\n"},
      {{}, "m.gif", "codec_name=gif\nr_frame_rate=10/1\nnb_read_frames=21\n", "21\n"},
      {{"--every", "5", "--fps", "25"},
       "m.webm",
       "codec_name=vp9\nr_frame_rate=25/1\nnb_read_frames=5\n",
       "5\n"},
      {{"--every", "5", "--supersample", "2", "--background", "white", "--radius", "1.5"},
       "five.mp4",
       "codec_name=h264\nr_frame_rate=10/1\nnb_read_frames=5\n",
       "5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movie);
    std::vector<std::string> args{"render",          dir.file("t.xyz"), "--movie",
                                  dir.file(c.movie), "--size",          "160x120"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = Cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.printed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Probe(c.movie), c.probed);
  }
}

TEST_F(RenderMovieTest, TheMoviesFramesAreThePicturesOfFrames)
{
  // The same pictures --frames draws, with the same camera over all of
  // them: each movie frame is close to its picture and far from another.
  WriteDrift("t.xyz", 13);
  const std::vector<std::string> common{"--every", "4", "--size", "160x120", "--background", "#203040"};
  auto args = [&](std::vector<std::string> head) {
    head.insert(head.end(), common.begin(), common.end());
    return head;
  };
  ASSERT_EQ(Cli(args({"render", dir.file("t.xyz"), "--movie", dir.file("m.mp4")})).status, 0);
  ASSERT_EQ(Cli(args({"render", dir.file("t.xyz"), "--frames", "-o", dir.file("pictures")})).status, 0);
  const std::vector<int> frames{0, 4, 8, 12};
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE(frames[n]);
    const std::vector<std::uint8_t> shown = test::DecodeMovieFrame(dir.file("m.mp4"), static_cast<int>(n));
    const test::DecodedPng same = Picture(frames[n]), other = Picture(n == 0 ? 12 : 0);
    const double close = MeanDifference(shown, same), far = MeanDifference(shown, other);
    EXPECT_LT(close, 4);
    EXPECT_GT(far, 2 * close);
  }
}

TEST_F(RenderMovieTest, CtrlCLeavesNoMovie)
{
  WriteDrift("long.xyz", 20000);
  const std::string movie = dir.file("m.mp4");
  const pid_t pid = test::StartCli({"render", dir.file("long.xyz"), "--movie", movie, "--size", "64x48"},
                                   dir.file("stdout.txt"), dir.file("stderr.txt"));
  ASSERT_GT(pid, 0);
  // The movie is encoded into a file of its own in the same folder until it
  // is complete: once that is there, frames are being drawn. Reading the
  // long trajectory takes a while on a busy machine: the wait ends as soon
  // as the file is there, so a generous limit costs nothing.
  auto encoding = [&] {
    for (const std::string& name : Outputs())
      if (name != "stdout.txt" && name != "stderr.txt") return true;
    return false;
  };
  for (int wait = 0; wait < 2400 && !encoding(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the process must end by itself, not by the signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(test::ReadText(dir.file("stdout.txt")), "0\n") << "the movie holds no frame: there is none";
  EXPECT_EQ(test::ReadText(dir.file("stderr.txt")), "");
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"stderr.txt", "stdout.txt"}))
      << "neither the movie nor its unfinished file is left";
}

}  // namespace
}  // namespace korvaline

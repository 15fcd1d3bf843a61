/*
 * These tests write movies as MP4, WebM or GIF through MovieWriter, which is built with a path,
 * format, size and rate, fed frames with addFrame and closed with finish. When ffprobe and ffmpeg
 * are installed, ProbeMovie and DecodeMovieFrame read the results back. The GIF palette steps are
 * tested on their own: GifPaletteBuilder gathers colours into a palette, and GifColourMap maps
 * colours onto it. The target file changes only at finish. A writer destroyed earlier leaves no
 * file and keeps an old one, and a file step failed through SetFileFaultHookForTesting must throw
 * InOutError and leave nothing behind.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/GifPalette.h"
#include "files/MovieWriter.h"
#include "support/MovieProbe.h"

namespace korvaline {
namespace {

using test::DecodeMovieFrame;
using test::FolderEntries;
using test::ProbeMovie;
using test::ReadText;
using test::WriteText;

struct Colour {
  int r, g, b;
};
// Packed as 0xRRGGBB this is 0x1e2832, the background colour the palette test hands to
// GifPaletteBuilder.
constexpr Colour Background{30, 40, 50};

// A shaded disc that moves right on a flat background, as the View draws a
// gravon: the disc's centre at (12 + 3·frame, height / 2).
std::vector<std::uint8_t> Picture(int width, int height, int frame)
{
  // Four bytes per pixel (RGBA), with the size computed in size_t rather than int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // The radius is a quarter of the smaller side. For a 64×48 frame that gives a radius of 12 and,
  // at frame 0, a centre at (12, 24); the disc moves 3 pixels to the right per frame.
  const double cx = 12 + 3 * frame, cy = height / 2.0, radius = std::min(width, height) / 4.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // The distance from the pixel's centre (hence +0.5) to the disc's centre, measured in radii;
      // d < 1 means the pixel is inside the disc.
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d < 1) {
        // The light falls from 1 at the centre to 0.3 at the rim, so the centre is (240, 160, 40)
        // and the rim is (72, 48, 12).
        const double light = 1 - 0.7 * d;
        p[0] = static_cast<std::uint8_t>(240 * light);
        p[1] = static_cast<std::uint8_t>(160 * light);
        p[2] = static_cast<std::uint8_t>(40 * light);
      } else if (d < 1.1) {
        // A faint halo, close enough to the background to share its group of
        // colours when a palette is made.
        p[0] = Background.r + 1;
        // The halo differs from the background by +1, +2 and −1.
        p[1] = Background.g + 2;
        p[2] = Background.b - 1;
      } else {
        p[0] = Background.r;
        p[1] = Background.g;
        p[2] = Background.b;
      }
      // Movies ignore alpha; a transparent picture must look the same.
      p[3] = static_cast<std::uint8_t>(x % 256);
    }
  }
  return rgba;
}

class MovieWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { haveProbe = test::HaveMoviePrograms(); }
  // Clears any fault hook, so that a failed test cannot leave later file steps failing.
  void TearDown() override { SetFileFaultHookForTesting(nullptr); }
  std::string file(const std::string& name) const { return dir.file(name); }
  // Writes exactly `frames` pictures and finishes, then checks that the writer counted each of
  // them.
  void write(const std::string& path, MovieFormat format, int width, int height, int fps, int frames)
  {
    MovieWriter writer(path, format, width, height, fps);
    for (int k = 0; k < frames; ++k) writer.addFrame(Picture(width, height, k));
    writer.finish();
    EXPECT_EQ(writer.framesWritten(), frames);
  }
  test::TempDir dir;
  bool haveProbe = false;
};

TEST(MovieFormatTest, TheEndingOfTheNameChoosesTheFormat)
{
  struct Case {
    const char* name;
    std::optional<MovieFormat> format;
  };
  // Only the last ending decides, regardless of case. A bare "mp4", an ending followed by ".txt"
  // or a trailing space gives no format.
  const Case cases[] = {
      {"a.mp4", MovieFormat::Mp4}, {"/x/B.MP4", MovieFormat::Mp4}, {"c.WebM", MovieFormat::WebM},
      {"d.gif", MovieFormat::Gif}, {"e.GiF", MovieFormat::Gif},    {"f.png", std::nullopt},
      {"mp4", std::nullopt},       {"g.mp4.txt", std::nullopt},    {"h.webm ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MovieFormatForName(c.name), c.format) << c.name;
}

TEST(MovieFormatTest, AGifTakesTheNearestRateItsDelaysHoldExactly)
{
  // Every expected rate divides 100 into a whole delay, and none is above 50. A tie goes to the
  // lower rate: 3 lies 1 from both 2 and 4 and gives 2, and 15 lies 5 from both 10 and 20 and
  // gives 10. Rates of 60 and 120 come out as 50.
  const std::pair<int, int> cases[] = {{1, 1},   {2, 2},   {3, 2},   {4, 4},   {10, 10}, {12, 10}, {15, 10},
                                       {16, 20}, {24, 25}, {30, 25}, {38, 50}, {60, 50}, {120, 50}};
  for (auto [asked, given] : cases) EXPECT_EQ(GifFrameRate(asked), given) << asked;
}

TEST_F(MovieWriterTest, PlayersReadTheCodecSizeRateAndEveryFrame)
{
  if (!haveProbe) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
  struct Case {
    const char* name;
    MovieFormat format;
    int width, height, fps, frames;
    const char *codec, *pixelFormat;
    int codedWidth, codedHeight;
    const char* rate;
  };
  // MP4 and WebM in yuv420p are coded at even sizes, so 63×47 comes out as 64×48, while a GIF
  // keeps its odd size. d.gif asks for 30 frames per second and gets 25, as GifFrameRate gives.
  // Both frame-rate fields must equal the asked rate, so the rate is constant.
  const Case cases[] = {
      {"a.mp4", MovieFormat::Mp4, 64, 48, 10, 21, "h264", "yuv420p", 64, 48, "10/1"},
      {"odd.mp4", MovieFormat::Mp4, 63, 47, 25, 21, "h264", "yuv420p", 64, 48, "25/1"},
      {"one.mp4", MovieFormat::Mp4, 64, 48, 30, 1, "h264", "yuv420p", 64, 48, "30/1"},
      {"b.webm", MovieFormat::WebM, 63, 48, 10, 21, "vp9", "yuv420p", 64, 48, "10/1"},
      {"c.gif", MovieFormat::Gif, 63, 47, 10, 21, "gif", "bgra", 63, 47, "10/1"},
      {"d.gif", MovieFormat::Gif, 64, 48, 30, 7, "gif", "bgra", 64, 48, "25/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(file(c.name), c.format, c.width, c.height, c.fps, c.frames);
    auto probe = ProbeMovie(file(c.name));
    EXPECT_EQ(probe["codec_name"], c.codec);
    EXPECT_EQ(probe["pix_fmt"], c.pixelFormat);
    EXPECT_EQ(probe["width"], std::to_string(c.codedWidth));
    EXPECT_EQ(probe["height"], std::to_string(c.codedHeight));
    EXPECT_EQ(probe["r_frame_rate"], c.rate);
    EXPECT_EQ(probe["avg_frame_rate"], c.rate);
    // one.mp4 checks that a movie of a single frame still holds that frame.
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(c.frames));
  }
  // Nothing but the movies is left in the folder.
  EXPECT_EQ(FolderEntries(dir.path()),
            (std::vector<std::string>{"a.mp4", "b.webm", "c.gif", "d.gif", "odd.mp4", "one.mp4"}));
}

// The padded column and row repeat the picture's last ones: a red last
// column and a green last row stay red and green, where black padding would
// show dark edges.
TEST_F(MovieWriterTest, AnOddSizeIsPaddedWithTheLastColumnAndRow)
{
  if (!haveProbe) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
  // Coded as 34×26, this leaves one padded column at x = 33 and one padded row at y = 25.
  const int width = 33, height = 25;
  std::vector<std::uint8_t> rgba(width * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(y * width + x) * 4];
      p[0] = x == width - 1 ? 230 : 20;
      p[1] = y == height - 1 ? 230 : 20;
      p[2] = x == width - 1 || y == height - 1 ? 20 : 200;
      p[3] = 255;
    }
  }
  for (const char* name : {"p.mp4", "p.webm"}) {
    SCOPED_TRACE(name);
    {
      MovieWriter writer(file(name), *MovieFormatForName(name), width, height, 10);
      writer.addFrame(rgba);
      writer.finish();
    }
    const auto rgb = DecodeMovieFrame(file(name), 0);
    // The decoded frame has the coded size, with three bytes per pixel.
    ASSERT_EQ(rgb.size(), 34u * 26 * 3);
    const auto near = [&](int x, int y, Colour c) {
      const std::uint8_t* p = &rgb[(y * 34 + x) * 3];
      // A tolerance of 40 per channel allows for lossy coding and for chroma shared between 2×2
      // pixels in yuv420p.
      return std::abs(p[0] - c.r) < 40 && std::abs(p[1] - c.g) < 40 && std::abs(p[2] - c.b) < 40;
    };
    for (int y : {2, 12}) EXPECT_TRUE(near(33, y, {230, 20, 20})) << "padded column, row " << y;
    for (int x : {2, 16}) EXPECT_TRUE(near(x, 25, {20, 230, 20})) << "padded row, column " << x;
    // An inner pixel keeps its blue.
    EXPECT_TRUE(near(10, 10, {20, 20, 200}));
  }
}

// Frames this large fill the memory held for the palette after three, so
// that later frames are mapped as they come; the background stays exact in
// both, and the disc keeps its colours closely.
TEST_F(MovieWriterTest, AGifKeepsAFlatBackgroundExact)
{
  if (!haveProbe) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
  const int width = 2048, height = 2048, frames = 5;
  write(file("big.gif"), MovieFormat::Gif, width, height, 10, frames);
  // Frame 1 is among the first three and frame 4 comes after them, so both ways of mapping are
  // checked.
  for (int k : {1, 4}) {
    SCOPED_TRACE(k);
    const auto rgb = DecodeMovieFrame(file("big.gif"), k);
    ASSERT_EQ(rgb.size(), std::size_t{width} * height * 3);
    const auto rgba = Picture(width, height, k);
    std::size_t backgroundWrong = 0, discFar = 0;
    for (std::size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
      // Pixels are sorted by the source picture. The halo counts as disc, and since it lies within
      // 2 of the background it passes the tolerance of 4 even when it is mapped to the
      // background's entry.
      const bool background =
          rgba[j] == Background.r && rgba[j + 1] == Background.g && rgba[j + 2] == Background.b;
      if (background) {
        backgroundWrong += rgb[i] != Background.r || rgb[i + 1] != Background.g || rgb[i + 2] != Background.b;
      } else {
        discFar += std::abs(rgb[i] - rgba[j]) > 4 || std::abs(rgb[i + 1] - rgba[j + 1]) > 4 ||
                   std::abs(rgb[i + 2] - rgba[j + 2]) > 4;
      }
    }
    EXPECT_EQ(backgroundWrong, 0u);
    EXPECT_EQ(discFar, 0u);
  }
}

TEST(GifPaletteTest, TheBackgroundIsEntryZeroAndEveryColourMapsToItsNearest)
{
  // 0x1e2832 is the Background colour, (30, 40, 50).
  GifPaletteBuilder builder(0x1e2832);
  const auto rgba = Picture(80, 60, 0);
  builder.addPicture(rgba);
  const std::vector<std::uint32_t> palette = builder.build();
  ASSERT_GE(palette.size(), 2u);
  ASSERT_LE(palette.size(), 256u);
  EXPECT_EQ(palette[0], 0x1e2832u);
  GifColourMap map(palette);
  const auto distance = [](std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
      sum += d * d;
    }
    return sum;
  };
  // The colours tested are the background, the disc's centre, a dark brown, and black, white and
  // grey, which the picture does not hold. Each must map to an entry no farther away, by squared
  // RGB distance, than any other entry.
  for (std::uint32_t colour : {0x1e2832u, 0xf0a028u, 0x482a0cu, 0x000000u, 0xffffffu, 0x808080u}) {
    SCOPED_TRACE(colour);
    const std::uint8_t index = map.indexOf(colour);
    for (std::uint32_t other : palette) EXPECT_LE(distance(colour, palette[index]), distance(colour, other));
    EXPECT_EQ(map.indexOf(colour), index);  // the cached answer is the same
  }
  EXPECT_EQ(map.indexOf(0x1e2832), 0);
  // A picture of the background alone gives a palette of the background alone.
  GifPaletteBuilder flat(0x102030);
  // Two pixels of the background colour, with alpha 0 and 255; alpha is ignored, so the palette
  // keeps a single entry.
  flat.addPicture(std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0, 0x10, 0x20, 0x30, 255});
  EXPECT_EQ(flat.build(), std::vector<std::uint32_t>{0x102030});
}

TEST_F(MovieWriterTest, AnUnfinishedMovieLeavesNoFileAndAnOldFileStaysUntilTheEnd)
{
  // For each format, a writer destroyed without finish must leave the folder empty, with no
  // temporary file either.
  for (MovieFormat format : {MovieFormat::Mp4, MovieFormat::WebM, MovieFormat::Gif}) {
    {
      MovieWriter writer(file("new.mp4"), format, 32, 24, 10);
      for (int k = 0; k < 3; ++k) writer.addFrame(Picture(32, 24, k));
    }
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
  }

  // Mode 0640 is set so that the check at the end can tell a kept mode from the mode of a newly
  // made file.
  WriteText(file("old.mp4"), "the old movie");
  ::chmod(file("old.mp4").c_str(), 0640);
  {
    MovieWriter writer(file("old.mp4"), MovieFormat::Mp4, 32, 24, 10);
    for (int k = 0; k < 3; ++k) writer.addFrame(Picture(32, 24, k));
  }
  EXPECT_EQ(ReadText(file("old.mp4")), "the old movie");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"old.mp4"});

  // While this writer is alive and unfinished, the old content must still be readable; only finish
  // replaces it.
  MovieWriter writer(file("old.mp4"), MovieFormat::Mp4, 32, 24, 10);
  for (int k = 0; k < 3; ++k) writer.addFrame(Picture(32, 24, k));
  EXPECT_EQ(ReadText(file("old.mp4")), "the old movie");
  writer.finish();
  EXPECT_NE(ReadText(file("old.mp4")), "the old movie");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"old.mp4"});
  struct stat st {};
  ::stat(file("old.mp4").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file's mode is kept
  if (haveProbe) {
    EXPECT_EQ(ProbeMovie(file("old.mp4"))["nb_read_frames"], "3");
  }
}

TEST_F(MovieWriterTest, AFileThatCannotBeMadeOrWrittenThrowsAndLeavesNothing)
{
  // Where the file cannot be made at all.
  try {
    // The folder "missing" is never made, so the constructor itself throws.
    MovieWriter writer(file("missing/a.mp4"), MovieFormat::Mp4, 32, 24, 10);
    ADD_FAILURE() << "a movie in a missing folder was started";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 2);
  }
  std::filesystem::create_directory(file("folder.gif"));
  try {
    MovieWriter writer(file("folder.gif"), MovieFormat::Gif, 32, 24, 10);
    ADD_FAILURE() << "a folder was taken for a movie";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  std::filesystem::remove(file("folder.gif"));

  // A step of the file layer failing keeps the old file and no temporary.
  struct Case {
    FileStep step;
    int err;
    int code;
  };
  // Each case fails one file step with an errno and names the code the InOutError must carry.
  // ENOSPC in Write gives 101, and EACCES in CreateTemp or Rename gives 5.
  const Case cases[] = {
      {FileStep::CreateTemp, EACCES, 5},
      {FileStep::Write, ENOSPC, 101},
      {FileStep::Sync, EIO, InOutError::SystemCode(EIO)},
      {FileStep::Rename, EACCES, 5},
  };
  WriteText(file("keep.webm"), "old");
  for (const Case& c : cases) {
    for (MovieFormat format : {MovieFormat::Mp4, MovieFormat::WebM, MovieFormat::Gif}) {
      SCOPED_TRACE(static_cast<int>(c.step));
      // The hook returns the errno only for the chosen step and 0 for every other step, so exactly
      // one step fails in each run of each format.
      SetFileFaultHookForTesting([&](FileStep step) { return step == c.step ? c.err : 0; });
      try {
        MovieWriter writer(file("keep.webm"), format, 32, 24, 10);
        for (int k = 0; k < 3; ++k) writer.addFrame(Picture(32, 24, k));
        writer.finish();
        ADD_FAILURE() << "the failing step went unnoticed";
      } catch (const InOutError& e) {
        EXPECT_EQ(e.code(), c.code);
      }
      // Cleared before the file is read back, so that the read itself is not failed.
      SetFileFaultHookForTesting(nullptr);
      EXPECT_EQ(ReadText(file("keep.webm")), "old");
      EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"keep.webm"});
    }
  }
}

TEST_F(MovieWriterTest, WrongSizesRatesAndFramesAreRefused)
{
  // A zero width, a height of 20000, and rates of 0 and 121 are all refused by the constructor.
  EXPECT_THROW(MovieWriter(file("a.mp4"), MovieFormat::Mp4, 0, 24, 10), Error);
  EXPECT_THROW(MovieWriter(file("a.mp4"), MovieFormat::Mp4, 32, 20000, 10), Error);
  EXPECT_THROW(MovieWriter(file("a.mp4"), MovieFormat::Mp4, 32, 24, 0), Error);
  EXPECT_THROW(MovieWriter(file("a.mp4"), MovieFormat::Mp4, 32, 24, 121), Error);
  EXPECT_THROW_MSG(MovieWriter(file("a.mp4"), MovieFormat::Mp4, 32, 24, 121), Error,
                   "A movie has 1 to 120 frames per second, not 121");
  {
    MovieWriter writer(file("a.gif"), MovieFormat::Gif, 32, 24, 10);
    // A frame must hold width×height×4 bytes: 32×24×4 is 3072, while a 32×23 picture gives 2944.
    EXPECT_THROW_MSG(writer.addFrame(Picture(32, 23, 0)), Error,
                     "A movie's frame of 32×24 takes 3072 bytes, not 2944");
    EXPECT_THROW_MSG(writer.finish(), Error, "A movie needs at least one frame");
  }
  // Neither the refused constructors nor the writer that failed left a file.
  EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

}  // namespace
}  // namespace korvaline

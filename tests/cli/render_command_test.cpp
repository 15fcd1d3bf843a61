// korvaline-cli render and --version, as a user would call them: the pictures
// are decoded by the tests' own PNG reader and looked at pixel by pixel.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "cli/CliTestSupport.h"
#include "core/State.h"
#include "figures/Figures.h"
#include "support/PngDecoder.h"

namespace korvaline {
namespace {

using test::CliResult;
using test::DecodedPng;

// A lit pixel: anything but the black background.
bool Lit(const DecodedPng& png, int x, int y)
{
  return (png.pixel(x, y) & 0xffffff00u) != 0;
}

struct Component {
  int pixels = 0;
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// The groups of lit pixels that touch (sides or corners).
std::vector<Component> Components(const DecodedPng& png)
{
  std::vector<int> seen(static_cast<std::size_t>(png.width) * png.height, 0);
  std::vector<Component> out;
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < png.height; ++y0)
    for (int x0 = 0; x0 < png.width; ++x0) {
      if (!Lit(png, x0, y0) || seen[y0 * png.width + x0]) continue;
      Component c;
      stack.push_back({x0, y0});
      seen[y0 * png.width + x0] = 1;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++c.pixels;
        c.left = std::min(c.left, x);
        c.right = std::max(c.right, x);
        c.top = std::min(c.top, y);
        c.bottom = std::max(c.bottom, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= png.width || ny >= png.height) continue;
            if (seen[ny * png.width + nx] || !Lit(png, nx, ny)) continue;
            seen[ny * png.width + nx] = 1;
            stack.push_back({nx, ny});
          }
      }
      out.push_back(c);
    }
  return out;
}

// The pixels whose red, green and blue meet `test`.
template <class Test>
int CountPixels(const DecodedPng& png, Test test)
{
  int n = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const std::uint32_t p = png.pixel(x, y);
      n += test(static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff),
                static_cast<int>((p >> 8) & 0xff));
    }
  return n;
}

// Pixels whose red stands clearly above green and blue, and the reverse.
int Reddish(const DecodedPng& png)
{
  return CountPixels(png, [](int r, int g, int b) { return r > g + 40 && r > b + 40; });
}

int Greenish(const DecodedPng& png)
{
  return CountPixels(png, [](int r, int g, int b) { return g > r + 40 && g > b + 40; });
}

// Grey pixels (red, green and blue alike), which spheres never have.
int Grey(const DecodedPng& png)
{
  return CountPixels(png, [](int r, int g, int b) { return r > 0 && r == g && g == b; });
}

class RenderCommandTest : public test::CliFixture {
 protected:
  // The easy square as the program builds it in configuration view.
  static State EasySquare()
  {
    State s;
    s.usedSlotCount = MaxSlots;
    s.FigureView = false;
    BuildFigure(s);
    return s;
  }

  DecodedPng Picture(const std::string& name)
  {
    try {
      return test::DecodePng(test::ReadText(dir.file(name)));
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      return {};
    }
  }

  void WriteDrift(const std::string& name, int frames)
  {
    test::WriteText(dir.file(name), test::DriftingTrajectory(frames));
  }
};

TEST_F(RenderCommandTest, TheEasySquareIsFourSeparateSpheres)
{
  WriteVar("square.var", EasySquare());
  // The same four gravons as an extended XYZ file that another program wrote.
  test::WriteText(dir.file("square.xyz"),
                  "4\nProperties=species:S:1:pos:R:3\nAr 0.212 0.212 -0.212\nNe 0.212 0.212 0.212\n"
                  "Ar -0.212 0.212 0.212\nNe -0.212 0.212 -0.212\n");
  for (const char* input : {"square.var", "square.xyz"}) {
    SCOPED_TRACE(input);
    const CliResult r = Cli({"render", dir.file(input), "-o", dir.file("square.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const DecodedPng png = Picture("square.png");
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    EXPECT_EQ(png.colourType, 2);
    const std::vector<Component> parts = Components(png);
    ASSERT_EQ(parts.size(), 4u);
    for (const Component& c : parts) {
      // Round, of one size, and the four of them filling the picture's height.
      EXPECT_NEAR(c.right - c.left, c.bottom - c.top, 2);
      EXPECT_NEAR(c.bottom - c.top, parts[0].bottom - parts[0].top, 2);
      EXPECT_GT(c.bottom - c.top, 80);
    }
    EXPECT_EQ(Reddish(png) + Greenish(png), 0) << "Gravoscope draws aqua only";
  }
}

TEST_F(RenderCommandTest, OptionsChangeWhatIsDrawn)
{
  WriteVar("square.var", EasySquare());
  const std::string in = dir.file("square.var");
  auto render = [&](std::vector<std::string> options) {
    std::vector<std::string> args{"render", in, "-o", dir.file("p.png")};
    args.insert(args.end(), options.begin(), options.end());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return Picture("p.png");
  };

  const DecodedPng small = render({"--size", "300x200"});
  EXPECT_EQ(small.width, 300);
  EXPECT_EQ(small.height, 200);
  EXPECT_EQ(Components(small).size(), 4u);

  const DecodedPng taoscope = render({"--taoscope"});
  EXPECT_GT(Reddish(taoscope), 1000);
  EXPECT_GT(Greenish(taoscope), 1000);

  // Numbers are more pieces beside the spheres; the axes bring their red X.
  EXPECT_GT(Components(render({"--numbers"})).size(), 4u);
  EXPECT_GT(Reddish(render({"--axes"})), 20);
  EXPECT_EQ(Grey(small), 0);
  EXPECT_GT(Grey(render({"--box"})), 200);

  // Turned a quarter about x, as the classic view turns it: the square is seen
  // edge on, its four gravons in one row, each front one hiding the one
  // behind it.
  const std::vector<Component> turned = Components(render({"--angles", "1.5707963267948966,0,0"}));
  ASSERT_EQ(turned.size(), 2u);
  EXPECT_NEAR(turned[0].top, turned[1].top, 2);
  EXPECT_GT(std::abs(turned[0].left - turned[1].left), 100);
  // Turned about y, the square turns within its own plane, face on.
  EXPECT_EQ(Components(render({"--angles=0,0.5,0", "--orthographic"})).size(), 4u);

  // The same input gives the same file.
  render({"--numbers", "--axes"});
  const std::string first = test::ReadText(dir.file("p.png"));
  render({"--numbers", "--axes"});
  EXPECT_EQ(test::ReadText(dir.file("p.png")), first);

  // Another background, by name or as #rrggbb.
  EXPECT_EQ(render({"--background", "white"}).pixel(0, 0), 0xffffffffu);
  EXPECT_EQ(render({"--background=#2040A0"}).pixel(0, 0), 0x2040a0ffu);
  // Half the radius: the view frames the smaller spheres, which then stand
  // twice as far apart for their size.
  auto spread = [](const std::vector<Component>& parts) {
    const double across = parts[0].right - parts[0].left;
    return std::abs((parts[1].left + parts[1].right) - (parts[0].left + parts[0].right)) / 2.0 / across;
  };
  const std::vector<Component> normal = Components(small),
                               halved = Components(render({"--size", "300x200", "--radius", "0.5"}));
  ASSERT_EQ(halved.size(), 4u);
  EXPECT_NEAR(spread(halved), 2 * spread(normal), 0.2 * spread(normal));
  // The colour-blind scheme draws Taoscope in orange and sky blue, no pure
  // red or green.
  auto pure = [](int main, int other1, int other2) {
    return main > 60 && 4 * other1 < main && 4 * other2 < main;
  };
  const DecodedPng safe = render({"--taoscope", "--scheme", "colour-blind"});
  EXPECT_GT(CountPixels(taoscope, [&](int r, int g, int b) { return pure(r, g, b); }), 1000);
  EXPECT_EQ(CountPixels(safe, [&](int r, int g, int b) { return pure(r, g, b) || pure(g, r, b); }), 0);
  EXPECT_GT(CountPixels(safe, [](int r, int g, int b) { return r > b + 60 && g > b; }), 1000) << "orange";
  EXPECT_GT(CountPixels(safe, [](int r, int g, int b) { return b > r + 60 && b > g; }), 1000) << "sky blue";
  EXPECT_EQ(render({"--size", "300x200", "--background", "black", "--radius", "1", "--scheme", "classic",
                    "--supersample", "1"})
                .rgba,
            small.rgba)
      << "the defaults spelled out change nothing";
}

TEST_F(RenderCommandTest, ASupersampledPictureOnATransparentGround)
{
  WriteVar("square.var", EasySquare());
  const CliResult r = Cli({"render", dir.file("square.var"), "-o", dir.file("p.png"), "--size", "400x300",
                           "--supersample", "3", "--transparent"});
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedPng png = Picture("p.png");
  ASSERT_EQ(png.width, 400);
  ASSERT_EQ(png.height, 300);
  EXPECT_EQ(png.colourType, 6) << "RGB with an alpha channel";
  auto alpha = [&](int x, int y) { return static_cast<int>(png.pixel(x, y) & 0xff); };
  for (const auto& [x, y] : {std::pair{0, 0}, {399, 0}, {0, 299}, {399, 299}}) EXPECT_EQ(alpha(x, y), 0);
  const std::vector<Component> parts = Components(png);
  ASSERT_EQ(parts.size(), 4u);
  for (const Component& c : parts) {
    const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
    EXPECT_EQ(alpha(x, y), 255) << "opaque at the sphere's centre";
    // The edge fades out through alpha between 0 and 255: most pixels the
    // rim crosses (about π times the width of them) are partly covered.
    int partial = 0;
    for (int py = c.top; py <= c.bottom; ++py)
      for (int px = c.left; px <= c.right; ++px) partial += alpha(px, py) > 0 && alpha(px, py) < 255;
    EXPECT_GT(partial, c.right - c.left);
  }
}

TEST_F(RenderCommandTest, TrajectoryFramesAndTheFrameMode)
{
  WriteDrift("t.xyz", 4);
  // Frame 2 with mode=Taoscope in its comment line: drawn in its colours
  // unless told otherwise.
  std::string text = test::ReadText(dir.file("t.xyz"));
  const std::size_t second = text.find("pass=2");
  text.replace(text.find("mode=Gravoscope", second), 15, "mode=Taoscope");
  test::WriteText(dir.file("t.xyz"), text);

  ASSERT_EQ(Cli({"render", dir.file("t.xyz"), "--frame", "2", "-o", dir.file("f.png")}).status, 0);
  EXPECT_GT(Reddish(Picture("f.png")), 100);
  ASSERT_EQ(
      Cli({"render", dir.file("t.xyz"), "--frame", "2", "--gravoscope", "-o", dir.file("f.png")}).status, 0);
  EXPECT_EQ(Reddish(Picture("f.png")), 0);
  ASSERT_EQ(Cli({"render", dir.file("t.xyz"), "--frame=-1", "-o", dir.file("f.png")}).status, 0);
  EXPECT_EQ(Components(Picture("f.png")).size(), 3u);
}

TEST_F(RenderCommandTest, EveryFrameIntoAFolder)
{
  WriteDrift("t.xyz", 7);
  const std::string out = dir.file("pictures");
  CliResult r = Cli({"render", dir.file("t.xyz"), "--frames", "-o", out, "--size", "160x120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "7\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names.front(), "frame-000000.png") << "named by frame index, as the View counts frames";
  EXPECT_EQ(names.back(), "frame-000006.png");

  // One camera for all: the gravons drift apart within a still picture, the
  // last frame's spheres fill it, the first frame's sit in its middle.
  std::set<std::string> distinct;
  std::vector<std::vector<Component>> parts;
  for (const std::string& name : names) {
    const DecodedPng png = Picture("pictures/" + name);
    ASSERT_EQ(png.width, 160);
    distinct.insert(test::ReadText(out + "/" + name));
    parts.push_back(Components(png));
    ASSERT_EQ(parts.back().size(), 3u) << name;
  }
  EXPECT_EQ(distinct.size(), 7u);
  EXPECT_GT(parts.back()[2].left - parts.back()[0].left, parts.front()[2].left - parts.front()[0].left + 20);
  EXPECT_NEAR(parts.front()[0].bottom - parts.front()[0].top, parts.back()[0].bottom - parts.back()[0].top, 1)
      << "the spheres keep their size";

  // Every third frame (0, 3, 6), into a fresh folder: each picture keeps its
  // frame's index, and one camera frames just those three frames.
  const std::string third = dir.file("third");
  r = Cli({"render", dir.file("t.xyz"), "--frames", "--every", "3", "-o", third + "/", "--size", "160x120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");
  std::vector<std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator(third)) kept.push_back(e.path().filename());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"frame-000000.png", "frame-000003.png", "frame-000006.png"}));
  EXPECT_EQ(test::ReadText(third + "/frame-000006.png"), test::ReadText(out + "/frame-000006.png"))
      << "the last frame fills the picture in both";

  // Drawing again replaces just the pictures of those names and leaves
  // whatever else the folder holds.
  test::WriteText(out + "/notes.txt", "mine");
  test::WriteText(out + "/frame-000003.png", "old");
  r = Cli({"render", dir.file("t.xyz"), "--frames", "--every", "3", "-o", out, "--size", "160x120"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadText(out + "/frame-000003.png"), test::ReadText(third + "/frame-000003.png"));
  EXPECT_TRUE(std::filesystem::exists(out + "/frame-000001.png"));
  EXPECT_EQ(test::ReadText(out + "/notes.txt"), "mine");
}

TEST_F(RenderCommandTest, ATrajectoryCutShortInItsLastFrameDrawsItsWholeFrames)
{
  WriteDrift("t.xyz", 3);
  std::string text = test::ReadText(dir.file("t.xyz"));
  text.resize(text.rfind('\n', text.size() - 2) - 10);  // a run killed inside frame 2's second atom line
  test::WriteText(dir.file("t.xyz"), text);
  const std::string warning =
      "korvaline-cli: warning: " + dir.file("t.xyz") +
      ": frame 2 (line 11, 3 atoms) is cut short: the file ends after line 14; the 2 whole "
      "frames before it are read\n";

  const CliResult frames =
      Cli({"render", dir.file("t.xyz"), "--frames", "-o", dir.file("out"), "--size", "80x60"});
  EXPECT_EQ(frames.status, 0) << frames.err;
  EXPECT_EQ(frames.out, "2\n");
  EXPECT_EQ(frames.err, warning);
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/frame-000001.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/frame-000002.png")));

  const CliResult last = Cli({"render", dir.file("t.xyz"), "--frame=-1", "-o", dir.file("last.png")});
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.err, warning);
  const CliResult imported = Cli({"import", dir.file("t.xyz"), "--frame", "-1", "-o", dir.file("last.var")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, warning);
}

TEST_F(RenderCommandTest, WrongUsageAndFailures)
{
  WriteVar("square.var", EasySquare());
  WriteDrift("t.xyz", 2);
  test::WriteText(dir.file("bad.xyz"), "1\n\nAr 0 zero 0\n");
  test::WriteText(dir.file("file"), "not a folder");
  test::WriteText(dir.file("empty.xyz"), "");
  std::filesystem::create_directory(dir.file("links"));
  std::filesystem::create_symlink(dir.file("t.xyz"), dir.file("links/frame-000001.png"));
  const std::string var = dir.file("square.var"), xyz = dir.file("t.xyz"), png = dir.file("out.png");
  const test::CliErrorCase cases[] = {
      {{"render", var}, 1, "korvaline-cli: -o OUT.png is required"},
      {{"render", xyz, "--frames"}, 1, "korvaline-cli: -o DIR is required"},
      {{"render", "-o", png}, 1, "korvaline-cli: no input file given"},
      {{"render", var, "-o", png, "--size", "0x10"},
       1,
       "korvaline-cli: --size needs WIDTHxHEIGHT, each 1 to 8192 (e.g. 640x480), not '0x10'"},
      {{"render", var, "-o", png, "--size", "640"}, 1, "korvaline-cli: --size needs WIDTHxHEIGHT"},
      {{"render", var, "-o", png, "--size", "9000x10"}, 1, "korvaline-cli: --size needs WIDTHxHEIGHT"},
      {{"render", var, "-o", png, "--angles", "1,2"}, 1, "korvaline-cli: --angles needs three numbers"},
      {{"render", var, "-o", png, "--angles", "1,2,x"}, 1, "korvaline-cli: --angles needs three numbers"},
      {{"render", var, "-o", png, "--angles", "1,2,inf"}, 1, "korvaline-cli: --angles needs three numbers"},
      {{"render", var, "-o", png, "--frame", "1"}, 1, "korvaline-cli: --frame needs an .xyz trajectory"},
      {{"render", var, "-o", dir.path().string(), "--frames"},
       1,
       "korvaline-cli: --frames needs an .xyz trajectory"},
      {{"render", xyz, "-o", png, "--every", "2"}, 1, "korvaline-cli: --every needs --frames or --movie"},
      {{"render", var, "-o", png, "--supersample", "0"},
       1,
       "korvaline-cli: --supersample needs 1, 2, 3 or 4"},
      {{"render", var, "-o", png, "--supersample", "5"},
       1,
       "korvaline-cli: --supersample needs 1, 2, 3 or 4"},
      {{"render", var, "-o", png, "--background", "purple"},
       1,
       "korvaline-cli: --background must be #rrggbb or one of black, white, grey, gray, silver, navy, not "
       "'purple'"},
      {{"render", var, "-o", png, "--background", "#12345"},
       1,
       "korvaline-cli: --background must be #rrggbb"},
      {{"render", var, "-o", png, "--radius", "0"}, 1, "korvaline-cli: --radius needs a positive number"},
      {{"render", var, "-o", png, "--radius", "-2"}, 1, "korvaline-cli: --radius needs a positive number"},
      {{"render", var, "-o", png, "--scheme", "red-green"},
       1,
       "korvaline-cli: --scheme must be classic or colour-blind, not 'red-green'"},
      {{"render", var, "--movie", dir.file("m.mp4")}, 1, "korvaline-cli: --movie needs an .xyz trajectory"},
      {{"render", xyz, "--movie", dir.file("m.avi")},
       1,
       "korvaline-cli: --movie must end in .mp4, .webm or .gif, not '" + dir.file("m.avi") + "'"},
      {{"render", xyz, "--movie", dir.file("m.mp4"), "--frames"},
       1,
       "korvaline-cli: --movie and --frames exclude each other"},
      {{"render", xyz, "--movie", dir.file("m.mp4"), "--frame", "1"},
       1,
       "korvaline-cli: --movie and --frame exclude each other"},
      {{"render", xyz, "--movie", dir.file("m.mp4"), "-o", png},
       1,
       "korvaline-cli: --movie and -o exclude each other"},
      {{"render", xyz, "--movie", dir.file("m.gif"), "--transparent"},
       1,
       "korvaline-cli: --transparent needs PNG pictures, not a movie"},
      {{"render", xyz, "-o", png, "--fps", "10"}, 1, "korvaline-cli: --fps needs --movie"},
      {{"render", xyz, "--movie", dir.file("m.mp4"), "--fps", "0"},
       1,
       "korvaline-cli: --fps needs 1 to 120 frames a second"},
      {{"render", xyz, "--movie", dir.file("m.mp4"), "--fps", "121"},
       1,
       "korvaline-cli: --fps needs 1 to 120 frames a second"},
      {{"render", xyz, "--movie", dir.file("no/such/m.mp4")},
       2,
       "korvaline-cli: " + dir.file("no/such/m.mp4") + ": the folder '" + dir.file("no/such") +
           "' does not exist"},
      {{"render", xyz, "-o", png, "--frames", "--every", "0"},
       1,
       "korvaline-cli: --every needs a number of frames of 1 or more"},
      {{"render", xyz, "-o", png, "--frames", "--frame", "0"},
       1,
       "korvaline-cli: --frame and --frames exclude each other"},
      {{"render", var, "-o", png, "--bold"}, 1, "korvaline-cli: unknown option '--bold'"},
      {{"render", var, "-o", var}, 1, "korvaline-cli: '" + var + "' is both the input and the output (-o)"},
      {{"render", xyz, "--frames", "-o", dir.file("links")},
       1,
       "korvaline-cli: '" + dir.file("links/frame-000001.png") + "' is both the input and a picture (-o)"},
      {{"render", dir.file("missing.var"), "-o", png},
       2,
       "korvaline-cli: " + dir.file("missing.var") + ": File not found"},
      {{"render", dir.file("bad.xyz"), "-o", png},
       2,
       "korvaline-cli: " + dir.file("bad.xyz") + ": Line 3: 'zero' is not a valid floating point value"},
      {{"render", xyz, "--frame", "5", "-o", png},
       2,
       "korvaline-cli: " + xyz + ": There is no frame 5: the file holds 2 frames, counted from 0"},
      {{"render", dir.file("bad.xyz"), "--frames", "-o", dir.file("out")},
       2,
       "korvaline-cli: " + dir.file("bad.xyz") + ": Line 3: 'zero' is not a valid floating point value"},
      {{"render", dir.file("bad.xyz"), "--movie", dir.file("m.mp4")},
       2,
       "korvaline-cli: " + dir.file("bad.xyz") + ": Line 3: 'zero' is not a valid floating point value"},
      {{"render", var, "-o", dir.file("no/such/folder.png")},
       2,
       "korvaline-cli: " + dir.file("no/such/folder.png") + ": the folder '" + dir.file("no/such") +
           "' does not exist"},
      {{"render", xyz, "--frames", "-o", dir.file("file")},
       2,
       "korvaline-cli: " + dir.file("file") + ": is a file, not a folder"},
      {{"render", xyz, "--frames", "-o", dir.file("no/such")},
       2,
       "korvaline-cli: " + dir.file("no/such") + ": the folder '" + dir.file("no") + "' does not exist"},
      {{"render", dir.file("empty.xyz"), "--frames", "-o", dir.file("out")},
       2,
       "korvaline-cli: " + dir.file("empty.xyz") + ": holds no whole frame, so there is no picture to draw"},
  };
  ExpectErrors(cases);
  EXPECT_FALSE(std::filesystem::exists(png));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << "a bad frame leaves no folder behind";
  for (const char* movie : {"m.mp4", "m.gif", "m.avi"})
    EXPECT_FALSE(std::filesystem::exists(dir.file(movie)));
  EXPECT_EQ(test::ReadText(dir.file("links/frame-000001.png")), test::ReadText(xyz));
  EXPECT_FALSE(std::filesystem::exists(dir.file("links/frame-000000.png")));

  // --help explains the command; --version names the version.
  const CliResult help = Cli({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--frames"), std::string::npos);
  const CliResult overview = Cli({"--help"});
  EXPECT_NE(overview.out.find("  render "), std::string::npos);
  EXPECT_NE(overview.out.find("3 a floating-point error"), std::string::npos) << "every exit status is named";
  EXPECT_NE(overview.out.find("130 stopped by Ctrl-C, 143 by SIGTERM"), std::string::npos);
  const CliResult version = Cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvaline-cli 0.1.0\n");
}

TEST_F(RenderCommandTest, CtrlCStopsAfterThePictureInProgress)
{
  WriteDrift("long.xyz", 20000);
  const std::string out = dir.file("pictures");
  const pid_t pid = test::StartCli({"render", dir.file("long.xyz"), "--frames", "-o", out, "--size", "64x48"},
                                   dir.file("stdout"), dir.file("stderr"));
  ASSERT_GT(pid, 0);
  // Until some pictures are there, then Ctrl-C. Reading the long trajectory
  // takes about 20 s under the sanitizers, more on a busy machine: the wait
  // ends as soon as the pictures are there, so a generous limit costs nothing.
  for (int wait = 0; wait < 2400 && !std::filesystem::exists(out + "/frame-000002.png"); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the process must end by itself, not by the signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(test::ReadText(dir.file("stderr")), "");
  // The printed count is the pictures there, each of them whole.
  const int printed = std::stoi(test::ReadText(dir.file("stdout")));
  EXPECT_GE(printed, 3);
  EXPECT_LT(printed, 20000);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(out)) {
    ++files;
    EXPECT_NO_THROW(test::DecodePng(test::ReadText(e.path().string()))) << e.path();
  }
  EXPECT_EQ(files, printed);
}

}  // namespace
}  // namespace korvaline

// korvaline-cli render: the 3-D viewer's picture of a configuration or of a
// trajectory's frames as PNG files or a movie, without a window.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "cli/Progress.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/OneAhead.h"
#include "core/State.h"
#include "files/AtomicFile.h"
#include "files/ExtendedXyz.h"
#include "files/FileIo.h"
#include "files/MovieWriter.h"
#include "files/PngFile.h"
#include "files/XyzTrajectory.h"
#include "session/TrajectoryPlayback.h"
#include "view/viewer/Camera.h"
#include "view/viewer/PictureSettings.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::cli {
namespace {

using namespace korvaline::viewer;

// Bounds each side of the picture for --size, from 1 to this value, and is also quoted in the
// --size error text.
constexpr int MaxPictureSide = 8192;

// Filled by the handlers that DeclareRenderOptions registers, then checked as a whole by
// ParseRenderArgs; any member whose option is not given keeps the default shown here.
struct RenderOptions {
  std::string input;
  // A PNG file, or with --frames the folder of the pictures; left empty under --movie, where
  // ParseRenderArgs refuses -o.
  std::string output;
  int width = 640, height = 480;
  // Unset unless --frame was given, so ParseRenderArgs can refuse it next to --frames or --movie;
  // RenderOne then reads frame 0.
  std::optional<std::int32_t> frame;
  std::array<Extended, 3> angles{};
  // All overlays start off; only numbers, axes and box have flags to turn them on, so trails stays
  // off in every picture.
  Overlays overlays{.numbers = false, .axes = false, .box = false, .trails = false};
  std::optional<ColourMode> mode;  // nothing: as the frame says, else Gravoscope
  Projection projection = Projection::Perspective;
  bool frames = false;
  // The step between the frame indices drawn; with 10 frames and every = 3, RenderFrames draws
  // frames 0, 3, 6 and 9.
  std::int32_t every = 1;
  // Records that --every appeared at all, so that "--every 1" without --frames or --movie is still
  // refused even though 1 is the default.
  bool everyGiven = false;
  PictureSettings picture;
  std::string movie;  // empty: no movie
  std::int32_t framesPerSecond = 10;
  // Likewise lets ParseRenderArgs refuse --fps without --movie even when its value equals the
  // default 10.
  bool framesPerSecondGiven = false;
};

// Compares the last four characters with ".xyz", lowering only ASCII A to Z, so "RUN.XYZ" and
// ".xyz" match while a name shorter than four characters never does.
bool IsXyzName(const std::string& name)
{
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".xyz";
}

// Splits at the first 'x' or 'X' and checks each side against 1..MaxPictureSide; "640x480" gives
// "640" and "480". Width and height are set only when both sides pass.
Problem ParseSize(const std::string& value, RenderOptions& o)
{
  const std::string problem = "--size needs WIDTHxHEIGHT, each 1 to " + std::to_string(MaxPictureSide) +
                              " (e.g. 640x480), not '" + value + "'";
  const std::size_t x = value.find_first_of("xX");
  if (x == std::string::npos) return problem;
  std::int32_t w = 0, h = 0;
  const WholeBounds side{1, MaxPictureSide};
  // Any problem SetWhole reports for either side is replaced by the single message above, which
  // shows the whole value.
  if (SetWhole(value.substr(0, x), "--size", side, w) || SetWhole(value.substr(x + 1), "--size", side, h))
    return problem;
  o.width = w;
  o.height = h;
  return std::nullopt;
}

Problem ParseBackground(const std::string& value, RenderOptions& o)
{
  // Accepts what ParseColour accepts; the error text tells the user #rrggbb or one of the names
  // from ColourNamesText.
  const std::optional<Rgb> colour = ParseColour(value);
  if (!colour) return "--background must be #rrggbb or one of " + ColourNamesText() + ", not '" + value + "'";
  o.picture.background = *colour;
  return std::nullopt;
}

Problem ParseScheme(const std::string& value, RenderOptions& o)
{
  const std::optional<ColourScheme> scheme = ParseColourScheme(value);
  if (!scheme) return "--scheme must be classic or colour-blind, not '" + value + "'";
  o.picture.scheme = *scheme;
  return std::nullopt;
}

// Splits at every comma and keeps empty pieces, so "1,,2" yields three parts with an empty middle
// one, and "1,2,3," yields four and is refused.
Problem ParseAngles(const std::string& value, RenderOptions& o)
{
  const std::string problem =
      "--angles needs three numbers TETA,PSI,PHI in radians ('.' as decimal separator), not '" + value + "'";
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) return problem;
  for (std::size_t k = 0; k < 3; ++k) {
    try {
      // Parses with '.' as the decimal separator whatever the locale; a ConvertError becomes the
      // usage message above.
      o.angles[k] = ParseExtended(parts[k], '.');
    } catch (const ConvertError&) {
      return problem;
    }
    // ParseExtended may return an infinite or NaN value without throwing, so such angles are
    // refused here.
    if (!std::isfinite(o.angles[k])) return problem;
  }
  return std::nullopt;
}

// The handlers capture o by reference, so o must outlive the parse; DeclareForHelp also uses this
// function to list the options in the help text.
void DeclareRenderOptions(CommandLine& line, RenderOptions& o)
{
  line.fileName("-o,--output", "OUT", "output", o.output,
                "the PNG file to write (with --frames: the folder)");
  line.option(
      "--size", "WxH", [&o](const std::string& v) { return ParseSize(v, o); },
      "the picture's size in pixels (default 640x480, each side 1 to 8192)");
  line.option(
      "--frame", "K",
      [&o](const std::string& v) {
        std::int32_t k = 0;
        // Any 32-bit value is accepted; a negative index is passed as it stands to
        // ImportXyzFrameAndHeader, which decides what it means.
        const Problem p = SetWhole(v, "--frame", {INT32_MIN, INT32_MAX}, k);
        if (!p) o.frame = k;
        return p;
      },
      "the frame of IN.xyz to draw, counted from 0 (default 0; -1 is the last)");
  line.option(
      "--angles", "T,P,F", [&o](const std::string& v) { return ParseAngles(v, o); },
      "turn the view by the angles Teta, Psi and Phi in radians, about x, y and z, as the window's classic "
      "picture does (default 0,0,0: x to the right, z downwards)");
  line.flag(
      "--numbers", [&o] { o.overlays.numbers = true; }, "the slot numbers beside the spheres");
  line.flag(
      "--axes", [&o] { o.overlays.axes = true; }, "the x, y and z axes from the origin, named X, Y and Z");
  line.flag(
      "--box", [&o] { o.overlays.box = true; }, "the box around the gravons");
  line.flag(
      "--taoscope", [&o] { o.mode = ColourMode::Taoscope; },
      "Taoscope colours (--gravoscope the others); without either the frame's mode=... is followed, else "
      "Gravoscope");
  line.flag(
      "--gravoscope", [&o] { o.mode = ColourMode::Gravoscope; }, "Gravoscope colours");
  line.flag(
      "--orthographic", [&o] { o.projection = Projection::Orthographic; }, "no perspective");
  line.option(
      "--background", "COLOR", [&o](const std::string& v) { return ParseBackground(v, o); },
      "the background's colour as #rrggbb or by name: " + ColourNamesText() +
          " (default black); far spheres fade towards it");
  line.flag(
      "--transparent", [&o] { o.picture.transparent = true; },
      "a transparent background in the PNG pictures (an alpha channel: the spheres opaque, their edges "
      "partly transparent)");
  line.real("--radius", "SCALE", RealRange::Positive, o.picture.radiusScale,
            "the spheres' radius times SCALE (default 1); the view frames them as they are then");
  line.option(
      "--scheme", "NAME", [&o](const std::string& v) { return ParseScheme(v, o); },
      "the colours: classic (default) or colour-blind (Taoscope's odd and even slots orange and sky blue "
      "instead of red and lime, apart for red-green colour blindness)");
  line.option(
      "--supersample", "S",
      [&o](const std::string& v) {
        // Writes straight into the picture settings; only 1 to MaxSupersample passes.
        return SetWhole(
            v, "--supersample",
            {1, MaxSupersample, "--supersample needs 1, 2, 3 or 4", "--supersample needs 1, 2, 3 or 4"},
            o.picture.supersample);
      },
      "draw at S times the size each way and average S x S pixels into one: smoother edges (1 to 4, "
      "default 1)");
  line.flag(
      "--frames", [&o] { o.frames = true; },
      "draw every frame of IN.xyz into the folder DIR (made when missing) as frame-000000.png, "
      "frame-000001.png, ..., named by frame index from 0 (at least six digits); pictures of those "
      "names are replaced");
  line.option(
      "--every", "K",
      [&o](const std::string& v) {
        o.everyGiven = true;
        return SetWhole(v, "--every", {1, INT32_MAX, "--every needs a number of frames of 1 or more"},
                        o.every);
      },
      "with --frames or --movie: every K-th frame only (frames 0, K, 2K, ..., each picture named by its "
      "index)");
  line.fileName("--movie", "OUT", "movie", o.movie,
                "draw the frames of IN.xyz (with --every: every K-th) as a movie instead, framed as --frames "
                "frames them; its kind by the name's ending: .mp4 (H.264), .webm (VP9) or .gif");
  line.option(
      "--fps", "N",
      [&o](const std::string& v) {
        o.framesPerSecondGiven = true;
        return SetWhole(
            v, "--fps",
            {1, 120, "--fps needs 1 to 120 frames a second", "--fps needs 1 to 120 frames a second"},
            o.framesPerSecond);
      },
      "with --movie: frames a second, 1 to 120 (default 10; a GIF plays the nearest of 1, 2, 4, 5, 10, 20, "
      "25 and 50)");
}

// Checks run in a fixed order. Under --movie the function returns early, so -o, --frames, --frame
// and --transparent are refused there, and the later checks never run.
Problem ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& o)
{
  CommandLine line;
  DeclareRenderOptions(line, o);
  if (const Problem p = line.parse(args)) return p;
  if (const Problem p = SetInputFile(line.operands(), o.input)) return p;
  // Whether the input is a trajectory is decided by its name alone, never by its content.
  const bool xyz = IsXyzName(o.input);
  if (!o.movie.empty()) {
    if (!xyz) return std::string("--movie needs an .xyz trajectory");
    if (o.frames) return std::string("--movie and --frames exclude each other");
    if (o.frame) return std::string("--movie and --frame exclude each other");
    if (!o.output.empty()) return std::string("--movie and -o exclude each other");
    if (o.picture.transparent) return std::string("--transparent needs PNG pictures, not a movie");
    // Checking the ending here lets MovieOutput::open dereference MovieFormatForName without a
    // test.
    if (!MovieFormatForName(o.movie)) return "--movie must end in .mp4, .webm or .gif, not '" + o.movie + "'";
    return DistinctFiles({{"the input", o.input}, {"the movie (--movie)", o.movie}});
  }
  if (o.framesPerSecondGiven) return std::string("--fps needs --movie");
  if (o.output.empty()) return std::string(o.frames ? "-o DIR is required" : "-o OUT.png is required");
  if (o.frames && !xyz) return std::string("--frames needs an .xyz trajectory");
  if (o.frames && o.frame) return std::string("--frame and --frames exclude each other");
  if (o.frame && !xyz) return std::string("--frame needs an .xyz trajectory");
  if (o.everyGiven && !o.frames) return std::string("--every needs --frames or --movie");
  // The picture names depend on how many frames the trajectory holds, so PictureFolder::check
  // compares them with the input only after it has been opened.
  if (o.frames) return std::nullopt;  // the pictures' names are checked once they are known
  return DistinctFiles({{"the input", o.input}, {"the output (-o)", o.output}});
}

// What the pictures are drawn with; the camera is framed by the caller.
struct Picture {
  // Options for building the scene from a state; the colour mode is set later by RenderOne or by
  // the load step of RenderFrames.
  SceneOptions scene;
  Camera camera;
  RenderStyle style;
  int supersample = 1;
  // Rgba only with --transparent; it selects the PNG encoding and is not used for a movie.
  PngChannels channels = PngChannels::Rgb;
};

// Applies the picture settings to default scene and style options, then sets the viewport size,
// turning angles and projection. The camera is left unframed: FitScene, or fit and setScale in
// RenderFrames, must follow before drawing.
Picture PictureFor(const RenderOptions& o)
{
  Picture p;
  p.scene = SceneOptionsWith(p.scene, o.picture);
  p.style = StyleWith(p.style, o.picture);
  p.supersample = o.picture.supersample;
  p.channels = o.picture.transparent ? PngChannels::Rgba : PngChannels::Rgb;
  p.camera.setViewport(o.width, o.height);
  p.camera.setAngles(o.angles[0], o.angles[1], o.angles[2]);
  p.camera.setProjection(o.projection);
  return p;
}

// Builds the scene from the state, projects it through the camera with the overlays, then draws it
// with the style at the chosen supersampling.
RgbaImage Render(const State& s, const Picture& p, const Overlays& overlays)
{
  return RenderPicture(ProjectViewerScene(BuildViewerScene(s, p.scene), p.camera, overlays), p.style,
                       p.supersample);
}

std::string RenderPng(const State& s, const Picture& p, const Overlays& overlays)
{
  const RgbaImage image = Render(s, p, overlays);
  return EncodePng(image.width, image.height, image.rgba, p.channels);
}

// A configuration as `import` makes it: 60 empty slots, then the frame.
State EmptyConfiguration()
{
  State s;
  // Every slot counts as used before a frame or configuration is read into the state.
  s.usedSlotCount = MaxSlots;
  return s;
}

// Draws one picture. The colour mode comes from --taoscope or --gravoscope when given, else from
// an .xyz frame header that names Taoscope, else Gravoscope; a configuration file always gets
// Gravoscope unless an option says otherwise.
int RenderOne(const RenderOptions& o)
{
  State s = EmptyConfiguration();
  ColourMode mode = o.mode.value_or(ColourMode::Gravoscope);
  if (IsXyzName(o.input)) {
    XyzFrameHeader header;
    try {
      ImportXyzFrameAndHeader(s, o.input, o.frame.value_or(0), header);
    } catch (const Error& e) {
      PrintError(FileErrorText(o.input, e.what()));
      return ExitError;
    }
    // A trajectory whose last frame is cut short still gives the requested whole frame, with a
    // warning only.
    if (header.cutShort) PrintWarning(o.input + ": " + header.cutShort->text());
    if (!o.mode && header.hasMode && header.taoscope) mode = ColourMode::Taoscope;
  } else if (!ReadConfiguration(o.input, s)) {
    return ExitError;
  }

  Picture p = PictureFor(o);
  // The mode is set before fitting so that the scene framed is built with the same options as the
  // scene drawn.
  p.scene.mode = mode;
  FitScene(p.camera, BuildViewerScene(s, p.scene));
  try {
    WriteFileAtomically(o.output, RenderPng(s, p, o.overlays));
  } catch (const InOutError& e) {
    PrintError(FileErrorText(o.output, e.what(), true));
    return ExitError;
  }
  return ExitOk;
}

// The folder of the pictures, made when it is not there. False after
// printing why it cannot be used.
bool PrepareFolder(const std::string& folder)
{
  // A path that already exists must be a folder. Otherwise a single mkdir is tried, so a missing
  // parent folder makes it fail, and its errno text is printed.
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    PrintError(folder + ": not a folder");
    return false;
  }
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  PrintError(folder + ": " + InOutError(IoCodeFromErrno(errno)).what());
  return false;
}

// Where the pictures of a trajectory's frames go: numbered PNG files in a
// folder (--frames) or a movie (--movie).
class FrameOutput {
 public:
  // RenderFrames calls check first, then open once framing is done, then add for each picture in
  // order, then finish, and reports kept(added, finished).
  virtual ~FrameOutput() = default;
  // Problems of usage with the outputs, once the frames drawn are known.
  virtual Problem check(const std::vector<int>& frames) = 0;
  // Once every frame is framed, before the first picture: makes the folder
  // or starts the movie. False after printing why; throws Error.
  virtual bool open() = 0;
  // The picture of the n-th frame drawn. Throws Error, naming the file.
  virtual void add(std::size_t n, const RgbaImage& picture) = 0;
  // After the last picture, unless stopped. Throws Error.
  virtual void finish() {}
  // How many of the `added` pictures are there to stay; `finished` when
  // finish() returned.
  virtual int kept(int added, bool finished) const = 0;
};

// check fills m_files with the input at index 0 and one numbered picture name per frame drawn, in
// order, so check must run before add.
class PictureFolder : public FrameOutput {
 public:
  PictureFolder(const RenderOptions& o, PngChannels channels) : m_o(o), m_channels(channels) {}

  Problem check(const std::vector<int>& frames) override
  {
    std::string stem = m_o.output;
    // "out" becomes "out/frame..." while "out/" is kept as it is; -o is never empty here because
    // ParseRenderArgs requires it.
    if (!stem.empty() && stem.back() != '/') stem += '/';
    m_files = {{"the input", m_o.input}};
    for (const std::string& name : NumberedPictureNames(stem + "frame", frames))
      m_files.push_back({"a picture (-o)", name});
    return DistinctFiles(m_files);
  }
  bool open() override { return PrepareFolder(m_o.output); }
  void add(std::size_t n, const RgbaImage& picture) override
  {
    // Index n + 1 skips the input entry at index 0 of m_files.
    const std::string& name = m_files[n + 1].path;
    InContext(name, [&] {
      WriteFileAtomically(name, EncodePng(picture.width, picture.height, picture.rgba, m_channels));
    });
  }
  // Each picture is written whole as it is drawn.
  int kept(int added, bool) const override { return added; }

 private:
  // Refers to the options owned by RunRender, which outlive every call RenderFrames makes.
  const RenderOptions& m_o;
  PngChannels m_channels;
  std::vector<NamedFile> m_files;
};

class MovieOutput : public FrameOutput {
 public:
  explicit MovieOutput(const RenderOptions& o) : m_o(o) {}

  // The one movie file was already compared with the input in ParseRenderArgs, so the frame list
  // adds no name to check.
  Problem check(const std::vector<int>&) override { return std::nullopt; }
  bool open() override
  {
    InContext(m_o.movie, [&] {
      // The writer is made with the option size, the same viewport that PictureFor gives the
      // camera, and the chosen frame rate.
      m_writer.emplace(m_o.movie, *MovieFormatForName(m_o.movie), m_o.width, m_o.height, m_o.framesPerSecond);
    });
    // Failures throw from inside InContext, named by the movie file, so this return is always
    // true.
    return true;
  }
  void add(std::size_t, const RgbaImage& picture) override
  {
    InContext(m_o.movie, [&] { m_writer->addFrame(picture.rgba); });
  }
  void finish() override
  {
    InContext(m_o.movie, [&] { m_writer->finish(); });
  }
  // Until it is finished the movie is not there, and a stopped or failed
  // one is never put in place: it holds its frames only once finished.
  int kept(int added, bool finished) const override { return finished ? added : 0; }

 private:
  const RenderOptions& m_o;
  // Empty until open, so no movie is started before every frame has been read for framing.
  std::optional<MovieWriter> m_writer;
};

// Draws the frames of IN.xyz (every K-th) into `output`, all with one
// camera, and prints how many pictures it holds in the end.
int RenderFrames(const RenderOptions& o, FrameOutput& output)
{
  // OpenTrajectory reports its own failure, so an empty result only needs the error exit.
  std::optional<XyzTrajectory> trajectory = OpenTrajectory(o.input);
  if (!trajectory) return ExitError;
  if (trajectory->frameCount() == 0) {
    PrintError(o.input + ": holds no whole frame, so there is no picture to draw");
    return ExitError;
  }
  std::vector<int> frames;
  for (int k = 0; k < trajectory->frameCount(); k += o.every) frames.push_back(k);
  // A clash of picture names with the input is a usage error, reported before any frame is read or
  // any folder made.
  if (const Problem p = output.check(frames)) return UsageError(RenderCommand, *p);

  InterruptGuard interruptible;
  Picture p = PictureFor(o);
  // Reads frame k into s; without a colour option the mode is decided again from each frame's
  // header, so p.scene.mode can change from one frame to the next.
  auto load = [&](int k, State& s) {
    XyzFrameHeader header;
    InContext(o.input, [&] { trajectory->readFrame(s, k, header); });
    if (!o.mode)
      p.scene.mode = header.hasMode && header.taoscope ? ColourMode::Taoscope : ColourMode::Gravoscope;
  };

  // One view for all pictures, so that the camera stands still: the spheres
  // keep the first picture's size and the view frames every sphere of every
  // frame drawn, as FitScene frames one scene: the box of all spheres first,
  // then the scale at which every one of them fits. Every frame is read for
  // that before the folder is made or the movie started, so that a bad frame
  // leaves nothing behind.
  int added = 0;
  bool finished = false;
  int interrupted = 0;
  try {
    if (!frames.empty()) {
      State first = EmptyConfiguration();
      load(frames.front(), first);
      // Fixing the radius from the first frame drawn keeps every sphere the same size across all
      // pictures.
      p.scene.sphereRadius = AutoSphereRadius(first);
    }
    FramingBox box(p.camera.rotation());
    // Starts at infinity so the first std::min takes the first sphere's fit scale; with no sphere
    // at all it stays infinite and setScale is skipped.
    double scale = std::numeric_limits<double>::infinity();
    // The first pass gathers the box of all spheres and fits the camera to it; the second then
    // finds, with that fitted camera, the smallest scale at which every sphere fits.
    for (const bool boxPass : {true, false}) {
      Progress progress(static_cast<std::int64_t>(frames.size()), "frames framed");
      for (std::size_t n = 0; n < frames.size() && !interrupted; ++n) {
        if ((interrupted = InterruptSignal())) break;
        State s = EmptyConfiguration();
        load(frames[n], s);
        for (const SceneSphere& sphere : BuildViewerScene(s, p.scene).spheres) {
          if (boxPass)
            box.add(sphere.centre, sphere.radius);
          else
            scale = std::min(scale, p.camera.fitScaleFor(sphere.centre, sphere.radius));
        }
        progress.update(static_cast<std::int64_t>(n) + 1);
      }
      // With no sphere in any frame there is nothing to fit, and the second pass is skipped.
      if (box.empty()) break;
      if (boxPass) p.camera.fit(box);
    }
    if (std::isfinite(scale)) p.camera.setScale(scale);
    // After a signal during framing, no folder is made and no movie is started.
    if (!interrupted && !output.open()) return ExitError;

    Progress progress(static_cast<std::int64_t>(frames.size()), "frames");
    // The next picture is drawn while this one is encoded and written: each
    // takes a core. Only the drawing thread reads frames and changes `p`.
    OneAhead<RgbaImage> pictures(interrupted ? 0 : frames.size(), [&](std::size_t n) {
      State s = EmptyConfiguration();
      load(frames[n], s);
      return Render(s, p, o.overlays);
    });
    for (std::size_t n = 0; n < frames.size() && !interrupted; ++n) {
      if ((interrupted = InterruptSignal())) break;
      // added counts only pictures handed over without throwing; it feeds the count printed at the
      // end.
      output.add(n, pictures.take());
      ++added;
      progress.update(added);
    }
    // A signal during the last picture still stops a movie before it is
    // put in place.
    if (!interrupted) interrupted = InterruptSignal();
    if (!interrupted) {
      output.finish();
      finished = true;
    }
  } catch (const Error& e) {
    // Named by the trajectory or the picture it concerns.
    std::cout << output.kept(added, false) << "\n";
    PrintError(e.what());
    return ExitError;
  }
  // Prints the count after a signal as well; a folder keeps the pictures written, while an
  // unfinished movie reports 0.
  std::cout << output.kept(added, finished) << "\n";
  if (interrupted) return ExitForSignal(interrupted);
  return ExitOk;
}

// Parses, checks that the output file or folder can be used, then chooses a movie, a folder of
// pictures or one picture. o lives until the chosen path returns, as the outputs' references need.
int RunRender(const std::vector<std::string>& args)
{
  RenderOptions o;
  if (const Problem problem = ParseRenderArgs(args, o)) return UsageError(RenderCommand, *problem);
  // The movie file, the pictures' folder or the single PNG, whichever this run writes.
  const Problem unusable = !o.movie.empty() ? UnusableOutputFile(o.movie)
                           : o.frames       ? UnusableOutputFolder(o.output)
                                            : UnusableOutputFile(o.output);
  if (unusable) {
    PrintError(*unusable);
    return ExitError;
  }
  if (!o.movie.empty()) {
    MovieOutput movie(o);
    return RenderFrames(o, movie);
  }
  if (o.frames) {
    PictureFolder folder(o, o.picture.transparent ? PngChannels::Rgba : PngChannels::Rgb);
    return RenderFrames(o, folder);
  }
  return RenderOne(o);
}

}  // namespace

// Registers the command: its name, usage line and help texts, the option list drawn from
// DeclareRenderOptions through DeclareForHelp, and RunRender to run it.
const CommandInfo RenderCommand = {
    "render",
    "IN.var|IN.xyz -o OUT.png [OPTIONS] | IN.xyz --frames -o DIR [--every K] | IN.xyz --movie "
    "OUT.mp4|OUT.webm|OUT.gif [--fps N] [--every K]",
    "draw a configuration or a trajectory's frames as PNG pictures or a movie",
    "Draws the gravons as the window's 3-D viewer shows them: shaded spheres on a\n"
    "black background, aqua under Gravoscope, red (odd slots) and lime (even\n"
    "slots) under Taoscope, slots 57 to 60 (which a pass leaves in place) ringed\n"
    "in yellow, farther spheres darker. The view frames every sphere.\n"
    "IN is read as extended XYZ when its name ends in .xyz (any case), else as a\n"
    "configuration file.\n\n",
    "Without --numbers, --axes and --box only the spheres are drawn. With --frames\n"
    "all pictures share one view that frames every sphere of every frame drawn, and\n"
    "the number of pictures written is printed; a run longer than a couple of\n"
    "seconds shows a progress bar on standard error when that is a terminal, and\n"
    "Ctrl-C (or SIGTERM) stops after the picture in progress, keeping the pictures\n"
    "written. Each picture is written whole or not at all. A trajectory whose last\n"
    "frame is cut short (a run killed while writing it) gives its whole frames,\n"
    "with a warning; one without a whole frame is an error.\n"
    "--movie draws the same pictures as --frames into one movie, encoded as they\n"
    "are drawn, and prints the number of frames it holds; the movie appears only\n"
    "once it is complete, so Ctrl-C or a failure leaves no file (and prints 0).\n"
    "--background, --transparent, --radius, --scheme and --supersample apply to\n"
    "every picture, the movie's frames included (a movie is never transparent).\n\n"
    "Exit status: 0 written, 1 wrong usage, 2 a file could not be read or written,\n"
    "130 stopped by Ctrl-C, 143 by SIGTERM.\n",
    DeclareForHelp<RenderOptions, DeclareRenderOptions>,
    RunRender,
};

}  // namespace korvaline::cli

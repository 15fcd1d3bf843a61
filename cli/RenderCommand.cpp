// korvaline-cli render: the 3-D viewer's picture of a configuration or of a
// trajectory's frames as PNG files, without a window.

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
#include "core/State.h"
#include "files/AtomicFile.h"
#include "files/ExtendedXyz.h"
#include "files/FileIo.h"
#include "files/PngFile.h"
#include "files/XyzTrajectory.h"
#include "session/TrajectoryPlayback.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::cli {
namespace {

using namespace korvaline::viewer;

constexpr int MaxPictureSide = 8192;

struct RenderOptions {
  std::string input;
  std::string output;
  int width = 640, height = 480;
  std::optional<std::int32_t> frame;
  std::array<Extended, 3> angles{};
  Overlays overlays{.numbers = false, .axes = false, .box = false, .trails = false};
  std::optional<ColourMode> mode;  // nothing: as the frame says, else Gravoscope
  Projection projection = Projection::Perspective;
  bool frames = false;
  std::int32_t every = 1;
  bool everyGiven = false;
};

bool IsXyzName(const std::string& name)
{
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".xyz";
}

Problem ParseSize(const std::string& value, RenderOptions& o)
{
  const std::string problem = "--size needs WIDTHxHEIGHT, each 1 to " + std::to_string(MaxPictureSide) +
                              " (e.g. 640x480), not '" + value + "'";
  const std::size_t x = value.find_first_of("xX");
  if (x == std::string::npos) return problem;
  std::int32_t w = 0, h = 0;
  const WholeBounds side{1, MaxPictureSide};
  if (SetWhole(value.substr(0, x), "--size", side, w) || SetWhole(value.substr(x + 1), "--size", side, h))
    return problem;
  o.width = w;
  o.height = h;
  return std::nullopt;
}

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
      o.angles[k] = ParseExtended(parts[k], '.');
    } catch (const ConvertError&) {
      return problem;
    }
    if (!std::isfinite(o.angles[k])) return problem;
  }
  return std::nullopt;
}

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
      "with --frames: every K-th frame only (frames 0, K, 2K, ..., each named by its index)");
}

Problem ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& o)
{
  CommandLine line;
  DeclareRenderOptions(line, o);
  if (const Problem p = line.parse(args)) return p;
  if (const Problem p = SetInputFile(line.operands(), o.input)) return p;
  if (o.output.empty()) return std::string(o.frames ? "-o DIR is required" : "-o OUT.png is required");
  const bool xyz = IsXyzName(o.input);
  if (o.frames && !xyz) return std::string("--frames needs an .xyz trajectory");
  if (o.frames && o.frame) return std::string("--frame and --frames exclude each other");
  if (o.frame && !xyz) return std::string("--frame needs an .xyz trajectory");
  if (o.everyGiven && !o.frames) return std::string("--every needs --frames");
  if (o.frames) return std::nullopt;  // the pictures' names are checked once they are known
  return DistinctFiles({{"the input", o.input}, {"the output (-o)", o.output}});
}

// What the pictures are drawn with; the camera is framed by the caller.
struct Picture {
  SceneOptions scene;
  Camera camera;
  RenderStyle style;
};

Picture PictureFor(const RenderOptions& o)
{
  Picture p;
  p.camera.setViewport(o.width, o.height);
  p.camera.setAngles(o.angles[0], o.angles[1], o.angles[2]);
  p.camera.setProjection(o.projection);
  return p;
}

std::string RenderPng(const State& s, const Picture& p, const Overlays& overlays)
{
  RgbaImage image;
  RenderProjectedScene(ProjectViewerScene(BuildViewerScene(s, p.scene), p.camera, overlays), p.style, image);
  return EncodePng(image.width, image.height, image.rgba, PngChannels::Rgb);
}

// A configuration as `import` makes it: 60 empty slots, then the frame.
State EmptyConfiguration()
{
  State s;
  s.usedSlotCount = MaxSlots;
  return s;
}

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
    if (header.cutShort) PrintWarning(o.input + ": " + header.cutShort->text());
    if (!o.mode && header.hasMode && header.taoscope) mode = ColourMode::Taoscope;
  } else if (!ReadConfiguration(o.input, s)) {
    return ExitError;
  }

  Picture p = PictureFor(o);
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

int RenderFrames(const RenderOptions& o)
{
  std::optional<XyzTrajectory> trajectory;
  try {
    trajectory.emplace(o.input);
  } catch (const Error& e) {
    PrintError(FileErrorText(o.input, e.what()));
    return ExitError;
  }
  if (trajectory->cutShort()) PrintWarning(o.input + ": " + trajectory->cutShort()->text());
  if (trajectory->frameCount() == 0) {
    PrintError(o.input + ": holds no whole frame, so there is no picture to draw");
    return ExitError;
  }
  std::vector<int> frames;
  for (int k = 0; k < trajectory->frameCount(); k += o.every) frames.push_back(k);
  std::string stem = o.output;
  if (!stem.empty() && stem.back() != '/') stem += '/';
  const std::vector<std::string> names = NumberedPictureNames(stem + "frame", frames);

  std::vector<NamedFile> files{{"the input", o.input}};
  for (const std::string& name : names) files.push_back({"a picture (-o)", name});
  if (const Problem p = DistinctFiles(files)) return UsageError(RenderCommand, *p);

  InterruptGuard interruptible;
  Picture p = PictureFor(o);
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
  // that before the folder is made, so that a bad frame leaves nothing
  // behind.
  int written = 0;
  int interrupted = 0;
  try {
    if (!frames.empty()) {
      State first = EmptyConfiguration();
      load(frames.front(), first);
      p.scene.sphereRadius = AutoSphereRadius(first);
    }
    FramingBox box(p.camera.rotation());
    double scale = std::numeric_limits<double>::infinity();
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
      if (box.empty()) break;
      if (boxPass) p.camera.fit(box);
    }
    if (std::isfinite(scale)) p.camera.setScale(scale);
    if (!interrupted && !PrepareFolder(o.output)) return ExitError;

    Progress progress(static_cast<std::int64_t>(frames.size()), "frames");
    for (std::size_t n = 0; n < frames.size() && !interrupted; ++n) {
      if ((interrupted = InterruptSignal())) break;
      State s = EmptyConfiguration();
      load(frames[n], s);
      const std::string name = files[n + 1].path;
      InContext(name, [&] { WriteFileAtomically(name, RenderPng(s, p, o.overlays)); });
      ++written;
      progress.update(written);
    }
  } catch (const Error& e) {
    // Named by the trajectory or the picture it concerns.
    std::cout << written << "\n";
    PrintError(e.what());
    return ExitError;
  }
  if (!interrupted) interrupted = InterruptSignal();
  std::cout << written << "\n";
  if (interrupted) return ExitForSignal(interrupted);
  return ExitOk;
}

int RunRender(const std::vector<std::string>& args)
{
  RenderOptions o;
  if (const Problem problem = ParseRenderArgs(args, o)) return UsageError(RenderCommand, *problem);
  if (const Problem problem = o.frames ? UnusableOutputFolder(o.output) : UnusableOutputFile(o.output)) {
    PrintError(*problem);
    return ExitError;
  }
  return o.frames ? RenderFrames(o) : RenderOne(o);
}

}  // namespace

const CommandInfo RenderCommand = {
    "render",
    "IN.var|IN.xyz -o OUT.png [OPTIONS] | IN.xyz --frames -o DIR [--every K]",
    "draw a configuration or a trajectory's frames as PNG pictures",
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
    "with a warning; one without a whole frame is an error.\n\n"
    "Exit status: 0 written, 1 wrong usage, 2 a file could not be read or written,\n"
    "130 stopped by Ctrl-C, 143 by SIGTERM.\n",
    DeclareForHelp<RenderOptions, DeclareRenderOptions>,
    RunRender,
};

}  // namespace korvaline::cli

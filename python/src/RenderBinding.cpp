// korvaline.render: the 3-D viewer's picture of a configuration as a PNG
// file, drawn as korvaline-cli render draws one.

#include <pybind11/stl.h>

#include <cmath>
#include <string>

#include "files/AtomicFile.h"
#include "files/PngFile.h"
#include "python/src/Bindings.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::python {
namespace {

using namespace korvaline::viewer;

// Upper limit on each picture side in pixels, checked before any drawing.
constexpr int MaxPictureSide = 8192;

void Render(const ConfigurationObject& c, py::handle pathObject, std::pair<int, int> size, py::tuple angles,
            bool numbers, bool axes, bool box, bool taoscope, bool orthographic)
{
  // os.fspath accepts a str or any os.PathLike object and raises TypeError for other types.
  const std::string path = py::str(py::module_::import("os").attr("fspath")(pathObject)).cast<std::string>();
  const auto [width, height] = size;
  // Both sides must lie in 1..8192 inclusive; a (0, 480) size is refused before any work.
  if (width < 1 || width > MaxPictureSide || height < 1 || height > MaxPictureSide)
    throw py::value_error("size must be (width, height), each 1 to " + std::to_string(MaxPictureSide));
  if (angles.size() != 3) throw py::value_error("angles must be three numbers (theta, psi, phi) in radians");
  Extended turn[3];
  for (std::size_t k = 0; k < 3; ++k) {
    // ToExtended already refuses nan, and the isfinite check adds infinities.
    turn[k] = ToExtended(angles[k], "an angle");
    if (!std::isfinite(turn[k])) throw py::value_error("angles must be finite");
  }

  // From here on the GIL is released, and no Python object is touched: the path, size and angles
  // are already plain C++ values.
  py::gil_scoped_release release;
  SceneOptions scene;
  scene.mode = taoscope ? ColourMode::Taoscope : ColourMode::Gravoscope;
  Camera camera;
  camera.setViewport(width, height);
  camera.setAngles(turn[0], turn[1], turn[2]);
  camera.setProjection(orthographic ? Projection::Orthographic : Projection::Perspective);
  // The scene is built once to fit the camera to it, then built again with the same inputs for
  // projection through the fitted camera.
  FitScene(camera, BuildViewerScene(c.state, scene));
  // Trails are always off here; only the three overlay flags come from the caller.
  const Overlays overlays{.numbers = numbers, .axes = axes, .box = box, .trails = false};
  RgbaImage image;
  RenderProjectedScene(ProjectViewerScene(BuildViewerScene(c.state, scene), camera, overlays), RenderStyle{},
                       image);
  // Encoded as RGB, so the image's alpha channel does not reach the file.
  const std::string png = EncodePng(image.width, image.height, image.rgba, PngChannels::Rgb);
  // The file is written only at the very end, so an error in the arguments, drawing or encoding
  // leaves no file behind.
  InContext(path, [&] { WriteFileAtomically(path, png); });
}

}  // namespace

void BindRender(py::module_& m)
{
  // Defaults: 640 × 480, angles (0, 0, 0), every overlay off, Gravoscope colours and perspective
  // projection.
  m.def("render", &Render, py::arg("configuration"), py::arg("path"),
        py::arg("size") = std::pair<int, int>(640, 480), py::arg("angles") = py::make_tuple(0, 0, 0),
        py::arg("numbers") = false, py::arg("axes") = false, py::arg("box") = false,
        py::arg("taoscope") = false, py::arg("orthographic") = false,
        "Draws the configuration into the PNG file `path` as korvaline-cli render does (same pixels): shaded "
        "spheres framed to fill the picture, turned by the angles (theta, psi, phi) in radians.");
}

}  // namespace korvaline::python

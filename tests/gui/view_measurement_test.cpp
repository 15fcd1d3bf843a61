// The measurement of the gravons picked in the 3-D View, in the window: four
// picks give the dihedral in the status line and in the picture; the label
// follows a trajectory's frames as the status line does; Show Measurements
// takes it out of the picture and is remembered; exported pictures and
// frames carry it.

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "ExtrasFixture.h"
#include "core/NumberText.h"
#include "files/ExtendedXyz.h"
#include "qt/shared/Settings.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"
#include "session/Measurement.h"
#include "support/PngDecoder.h"
#include "view/viewer/MeasurementOverlay.h"

namespace korvaline::test {
namespace {

using viewer::MeasurePlate;
using viewer::MeasureTextColour;
using viewer::PlateBox;

class ViewMeasurementTest : public ExtrasTest {
 protected:
  // The three gravons and a fourth in slot 7, out of their plane.
  static State Four()
  {
    State s = Triple();
    s.Present[7] = 1;
    s.X[7] = 0.35L;
    s.Y[7] = 0.1L;
    s.Z[7] = 0.3L;
    return s;
  }

  static Point3 At(const Configuration& c, int slot) { return {c.X[slot], c.Y[slot], c.Z[slot]}; }

  static void pick(ViewWindow& v, int slot)
  {
    for (const auto& s : v.projectedScene().spheres) {
      if (s.slot != slot) continue;
      const QPointF at(static_cast<int>(s.x), static_cast<int>(s.y));
      QMouseEvent press(QEvent::MouseButtonPress, at, v.canvas()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(v.canvas(), &press);
      QMouseEvent release(QEvent::MouseButtonRelease, at, v.canvas()->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(v.canvas(), &release);
      return;
    }
    throw std::logic_error("no sphere of slot " + std::to_string(slot));
  }

  // The pixels of the label's text within its plate, as offsets from the
  // plate's corner: what the label reads like, wherever it stands.
  static std::vector<std::pair<int, int>> LabelPixels(const viewer::ProjectedScene& scene, int width,
                                                      const std::vector<std::uint8_t>& rgba)
  {
    std::vector<std::pair<int, int>> pixels;
    if (!scene.measurement) return pixels;
    const PlateBox box = MeasurePlate(*scene.measurement, scene.width, scene.height, 1);
    for (int y = box.top; y < box.top + box.height; ++y)
      for (int x = box.left; x < box.left + box.width; ++x) {
        const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
        if (Rgb{rgba[o], rgba[o + 1], rgba[o + 2]} == MeasureTextColour)
          pixels.emplace_back(x - box.left, y - box.top);
      }
    return pixels;
  }
};

TEST_F(ViewMeasurementTest, FourPicksShowTheDihedralInTheStatusLineAndThePicture)
{
  const State s = Four();
  ViewWindow& v = openView(s);
  for (int slot : {5, 1, 2, 7}) pick(v, slot);
  ASSERT_EQ(v.selection().picked(), (std::vector<int>{5, 1, 2, 7}));

  const Extended dihedral = DihedralDegrees(At(s, 5), At(s, 1), At(s, 2), At(s, 7));
  ASSERT_TRUE(std::isfinite(dihedral));
  const std::string value = FormatGeneral(dihedral) + "\u00B0";
  EXPECT_EQ(v.statusText().toStdString(), "Dihedral 5 \u2013 1 \u2013 2 \u2013 7: " + value);
  ASSERT_TRUE(v.projectedScene().measurement);
  EXPECT_EQ(v.projectedScene().measurement->text, value);
  EXPECT_EQ(v.projectedScene().measurement->lines.size(), 3u);
  EXPECT_FALSE(LabelPixels(v.projectedScene(), v.picture().width, v.picture().rgba).empty())
      << "the label is in the picture";

  // The SVG export draws it too.
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("dihedral.svg"))};
  Control<QAction>(v, "ExportPicture")->trigger();
  EXPECT_NE(ReadText(temp.file("dihedral.svg")).find(">" + value + "</text>"), std::string::npos);

  // Off: the status line still measures, the picture does not; the next View
  // starts so.
  QAction* show = Control<QAction>(v, "ShowMeasurements");
  ASSERT_TRUE(show->isChecked()) << "on at first";
  show->trigger();
  EXPECT_FALSE(v.projectedScene().measurement);
  EXPECT_TRUE(v.statusText().startsWith("Dihedral")) << v.statusText().toStdString();
  EXPECT_FALSE(Settings().value(QStringLiteral("ViewWindow/ShowMeasurements"), true).toBool());
  show->trigger();
  EXPECT_TRUE(v.projectedScene().measurement);

  // A fifth click starts again: nothing measured, nothing drawn.
  pick(v, 1);
  EXPECT_EQ(v.selection().picked(), std::vector<int>{1});
  EXPECT_FALSE(v.projectedScene().measurement);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewMeasurementTest, TheMeasurementFollowsTheFramesOfATrajectory)
{
  // Slot 2 moves away from slot 1 from frame to frame.
  State moving = Four();
  startWith(moving);
  const std::string path = temp.file("apart.xyz");
  const Extended xs[3] = {0.3L, 0.5L, 0.8L};
  std::string text;
  for (int k = 0; k < 3; ++k) {
    moving.X[2] = xs[k];
    text += XyzFrame(moving, XyzFrameInfo{k, moving.dt, false});
  }
  WriteText(path, text);
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  ViewWindow& v = *form->viewWindow();
  ASSERT_EQ(v.playback().frameCount(), 3);
  pick(v, 1);
  pick(v, 2);
  ASSERT_EQ(v.selection().picked(), (std::vector<int>{1, 2}));

  std::vector<std::vector<std::pair<int, int>>> shown;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) Control<QToolButton>(v, "StepForward")->click();
    ASSERT_EQ(v.playback().frame(), k);
    const std::string distance = FormatGeneral(xs[k]);
    EXPECT_EQ(v.statusText().toStdString(), "Distance 1 \u2013 2: " + distance) << k;
    ASSERT_TRUE(v.projectedScene().measurement) << k;
    EXPECT_EQ(v.projectedScene().measurement->text, distance) << k;
    shown.push_back(LabelPixels(v.projectedScene(), v.picture().width, v.picture().rgba));
    EXPECT_FALSE(shown.back().empty()) << k;
  }
  EXPECT_NE(shown[0], shown[2]) << "the label is drawn anew";
  EXPECT_EQ(v.selection().picked(), (std::vector<int>{1, 2})) << "the picks stay on their slots";

  // Exported frames carry each frame's own label.
  std::filesystem::create_directory(temp.file("frames"));
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("frames/apart.png"))};
  Control<QAction>(v, "ExportFrames")->trigger();
  QElapsedTimer t;
  t.start();
  while (v.exporting() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(v.exporting());
  for (int k = 0; k < 3; ++k) {
    // The window shows frame k to compare with.
    Control<QSlider>(v, "FrameSlider")->setValue(k);
    ASSERT_EQ(v.playback().frame(), k);
    const DecodedPng png = DecodePng(ReadText(temp.file("frames/apart-00000" + std::to_string(k) + ".png")));
    ASSERT_EQ(png.width, v.picture().width);
    EXPECT_EQ(LabelPixels(v.projectedScene(), png.width, png.rgba), shown[k]) << k;
  }
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

}  // namespace
}  // namespace korvaline::test

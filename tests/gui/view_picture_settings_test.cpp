// The 3-D View's Picture Settings, worked by their controls: the background
// colour, the spheres' size and the colours change the View's picture at
// once and are there again in the next View; exports follow supersampling
// and a transparent background.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "ExtrasFixture.h"
#include "qt/view/ViewWindow.h"
#include "support/PngDecoder.h"

namespace korvaline::test {
namespace {

class ViewPictureSettingsTest : public ExtrasTest {
 protected:
  // Opens the panel from the View menu, as a user does.
  QWidget& openPanel(ViewWindow& v)
  {
    Control<QAction>(v, "PictureSettings")->trigger();
    QWidget* panel = v.findChild<QWidget*>("PictureSettingsPanel");
    if (!panel) throw std::logic_error("no Picture Settings panel");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    return *panel;
  }

  // Chooses `colour` in the background's colour dialog and accepts it.
  void chooseBackground(ViewWindow& v, QColor colour)
  {
    v.findChild<QColorDialog*>("PictureBackgroundDialog")->setCurrentColor(colour);
    dialogs->execResults = {QDialog::Accepted};
    Control<QPushButton>(v, "PictureBackground")->click();
  }

  static Rgb corner(const ViewWindow& v) { return v.picture().rgbAt(0, 0); }
};

TEST_F(ViewPictureSettingsTest, TheViewFollowsTheSettingsAndTheNextViewStartsWithThem)
{
  ViewWindow& v = openView();
  openPanel(v);
  EXPECT_EQ(corner(v), colors::Black);
  const double radius = v.projectedScene().spheres.at(0).radius;

  chooseBackground(v, QColor(250, 240, 200));
  EXPECT_EQ(corner(v), (Rgb{250, 240, 200})) << "drawn at once";
  EXPECT_EQ(Control<QPushButton>(v, "PictureBackground")->text(), "#faf0c8");
  // A colour tried and cancelled changes nothing.
  v.findChild<QColorDialog*>("PictureBackgroundDialog")->setCurrentColor(Qt::red);
  dialogs->execResults = {QDialog::Rejected};
  Control<QPushButton>(v, "PictureBackground")->click();
  EXPECT_EQ(corner(v), (Rgb{250, 240, 200}));

  Control<QDoubleSpinBox>(v, "PictureRadius")->setValue(2);
  EXPECT_NEAR(v.projectedScene().spheres.at(0).radius, 2 * radius, 1e-9 * radius);
  Control<QComboBox>(v, "PictureScheme")->setCurrentIndex(1);
  Control<QCheckBox>(v, "PictureTransparent")->setChecked(true);
  Control<QSpinBox>(v, "PictureSupersample")->setValue(3);
  EXPECT_EQ(v.picture().alphaAt(0, 0), 255) << "the window's own picture is never transparent";

  // Another View, as after closing this one, starts with all of them.
  ViewWindow next(state, {});
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  QApplication::processEvents();
  EXPECT_EQ(corner(next), (Rgb{250, 240, 200}));
  const viewer::PictureSettings& remembered = next.pictureSettings();
  EXPECT_EQ(remembered.radiusScale, 2);
  EXPECT_EQ(remembered.scheme, viewer::ColourScheme::ColourBlind);
  EXPECT_TRUE(remembered.transparent);
  EXPECT_EQ(remembered.supersample, 3);
  EXPECT_EQ(Control<QComboBox>(next, "PictureScheme")->currentIndex(), 1);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewPictureSettingsTest, ExportsAreSupersampledOnATransparentGround)
{
  ViewWindow& v = openView();
  openPanel(v);
  Control<QSpinBox>(v, "PictureSupersample")->setValue(2);
  Control<QCheckBox>(v, "PictureTransparent")->setChecked(true);
  v.findChild<QSpinBox*>("PictureWidth")->setValue(0);
  v.findChild<QSpinBox*>("PictureHeight")->setValue(0);
  const std::string path = temp.file("view.png");
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(path)};
  Control<QAction>(v, "ExportPicture")->trigger();

  const DecodedPng png = DecodePng(ReadText(path));
  EXPECT_EQ(png.width, v.camera().width());
  EXPECT_EQ(png.height, v.camera().height());
  EXPECT_EQ(png.colourType, 6) << "RGB with an alpha channel";
  EXPECT_EQ(png.pixel(0, 0) & 0xff, 0u) << "a transparent corner";
  int partial = 0;
  for (const auto& s : v.projectedScene().spheres) {
    EXPECT_EQ(png.pixel(static_cast<int>(s.x), static_cast<int>(s.y)) & 0xff, 255u) << "opaque spheres";
    // Around the disc's rim, partly covered pixels fade out in alpha.
    for (int k = 0; k < 64; ++k) {
      const double angle = k * 2 * M_PI / 64;
      const int x = static_cast<int>(s.x + s.radius * std::cos(angle));
      const int y = static_cast<int>(s.y + s.radius * std::sin(angle));
      if (x < 0 || y < 0 || x >= png.width || y >= png.height) continue;
      const std::uint32_t alpha = png.pixel(x, y) & 0xff;
      partial += alpha > 0 && alpha < 255;
    }
  }
  EXPECT_GT(partial, 10);

  // An SVG keeps no background of its own.
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("view.svg"))};
  Control<QAction>(v, "ExportPicture")->trigger();
  const std::string svg = ReadText(temp.file("view.svg"));
  EXPECT_NE(svg.find("<circle"), std::string::npos);
  EXPECT_EQ(svg.find("<rect"), std::string::npos);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

}  // namespace
}  // namespace korvaline::test

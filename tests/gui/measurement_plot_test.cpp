// The 3-D View's plot over time, worked as a user works it: gravons picked
// by clicks in a trajectory's frame, "Keep Measurement", "Plot Over Time…";
// the plot's values must be the status line's in every frame, and its CSV
// the table of `korvaline-cli measure`.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>

#include "MainFormFixture.h"
#include "files/ExtendedXyz.h"
#include "files/XyzTrajectory.h"
#include "qt/measure/MeasurementPlotWindow.h"
#include "qt/shared/FileNames.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"
#include "session/MeasurementSeries.h"
#include "session/StartUp.h"

namespace korvaline::test {
namespace {

class MeasurementPlotTest : public MainFormTest {
 protected:
  // A trajectory of `frames` frames: gravon 2 drifts away from gravon 1,
  // gravon 4 stays beside them.
  std::string writeTrajectory(const std::string& name, int frames)
  {
    std::string text;
    State s;
    s.usedSlotCount = MaxSlots;
    s.dt = 0.001L;
    SetStartUpLaw(s);
    s.Present[1] = s.Present[2] = s.Present[4] = 1;
    s.Y[4] = 0.1L;
    s.Z[4] = 0.6L;
    for (int k = 0; k < frames; ++k) {
      s.X[2] = 0.5L + k / 10.0L;
      s.UX[2] = 0.1L;
      text += XyzFrame(s, XyzFrameInfo{k, s.dt, false});
    }
    const std::string path = temp.file(name);
    WriteText(path, text);
    return path;
  }

  // The View with `path` open, shown.
  ViewWindow& openInView(const std::string& path)
  {
    start();
    EXPECT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
    ViewWindow& v = *form->viewWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
    QApplication::processEvents();
    return v;
  }

  // A click on the sphere of `slot`, as the mouse gives it.
  static void clickOn(ViewWindow& v, int slot)
  {
    for (const auto& s : v.projectedScene().spheres) {
      if (s.slot != slot) continue;
      const QPointF at(static_cast<int>(s.x), static_cast<int>(s.y));
      for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, v.canvas()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v.canvas(), &e);
      }
      return;
    }
    ADD_FAILURE() << "no sphere of slot " << slot;
  }

  static void waitForMeasuring(const MeasurementPlotWindow& plot)
  {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !plot.measuring(); }, 20000));
  }

  template <class T>
  static T* plotControl(MeasurementPlotWindow& plot, const char* name)
  {
    return Control<T>(plot, name);
  }
};

TEST_F(MeasurementPlotTest, AKeptDistanceIsPlottedAsTheStatusLineShowsItInEveryFrame)
{
  const std::string path = writeTrajectory("t.xyz", 5);
  ViewWindow& v = openInView(path);
  QAction* keep = Control<QAction>(v, "KeepMeasurement");
  EXPECT_FALSE(keep->isEnabled()) << "nothing picked";
  clickOn(v, 1);
  EXPECT_FALSE(keep->isEnabled()) << "one gravon has no distance";
  clickOn(v, 2);
  ASSERT_TRUE(keep->isEnabled());
  keep->trigger();
  keep->trigger();  // kept once
  Control<QAction>(v, "PlotOverTime")->trigger();
  MeasurementPlotWindow& plot = *v.measurementPlot();
  EXPECT_TRUE(plot.isVisible());
  EXPECT_EQ(plot.objectName(), "MeasurementPlot");
  waitForMeasuring(plot);

  const MeasurementSeries& series = plot.series();
  ASSERT_EQ(series.measures().size(), 1u);
  ASSERT_EQ(series.rows(), 5u);
  EXPECT_EQ(plotControl<QLabel>(plot, "MeasurementStatus")->text(), "5 frames of " + ShownFileName(path));
  auto* slider = Control<QSlider>(v, "FrameSlider");
  for (int k = 0; k < 5; ++k) {
    slider->setValue(k);
    EXPECT_EQ(series.frame(k), k);
    EXPECT_EQ(v.statusText(),
              QString::fromUtf8("Distance 1 \u2013 2: ") + QString::fromStdString(series.text(k, 0)))
        << "frame " << k;
    ASSERT_TRUE(series.plotted(k, 0));
    EXPECT_NEAR(*series.plotted(k, 0), 0.5 + k / 10.0, 1e-12);
  }

  // The CSV is `measure`'s table, with the energies when they are ticked.
  const XyzTrajectory trajectory(path);
  const std::vector<Measure> kept{{MeasureKind::Distance, {1, 2}}};
  for (const bool energies : {false, true}) {
    plotControl<QCheckBox>(plot, "MeasurementEnergies")->setChecked(energies);
    waitForMeasuring(plot);
    const std::string csv = temp.file(energies ? "with.csv" : "without.csv");
    dialogs->fileAnswers = {QString::fromStdString(csv)};
    plotControl<QPushButton>(plot, "MeasurementCsv")->click();
    EXPECT_EQ(dialogs->fileDialogs.back(), "save CSV files (*.csv) csv");
    EXPECT_EQ(ReadText(csv), MeasureTrajectory(trajectory, kept, energies)->csv());
  }
  EXPECT_NE(ReadText(temp.file("with.csv")).find(",kinetic,potential,total\n"), std::string::npos);

  // A cancelled dialog writes nothing; a place that cannot be written is
  // reported and left as it was.
  dialogs->fileAnswers = {QString()};
  plotControl<QPushButton>(plot, "MeasurementCsv")->click();
  std::filesystem::create_directory(temp.file("folder.csv"));
  dialogs->fileAnswers = {QString::fromStdString(temp.file("folder.csv"))};
  plotControl<QPushButton>(plot, "MeasurementCsv")->click();
  EXPECT_EQ(dialogs->errors, QStringList{"File access denied."});
  EXPECT_TRUE(std::filesystem::is_directory(temp.file("folder.csv")));

  plotControl<QPushButton>(plot, "ForgetMeasurements")->click();
  EXPECT_TRUE(plot.kept().empty());
}

TEST_F(MeasurementPlotTest, ATrajectoryClosedOrReplacedWhileMeasuredIsNeverReadAgain)
{
  const std::string first = writeTrajectory("first.xyz", 400);
  const std::string second = writeTrajectory("second.xyz", 7);
  ViewWindow& v = openInView(first);
  clickOn(v, 4);
  clickOn(v, 1);
  clickOn(v, 2);
  Control<QAction>(v, "KeepMeasurement")->trigger();
  MeasurementPlotWindow& plot = *v.measurementPlot();
  ASSERT_EQ(plot.kept().size(), 1u);
  EXPECT_EQ(plot.kept()[0].kind, MeasureKind::Angle);

  // Closed before the first frame is measured: the measuring stops and
  // nothing can be exported.
  Control<QAction>(v, "PlotOverTime")->trigger();
  ASSERT_TRUE(plot.measuring());
  Control<QAction>(v, "CloseTrajectory")->trigger();
  waitForMeasuring(plot);
  EXPECT_EQ(plot.series().rows(), 0u);
  EXPECT_EQ(plotControl<QLabel>(plot, "MeasurementStatus")->text(),
            "The trajectory was closed after 0 of its 400 frames were measured.");
  EXPECT_FALSE(plotControl<QPushButton>(plot, "MeasurementCsv")->isEnabled());
  EXPECT_FALSE(Control<QAction>(v, "KeepMeasurement")->isEnabled());

  // Another trajectory in its place: measured from its first frame.
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(first)));
  Control<QAction>(v, "PlotOverTime")->trigger();
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(second)));
  waitForMeasuring(plot);
  EXPECT_EQ(plot.series().rows(), 7u);
  EXPECT_TRUE(plotControl<QPushButton>(plot, "MeasurementCsv")->isEnabled());
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(MeasurementPlotTest, ThePlotFollowsADarkDesktopAndStaysReadable)
{
  // The desktop's palette for this test only, as a dark theme sets it.
  struct DarkDesktop {
    QPalette before = QApplication::palette();
    DarkDesktop()
    {
      QPalette dark = before;
      dark.setColor(QPalette::Base, QColor(35, 35, 35));
      dark.setColor(QPalette::Text, QColor(230, 230, 230));
      dark.setColor(QPalette::Window, QColor(53, 53, 53));
      dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
      QApplication::setPalette(dark);
    }
    ~DarkDesktop() { QApplication::setPalette(before); }
  } desktop;

  ViewWindow& v = openInView(writeTrajectory("t.xyz", 30));
  clickOn(v, 1);
  clickOn(v, 2);
  Control<QAction>(v, "KeepMeasurement")->trigger();
  Control<QAction>(v, "PlotOverTime")->trigger();
  MeasurementPlotWindow& plot = *v.measurementPlot();
  waitForMeasuring(plot);
  QApplication::processEvents();
  const QImage image = plot.canvas()->grab().toImage();

  EXPECT_EQ(image.pixelColor(2, 2), QColor(35, 35, 35)) << "the ground is the desktop's";
  // The curve and the labels stand out from the dark ground.
  int light = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) light += image.pixelColor(x, y).lightness() > 140;
  EXPECT_GT(light, 200);
}

}  // namespace
}  // namespace korvaline::test

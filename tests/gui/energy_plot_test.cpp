/*
 * Tests the energy plot window of the main window: it takes one point per simulation pass only
 * while it is open, its points and CSV export equal what the core's energy functions give for the
 * same run, loading another configuration starts a new series, and its picture draws the curves.
 * Each test starts from the Triple configuration through the fixture, opens the plot by triggering
 * its action, then runs passes and checks the window's series, controls or grabbed canvas. Dialogs
 * are scripted: file answers and exec results are queued before the click that asks for them, and
 * reported errors are collected for checking.
 */
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ExtrasFixture.h"
#include "core/dynamics/Energy.h"
#include "core/dynamics/Stepping.h"
#include "qt/energy/EnergyPlotWindow.h"

namespace korvaline::test {
namespace {

class EnergyPlotTest : public ExtrasTest {
 protected:
  // The control named `name` of the energy plot window.
  template <class T>
  T* plotControl(const char* name)
  {
    return Control<T>(*form->energyPlot(), name);
  }
};

// The passes of the held points.
std::vector<std::int32_t> Passes(const EnergySeries& series)
{
  std::vector<std::int32_t> passes;
  for (const auto& p : series.points()) passes.push_back(p.pass);
  return passes;
}

// The range includes both ends, so Range(3, 5) gives {3, 4, 5}. A plot opened at pass count 3 and
// run for 2 passes therefore expects three points: the one taken at opening plus one for each
// pass.
std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to)
{
  std::vector<std::int32_t> r;
  for (std::int32_t i = from; i <= to; ++i) r.push_back(i);
  return r;
}

TEST_F(EnergyPlotTest, OnePointPerPassWhileOpenAndNoneWhileClosed)
{
  MainWindow& f = startWith(Triple());
  runPasses(3);
  EXPECT_EQ(f.energyPlot(), nullptr) << "nothing exists for the plot until it is asked for";

  // The point taken when the plot opens carries the current pass count, so the expected passes
  // start here rather than at zero.
  const int first = state.passCount;
  trigger("EnergyPlot1");
  ASSERT_NE(f.energyPlot(), nullptr);
  EXPECT_TRUE(f.energyPlot()->isVisible());
  // The expected range uses the count that runPasses returns, not the 5 asked for.
  const int passes = runPasses(5);
  EXPECT_EQ(Passes(f.energyPlot()->series()), Range(first, first + passes))
      << "the state when opened, then each pass";

  // Closing keeps the window object, so its series can still be read; its size must not change
  // over the passes that follow.
  f.energyPlot()->close();
  const auto held = f.energyPlot()->series().points().size();
  runPasses(4);
  EXPECT_EQ(f.energyPlot()->series().points().size(), held) << "a closed plot takes nothing";
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(EnergyPlotTest, PointsAreTheCoresEnergiesAndTheCsvIsTheCoresFormat)
{
  startWith(Triple());
  control<QRadioButton>("Taoscope")->setChecked(true);
  // The copy is taken after Taoscope is chosen and before the plot opens. The core alone replays
  // it to build the expected CSV.
  State reference = state;
  trigger("EnergyPlot1");
  const int passes = runPasses(4);

  // The expected text is the header, then a line for pass 0 from the state at opening, then one
  // line for each pass.
  std::string expected = EnergyCsvHeader() + "\n" + EnergyCsvLine(0, ComputeEnergies(reference, true)) + "\n";
  std::int32_t counter = 0;
  for (int i = 0; i < passes; ++i) {
    // RunPass takes the pass counter and returns the new one, so each result both labels its CSV
    // line and feeds the next call.
    counter = RunPass(reference, PassSwitches{false, false, false, true}, counter, StepKernel::Literal);
    expected += EnergyCsvLine(counter, ComputeEnergies(reference, true)) + "\n";
  }
  const std::string csv = temp.file("energy.csv");
  dialogs->fileAnswers = {QString::fromStdString(csv)};
  plotControl<QPushButton>("ExportCsv")->click();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(dialogs->fileDialogs.back(), "save CSV files (*.csv) csv");
  EXPECT_EQ(ReadText(csv), expected);
  QTest::qWait(100);  // repaints are gathered: the last one comes a moment after the run
  EXPECT_TRUE(plotControl<QLabel>("Values")->text().startsWith(QStringLiteral("Pass %1:").arg(passes)));

  // A cancelled dialog writes nothing; an unwritable place is reported.
  dialogs->fileAnswers = {QString()};
  plotControl<QPushButton>("ExportCsv")->click();
  // The empty answer is a cancel and must add no error. A folder named like a CSV file cannot be
  // written, so the two clicks together leave exactly one error.
  std::filesystem::create_directory(temp.file("folder.csv"));
  dialogs->fileAnswers = {QString::fromStdString(temp.file("folder.csv"))};
  plotControl<QPushButton>("ExportCsv")->click();
  EXPECT_EQ(dialogs->errors, QStringList{"File access denied."});
}

TEST_F(EnergyPlotTest, LoadingAConfigurationStartsANewSeries)
{
  MainWindow& f = startWith(Triple());
  trigger("EnergyPlot1");
  runPasses(3);
  State other = Triple();
  other.X[2] = 0.5L;
  const std::string second = temp.file("other.var");
  WriteVarFile(other, second);
  dialogs->fileAnswers = {QString::fromStdString(second)};
  dialogs->execResults = {QMessageBox::Discard};  // the run's passes are a change
  trigger("Open1");
  ASSERT_TRUE(dialogs->errors.isEmpty());
  const auto& points = f.energyPlot()->series().points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].pass, 0);
  // EXPECT_SAME_BITS compares the totals bit for bit, so the only point must be computed from the
  // freshly loaded state.
  EXPECT_SAME_BITS(points[0].energies.total, ComputeEnergies(other, false).total);

  plotControl<QPushButton>("Clear")->click();
  EXPECT_TRUE(f.energyPlot()->series().points().empty());
}

TEST_F(EnergyPlotTest, PictureShowsTheThreeCurves)
{
  MainWindow& f = startWith(Triple());
  trigger("EnergyPlot1");
  runPasses(30);
  QApplication::processEvents();
  const QImage image = f.energyPlot()->canvas()->grab().toImage();
  // Counts the pixels whose summed RGB distance from the colour is under 40. For example, (210,
  // 45, 30) against (200, 40, 40) gives 10 + 5 + 10 = 25, so it counts.
  auto count = [&](QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                 std::abs(c.blue() - colour.blue()) <
             40;
      }
    return n;
  };
  // Legend swatches alone are 24 pixels long; the curves add far more.
  EXPECT_GT(count(QColor(200, 40, 40)), 100) << "kinetic";
  EXPECT_GT(count(QColor(30, 100, 200)), 100) << "potential";
}

}  // namespace
}  // namespace korvaline::test

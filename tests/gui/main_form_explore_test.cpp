// View > "Relax" and File > "Open Minima…" worked through the window: the
// relaxation against the core's (which korvaline-cli relax runs), its look
// while it runs, how it ends, and a search folder's minima opened as Open
// opens a file.

#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <optional>

#include "ExtrasFixture.h"
#include "core/dynamics/Energy.h"
#include "core/explore/Relax.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/main/RecentFiles.h"
#include "qt/shared/Widgets.h"

namespace korvaline::test {
namespace {

class ExploreTest : public ExtrasTest {
 protected:
  // Five gravons well off their nearest minimum; in "Taoscope" the
  // relaxation goes on for many event-loop turns.
  static State Five()
  {
    State s = Triple();
    const Extended at[5][3] = {{-0.187168L, -0.347894L, 0.612793L},
                               {0.311508L, 0.292588L, -1.04249L},
                               {0.27288L, 0.566266L, 0.134058L},
                               {0.842738L, 0.16122L, 0.0949534L},
                               {-0.423881L, 0.49516L, -0.0225084L}};
    for (int i = 1; i <= 5; ++i) {
      s.Present[i] = 1;
      s.X[i] = at[i - 1][0];
      s.Y[i] = at[i - 1][1];
      s.Z[i] = at[i - 1][2];
    }
    return s;
  }

  // Lets the event loop run until `done` holds (or a generous limit).
  template <class Pred>
  void runUntil(Pred done)
  {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // The look of the window while something runs (true) or while idle.
  void expectRunningLook(bool running)
  {
    EXPECT_EQ(state.running, running);
    EXPECT_EQ(control<QPushButton>("Go")->text(), running ? "Stop" : "Go");
    EXPECT_EQ(action("Relax1")->isEnabled(), !running);
    EXPECT_EQ(control<QMenu>("Images")->isEnabled(), !running);
    EXPECT_EQ(control<QToolButton>("Null00")->isEnabled(), !running);
    EXPECT_EQ(control<CircleShape>("ShapeRed")->brushColor(),
              running ? QColor(255, 0, 0) : QColor(128, 0, 0));
  }

  // The steps of a relaxation as the pass count label shows them ("12", or
  // "done 12" once it ended).
  std::int64_t labelSteps() { return control<QLabel>("LTime")->text().section(' ', -1).toLongLong(); }

  // Opens `s` as File > Open would, from a file of its own.
  void open(State s, const std::string& name)
  {
    const std::string file = temp.file(name);
    WriteVarFile(s, file);
    dialogs->fileAnswers = {QString::fromStdString(file)};
    trigger("Open1");
  }

  static void expectSamePositions(const State& a, const State& b)
  {
    for (int i = 1; i <= MaxSlots; ++i) {
      EXPECT_SAME_BITS(a.X[i], b.X[i]) << "slot " << i;
      EXPECT_SAME_BITS(a.Y[i], b.Y[i]) << "slot " << i;
      EXPECT_SAME_BITS(a.Z[i], b.Z[i]) << "slot " << i;
    }
  }
};

TEST_F(ExploreTest, RelaxIsTheCommandLinesRelaxationAndSaveWritesIt)
{
  dialogs->reportsAreFailures = true;
  MainWindow& f = startWith(Triple());
  trigger("EnergyPlot1");
  // Three gravons at the corners of a square: the pair of slots 1 and 3 has
  // another factor in each mode, and the two modes relax them apart.
  State corner = Triple();
  corner.Present[5] = 0;
  corner.Present[3] = 1;
  corner.X[3] = corner.Y[3] = 0.3L;
  corner.UX[2] = 0.5L;  // the result has no velocities
  std::optional<State> gravoscopeResult;
  for (const bool taoscope : {false, true}) {
    SCOPED_TRACE(taoscope ? "Taoscope" : "Gravoscope");
    State file = corner;
    const std::string name = taoscope ? "taoscope.var" : "gravoscope.var";
    open(file, name);
    control<QRadioButton>(taoscope ? "Taoscope" : "Gravoscope")->setChecked(true);
    State reference = state;

    trigger("Relax1");
    expectRunningLook(true);
    runUntil([&] { return !state.running; });
    expectRunningLook(false);

    RelaxSettings cli;  // korvaline-cli relax IN.var -o OUT.var [--taoscope]
    cli.taoscope = taoscope;
    const RelaxResult expected = Relax(reference, cli);
    ASSERT_EQ(expected.stop, RelaxStop::Converged);
    expectSamePositions(state, reference);
    EXPECT_EQ(state.passCount, 0) << "a relaxation makes no pass";
    EXPECT_EQ(control<QLabel>("LTime")->text(), "done " + QString::number(expected.steps));
    EXPECT_TRUE(control<QLabel>("LTime")->toolTip().startsWith("The relaxation converged after"));

    // The energy plot followed it step by step, from the state it began with.
    const auto& points = f.energyPlot()->series().points();
    ASSERT_EQ(points.size(), static_cast<std::size_t>(expected.steps) + 1);
    EXPECT_EQ(points.front().pass, 0);
    EXPECT_EQ(points.back().pass, expected.steps);
    EXPECT_SAME_BITS(points.back().energies.potential, ComputeEnergies(reference, taoscope).potential);
    EXPECT_EQ(points.back().energies.kinetic, 0);

    // Save writes the relaxed configuration, byte for byte what the command
    // line writes.
    trigger("Save1");
    const std::string commandLine = temp.file("cli.var");
    WriteVarFile(reference, commandLine);
    EXPECT_EQ(ReadAll(temp.file(name)), ReadAll(commandLine));
    if (!taoscope) gravoscopeResult = reference;
  }
  EXPECT_FALSE(SameBits(gravoscopeResult->X[3], state.X[3])) << "the modes give different minima";
}

TEST_F(ExploreTest, StopAndEscKeepTheLastCompletedStep)
{
  startWith(Triple());
  control<QRadioButton>("Taoscope")->setChecked(true);
  for (const bool byEsc : {false, true}) {
    SCOPED_TRACE(byEsc ? "Esc" : "Go");
    // The first relaxation changed the configuration: opening the next file
    // asks first, and the change is discarded.
    if (byEsc) dialogs->execResults = {QMessageBox::Discard};
    open(Five(), byEsc ? "esc.var" : "go.var");
    State reference = state;
    trigger("Relax1");
    runUntil([&] { return labelSteps() >= 3; });
    ASSERT_TRUE(state.running);
    if (byEsc)
      trigger("GoCancel");
    else
      control<QPushButton>("Go")->click();
    expectRunningLook(false);
    const std::int64_t steps = labelSteps();
    EXPECT_EQ(control<QLabel>("LTime")->text(), "stopped " + QString::number(steps));
    QApplication::processEvents();
    EXPECT_EQ(labelSteps(), steps) << "no step after Stop";

    RelaxSettings cli;
    cli.taoscope = true;
    cli.maxSteps = steps;
    Relax(reference, cli);
    expectSamePositions(state, reference);
    EXPECT_TRUE(dialogs->errors.isEmpty());
  }
}

TEST_F(ExploreTest, AFloatingPointErrorIsReportedAsARunReportsIt)
{
  State file = Triple();
  file.C3 = 0;  // a range of 0: the law divides by zero (gravons on one spot no longer do, in a relaxation)
  startWith(file);
  const State before = state;
  trigger("Relax1");
  runUntil([&] { return !dialogs->errors.isEmpty(); });
  EXPECT_EQ(dialogs->errors, QStringList{"Floating point division by zero."});
  expectRunningLook(false);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "failed 0");
  expectSamePositions(state, before);
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors.size(), 1) << "it ended: no second box";
}

TEST_F(ExploreTest, OpeningAnotherFileEndsTheRelaxationAndAGoRunsAsBefore)
{
  startWith(Five());
  control<QRadioButton>("Taoscope")->setChecked(true);
  trigger("Relax1");
  runUntil([&] { return labelSteps() >= 1; });
  dialogs->execResults = {QMessageBox::Discard};  // the steps made so far are a change
  open(Triple(), "other.var");
  expectRunningLook(false);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0");
  EXPECT_SAME_BITS(state.X[2], 0.3L) << "the file opened is not relaxed";
  QApplication::processEvents();
  EXPECT_SAME_BITS(state.X[2], 0.3L);

  // The label counts passes only when asked: after a relaxation's outcome a
  // run shows the label as it was before.
  control<QRadioButton>("Gravoscope")->setChecked(true);
  trigger("Relax1");
  runUntil([&] { return !state.running; });
  EXPECT_TRUE(control<QLabel>("LTime")->text().startsWith("done "));
  runPasses(2);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0");
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

class OpenMinimaTest : public ExploreTest {
 protected:
  // A search folder of two minima, listed in minima.csv out of energy order.
  std::string searchFolder()
  {
    const std::string folder = temp.file("search");
    std::filesystem::create_directory(folder);
    State low = Triple(), high = Triple();
    low.X[2] = 0.6686L;
    high.X[2] = 1.1958L;
    WriteVarFile(low, folder + "/minimum-001.var");
    WriteVarFile(high, folder + "/minimum-002.var");
    WriteText(folder + "/minima.csv",
              "rank,energy,largest_force,walker,hop,file\n"
              "2,-1.2009,3e-11,1,5,minimum-002.var\n"
              "1,-1.2306801979,2e-11,0,3,minimum-001.var\n");
    return folder;
  }
  QTableWidget* table() { return Control<QTableWidget>(*form, "MinimaTable"); }
  // A double click with the left button at `at`, as the mouse gives it: press,
  // release, then the second press as a double click, release.
  static void doubleClick(QWidget* w, QPoint at)
  {
    const QPointF p(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, p, w->mapToGlobal(p), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(w, &event);
    }
  }
};

TEST_F(OpenMinimaTest, ARowOpensItsMinimumAsOpenWould)
{
  dialogs->reportsAreFailures = true;
  startWith(Triple());
  const std::string folder = searchFolder();
  dialogs->fileAnswers = {QString::fromStdString(folder)};
  trigger("OpenMinima1");
  EXPECT_EQ(dialogs->fileDialogTitles.back(), "Open Minima");
  QTableWidget* t = table();
  ASSERT_TRUE(t->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowExposed(t->window()));
  ASSERT_EQ(t->rowCount(), 2);
  const QStringList firstRow = {t->item(0, 0)->text(), t->item(0, 1)->text(), t->item(0, 2)->text(),
                                t->item(0, 3)->text(), t->item(0, 4)->text(), t->item(0, 5)->text()};
  EXPECT_EQ(firstRow, (QStringList{"1", "-1.2306801979", "2E-11", "0", "3", "minimum-001.var"}));
  EXPECT_EQ(t->item(1, 5)->text(), "minimum-002.var");

  struct Choice {
    int row;
    const char* file;
    Extended x;
    bool doubleClick;
  };
  for (const Choice& c :
       {Choice{1, "minimum-002.var", 1.1958L, true}, Choice{0, "minimum-001.var", 0.6686L, false}}) {
    SCOPED_TRACE(c.file);
    const std::string path = folder + "/" + c.file;
    if (c.doubleClick) {
      const QRect cell = t->visualRect(t->model()->index(c.row, 1));
      doubleClick(t->viewport(), cell.center());
    } else {
      t->setCurrentCell(c.row, 0);
      QTest::keyClick(t, Qt::Key_Return);
    }
    EXPECT_SAME_BITS(state.X[2], c.x);
    EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(path));
    EXPECT_EQ(ReadText(startFile), path);
    EXPECT_EQ(form->recentFiles()->names().front(), QString::fromStdString(path));
    EXPECT_EQ(state.FileName, path);
  }
}

TEST_F(OpenMinimaTest, ARowWhoseFileDoesNotOpenIsReportedWithItsName)
{
  startWith(Triple());
  const std::string folder = searchFolder();
  dialogs->fileAnswers = {QString::fromStdString(folder)};
  trigger("OpenMinima1");
  QTableWidget* t = table();
  ASSERT_EQ(t->rowCount(), 2);
  const std::string missing = folder + "/minimum-001.var", pipe = folder + "/minimum-002.var";
  std::filesystem::remove(missing);
  std::filesystem::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const auto& [row, error] :
       {std::pair{0, "File not found.\n" + missing}, std::pair{1, "File access denied.\n" + pipe}}) {
    dialogs->errors.clear();
    t->setCurrentCell(row, 0);
    QTest::keyClick(t, Qt::Key_Return);
    EXPECT_EQ(dialogs->errors, QStringList{QString::fromStdString(error)});
  }
}

TEST_F(OpenMinimaTest, ABrokenOrMissingTableIsReportedAndChangesNothing)
{
  startWith(Triple());
  const std::string folder = searchFolder();
  const std::string table = folder + "/minima.csv";
  struct Case {
    std::string content;  // empty: no minima.csv
    QString error;
  };
  const Case cases[] = {
      {"", QString::fromStdString(table + ": File not found.")},
      {"rank,energy,largest_force,walker,hop,file\n1,-1.2,2e-11,0,3,/etc/passwd\n",
       QString::fromStdString(
           table + ": line 2: file '/etc/passwd' is not the name of a file in the folder of the table.")},
      {"rank,energy,walker,hop,file\n",
       QString::fromStdString(table + ": line 1: not the header rank,energy,largest_force,walker,hop,file.")},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(table);
    if (!c.content.empty()) WriteText(table, c.content);
    dialogs->errors.clear();
    dialogs->fileAnswers = {QString::fromStdString(folder)};
    const QString fileName = control<QLineEdit>("FName")->text();
    trigger("OpenMinima1");
    EXPECT_EQ(dialogs->errors, QStringList{c.error});
    EXPECT_EQ(control<QLineEdit>("FName")->text(), fileName);
    EXPECT_EQ(ReadText(startFile), config);
    EXPECT_TRUE(form->findChildren<QTableWidget*>("MinimaTable").isEmpty()) << "no table shown";
  }

  dialogs->errors.clear();
  dialogs->fileAnswers = {QString()};  // cancelled
  trigger("OpenMinima1");
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

}  // namespace
}  // namespace korvaline::test

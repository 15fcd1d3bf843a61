// What the program remembers between sessions (qt/shared/Settings.h): the
// main window's size, place and splitter, Show Listing, the 3-D View's
// options, the folder of each kind of file dialog, and the tool windows'
// places beside the main window. The tests' settings live in a folder of
// their own (gui_test_main.cpp), emptied before every test.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QSplitter>
#include <QTimer>

#include "ExtrasFixture.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/Placement.h"
#include "qt/shared/Settings.h"
#include "qt/view/ViewWindow.h"
#include "view/viewer/Camera.h"

namespace korvaline::test {
namespace {

class RememberedPlacesTest : public ExtrasTest {
 protected:
  // Closes the window, as the user ends the program, and makes another on
  // the same settings, as the next start does.
  MainWindow& restart()
  {
    form->close();
    form.reset();
    form = std::make_unique<MainWindow>(state);
    form->restorePlaces();
    form->startUp();
    return *form;
  }
};

TEST(SettingsFile, LivesInTheConfigurationFolderTheTestsGiveIt)
{
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  ASSERT_FALSE(folder.isEmpty()) << "the tests must never touch the user's own settings";
  EXPECT_EQ(SettingsFilePath(), folder + "/korvaline/korvaline.conf");
}

TEST_F(RememberedPlacesTest, AWindowLeftAt1000x760ComesBackAtThatSize)
{
  MainWindow& f = start();
  EXPECT_FALSE(f.restorePlaces()) << "nothing remembered yet: the design size";
  f.show();
  f.resize(1000, 760);
  QApplication::processEvents();
  auto* splitter = control<QSplitter>("PanSplitter");
  splitter->setSizes({250, splitter->sizes().at(0) + splitter->sizes().at(1) - 250});
  control<QCheckBox>("ShowList")->setChecked(true);
  const QList<int> sizes = splitter->sizes();

  MainWindow& again = restart();
  EXPECT_EQ(again.size(), QSize(1000, 760));
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(control<QSplitter>("PanSplitter")->sizes(), sizes);
  EXPECT_TRUE(control<QCheckBox>("ShowList")->isChecked());

  control<QCheckBox>("ShowList")->setChecked(false);
  restart();
  EXPECT_FALSE(control<QCheckBox>("ShowList")->isChecked());
}

TEST_F(RememberedPlacesTest, TheViewsOptionsComeBackAsTheyWereLeft)
{
  startWith(Triple());
  trigger("View3D1");
  ViewWindow* view = form->viewWindow();
  ASSERT_NE(view, nullptr);
  struct Option {
    const char* name;
    bool designDefault;
  };
  const Option options[] = {{"Perspective", true},
                            {"SlotNumbers", false},
                            {"Axes", false},
                            {"BoundingBox", false},
                            {"Trails", false}};
  for (const Option& o : options) {
    auto* a = Control<QAction>(*view, o.name);
    EXPECT_EQ(a->isChecked(), o.designDefault) << o.name;
    a->setChecked(!o.designDefault);
  }
  restart();
  trigger("View3D1");
  view = form->viewWindow();
  for (const Option& o : options)
    EXPECT_EQ(Control<QAction>(*view, o.name)->isChecked(), !o.designDefault) << o.name;
  EXPECT_EQ(view->camera().projection(), viewer::Projection::Orthographic);
}

// The program's own file dialog, answered by a timer: the folder it opened
// in, and the file chosen in it.
QString OpenedIn(const FileDialogOptions& options, const QString& chosen, bool save = false)
{
  QString folder;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    folder = dialog->directory().absolutePath();
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own, through its base
  });
  DialogProvider plain;
  const QString answer = save ? plain.saveFileName(nullptr, options) : plain.openFileName(nullptr, options);
  EXPECT_EQ(answer, chosen);
  return folder;
}

TEST_F(RememberedPlacesTest, EachKindOfFileDialogOpensInTheFolderItsKindLastChoseIn)
{
  const QString configurations = QString::fromStdString(temp.file("configurations"));
  const QString trajectories = QString::fromStdString(temp.file("trajectories"));
  QDir().mkpath(configurations);
  QDir().mkpath(trajectories);
  FileDialogOptions var;
  FileDialogOptions xyz;
  xyz.filter = QStringLiteral("Extended XYZ (*.xyz)");
  xyz.defaultSuffix = QStringLiteral("xyz");

  OpenedIn(var, configurations + "/a.var");
  OpenedIn(xyz, trajectories + "/run.xyz", true);
  EXPECT_EQ(OpenedIn(var, configurations + "/b.var", true), configurations) << "Save As follows Open";
  EXPECT_EQ(OpenedIn(xyz, trajectories + "/run.xyz"), trajectories);
  // A folder the caller names wins over the remembered one.
  FileDialogOptions named = var;
  named.directory = trajectories;
  EXPECT_EQ(OpenedIn(named, trajectories + "/c.var"), trajectories);
  EXPECT_EQ(RememberedFolder(QStringLiteral("var")), trajectories);
}

TEST(ToolWindowPlace, BesideTheMainWindowCoveringAsLittleOfItAsTheScreenAllows)
{
  const QRect screen(0, 0, 1920, 1040);
  struct Case {
    const char* what;
    QRect main;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {"right of it", {100, 100, 705, 420}, {800, 700}, {813, 100}},
      {"left of it", {1000, 100, 705, 420}, {800, 700}, {192, 100}},
      {"below it, where neither side has room", {600, 50, 705, 420}, {700, 500}, {600, 478}},
      {"above it", {600, 560, 705, 420}, {700, 500}, {600, 52}},
      {"moved up into the screen", {100, 700, 705, 300}, {800, 700}, {813, 340}},
      {"least covered when nowhere is free", {300, 100, 1300, 900}, {800, 700}, {1120, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(PositionBeside(c.main, c.size, screen), c.expected) << c.what;
  // On a second screen, beside the window there.
  EXPECT_EQ(PositionBeside({2000, 100, 705, 420}, {800, 700}, {1920, 0, 1920, 1080}), QPoint(2713, 100));
}

TEST_F(RememberedPlacesTest, TheEnergyPlotOpensBesideTheWindowThenWhereItWasLeft)
{
  startWith(Triple());
  form->move(0, 0);
  form->show();
  QApplication::processEvents();
  trigger("EnergyPlot1");
  EnergyPlotWindow* plot = form->energyPlot();
  ASSERT_NE(plot, nullptr);
  QApplication::processEvents();
  const QRect mainFrame = form->frameGeometry();
  const QRect screen = form->screen()->availableGeometry();
  EXPECT_EQ(plot->pos(), PositionBeside(mainFrame, plot->frameGeometry().size(), screen));
  EXPECT_NE(plot->pos(), screen.topLeft());

  plot->move(plot->pos() + QPoint(7, 5));
  plot->resize(500, 300);
  const QRect left = plot->geometry();
  plot->close();
  restart();
  form->show();
  trigger("EnergyPlot1");
  QApplication::processEvents();
  EXPECT_EQ(form->energyPlot()->geometry(), left);
}

}  // namespace
}  // namespace korvaline::test

// The 3-D View in the window, worked by its menus, buttons, keys and
// synthetic mouse events: F9 opens it; a drag turns it while the mouse
// moves; clicks pick gravons and measure them as the editor's calculator
// does; it follows a run; a recorded trajectory plays and loads; pictures
// are exported and the main picture saved as it is shown.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/ExtendedXyz.h"
#include "qt/editor/EditorDialog.h"
#include "qt/main/PictureWidget.h"
#include "qt/main/TrajectoryRecording.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"
#include "support/PngDecoder.h"

namespace korvaline::test {
namespace {

// Helpers that drive the View through synthetic mouse events sent straight to its canvas, find the
// picture point of each gravon from the View's projected scene, work the editor's first calculator
// as a user does, check the main listing's highlight, and record a trajectory through the main
// window's menu with the fake dialogs' queued answers.
class ViewWindowTest : public ExtrasTest {
 protected:
  // The picture point of the sphere of `slot`.
  static QPoint sphereAt(const ViewWindow& v, int slot)
  {
    // Only the spheres the View has projected are looked at, so a slot that is empty or hidden is
    // never found here; its centre is truncated to whole pixels, which lands inside the sphere for
    // any sphere drawn wider than a pixel.
    for (const auto& s : v.projectedScene().spheres)
      if (s.slot == slot) return QPoint(static_cast<int>(s.x), static_cast<int>(s.y));
    // Failing loudly keeps a test from clicking the background, which would pick nothing and pass
    // or fail for the wrong reason.
    throw std::logic_error("no sphere of slot " + std::to_string(slot));
  }

  // `button` is the button whose state changes and `buttons` those held after the event, so a
  // release passes NoButton and a move passes the held button; sendEvent delivers at once, so the
  // View's state has changed when this returns, with no event loop needed.
  static void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
  }

  // Press and release at the same point with no move between is a click; the drag test shows a
  // move of a few pixels between them already counts, so a click must not move.
  static void clickAt(ViewWindow& v, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    send(v.canvas(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    // The modifiers go with both events, so a Shift click reaches the View as one.
    send(v.canvas(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
  }

  // The editor's calculator 1 on the pair (p, q), as a user works it.
  QString editorDistance(int p, int q)
  {
    // The main window owns one editor; showing it first makes the calculator work on a visible
    // dialog, as when a user opens it.
    EditorDialog* editor = form->findChild<EditorDialog*>();
    editor->show();
    editor->findChild<QLineEdit*>("Calculation1First")->setText(QString::number(p));
    editor->findChild<QLineEdit*>("Calculation1Second")->setText(QString::number(q));
    // The result is read back from Result1 as text, so the View's status can be compared with it
    // string for string, formatting included.
    editor->findChild<QPushButton*>("Calculate1")->click();
    const QString result = editor->findChild<QLineEdit*>("Result1")->text();
    editor->hide();
    return result;
  }

  bool rowHighlighted(int slot)
  {
    // Slots count from 1 and the listing's rows from 0, so slot 5 is row 4; any BackgroundRole
    // value in the first column counts as a highlight.
    QAbstractItemModel* model = control<QTableView>("DaonsTable")->model();
    return model->data(model->index(slot - 1, 0), Qt::BackgroundRole).isValid();
  }

  // Records a trajectory of `passes` passes of the three gravons.
  std::string recordRun(int passes)
  {
    const std::string path = temp.file("run.xyz");
    // The answers are queued before the action runs: the file name for the recording's file dialog
    // and the number its number prompt asks for.
    dialogs->fileAnswers = {QString::fromStdString(path)};
    dialogs->numberAnswers = {1};
    trigger("RecordTrajectory1");
    runPasses(passes);
    // Triggering the same action again stops the recording, so the file is whole before a test
    // opens it.
    trigger("RecordTrajectory1");
    return path;
  }
};

TEST_F(ViewWindowTest, F9OpensTheViewOfTheConfiguration)
{
  ViewWindow& v = openView();
  EXPECT_TRUE(v.isVisible());
  EXPECT_EQ(v.windowTitle(), "3-D View");
  EXPECT_EQ(action("View3D1")->shortcut(), QKeySequence(Qt::Key_F9));
  // Only the occupied slots are shown, in slot order: 1, 2 and 5 for the starting configuration.
  std::vector<int> shownSlots;
  for (const auto& s : v.projectedScene().spheres) shownSlots.push_back(s.slot);
  EXPECT_EQ(shownSlots, (std::vector<int>{1, 2, 5}));
  // What it shows is on the screen: the canvas shows the View's picture.
  EXPECT_EQ(v.canvas()->picture(), &v.picture());
  // The picture is drawn at the canvas's own width, so nothing is scaled on the way to the screen.
  EXPECT_EQ(v.picture().width, v.canvas()->width());

  // The colours follow the main window's mode at once, by slot parity under
  // Taoscope; Construction marks the slots a pass leaves in place.
  const auto sphere = [&](int slot) {
    for (const auto& s : v.projectedScene().spheres)
      if (s.slot == slot) return s;
    throw std::logic_error("no sphere");
  };
  EXPECT_EQ(sphere(1).colour, colors::Aqua);
  control<QRadioButton>("Taoscope")->setChecked(true);
  EXPECT_EQ(sphere(1).colour, colors::Red);
  EXPECT_EQ(sphere(2).colour, colors::Lime);
  state.Present[55] = 1;  // moved by a plain pass, kept in place under Construction
  state.X[55] = 1;
  // Gravoscope again brings back the plain colours, so slot 1 is Aqua once more.
  control<QRadioButton>("Gravoscope")->setChecked(true);
  EXPECT_EQ(sphere(1).colour, colors::Aqua);
  // Without Construction no sphere is marked fixed, even slot 55.
  EXPECT_FALSE(sphere(55).fixed);
  control<QCheckBox>("Construction")->setChecked(true);
  EXPECT_TRUE(sphere(55).fixed);
  EXPECT_FALSE(sphere(5).fixed);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewWindowTest, ADragTurnsTheViewWhileTheMouseMovesAndPicksNothing)
{
  ViewWindow& v = openView();
  QWidget* canvas = v.canvas();
  // Rotation and the count of frames drawn are taken before the drag so the checks below see the
  // change made by the moves alone.
  const auto rotation = v.camera().rotation();
  const int drawn = v.framesDrawn();
  const QPoint from(40, 40);
  send(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A move of (2, 1) pixels with the button held stays under the drag threshold and leaves the
  // camera unchanged.
  send(canvas, QEvent::MouseMove, from + QPoint(2, 1), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(v.camera().rotation(), rotation) << "a shake of the hand is no drag";
  send(canvas, QEvent::MouseMove, from + QPoint(30, 10), Qt::NoButton, Qt::LeftButton);
  EXPECT_NE(v.camera().rotation(), rotation) << "turned before the button is released";
  EXPECT_GT(v.framesDrawn(), drawn) << "and drawn at once";
  // The release after a drag picks nothing, although the press was on the canvas.
  send(canvas, QEvent::MouseButtonRelease, from + QPoint(30, 10), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(v.selection().empty());

  // The right button pans, the wheel zooms.
  const double panX = v.camera().panX(), scale = v.camera().scale();
  send(canvas, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
  send(canvas, QEvent::MouseMove, from + QPoint(15, 0), Qt::NoButton, Qt::RightButton);
  send(canvas, QEvent::MouseButtonRelease, from + QPoint(15, 0), Qt::RightButton, Qt::NoButton);
  // Panning follows the mouse pixel for pixel: a move of 15 pixels right adds exactly 15 to panX.
  EXPECT_DOUBLE_EQ(v.camera().panX(), panX + 15);
  // An angle delta of 120 is one notch of the wheel away from the user, which zooms in.
  QWheelEvent wheel(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_GT(v.camera().scale(), scale);

  // A double click centres the view on the gravon under the mouse.
  const QPoint at = sphereAt(v, 5);
  // The four events are the order Qt delivers a double click in: press, release, double click,
  // release.
  send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  send(canvas, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  // The target takes gravon 5's coordinates bit for bit, not a value worked back from the screen
  // point.
  EXPECT_SAME_BITS(v.camera().target().y, Triple().Y[5]);
  EXPECT_SAME_BITS(v.camera().target().z, Triple().Z[5]);
  // Centring on a gravon also takes the pan back to 0.
  EXPECT_EQ(v.camera().panX(), 0);
  EXPECT_EQ(v.selection().picked(), std::vector<int>{5}) << "the first click of the two picks";

  // Unchecking Perspective switches the camera to the orthographic projection.
  Control<QAction>(v, "Perspective")->setChecked(false);
  EXPECT_EQ(v.camera().projection(), viewer::Projection::Orthographic);
}

TEST_F(ViewWindowTest, KeysTurnPanZoomFitAndReset)
{
  ViewWindow& v = openView();
  QWidget* canvas = v.canvas();
  // A copy of the camera as opened, kept to compare with after the keys.
  const viewer::Camera home = v.camera();
  QTest::keyClick(canvas, Qt::Key_Left);
  EXPECT_NE(v.camera().rotation(), home.rotation());
  // Shift turns the Up arrow from a turn into a pan.
  QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_NE(v.camera().panY(), home.panY());
  QTest::keyClick(canvas, Qt::Key_Minus);
  EXPECT_LT(v.camera().scale(), home.scale());
  // Home restores rotation and scale and takes the pan back to 0.
  QTest::keyClick(canvas, Qt::Key_Home);
  EXPECT_EQ(v.camera().rotation(), home.rotation());
  EXPECT_EQ(v.camera().scale(), home.scale());
  EXPECT_EQ(v.camera().panY(), 0);
  // Two zooms in and then Fit end at the first scale again, so the View opens with everything
  // fitted.
  QTest::keyClick(canvas, Qt::Key_Plus);
  QTest::keyClick(canvas, Qt::Key_Plus);
  QTest::keyClick(canvas, Qt::Key_F);
  EXPECT_EQ(v.camera().scale(), home.scale()) << "Fit frames everything again";
}

TEST_F(ViewWindowTest, ClicksMeasureAsTheEditorsCalculatorAndHighlightTheListing)
{
  ViewWindow& v = openView();
  // One pick shows that gravon's coordinates in the status line and highlights its row in the
  // listing only.
  clickAt(v, sphereAt(v, 5));
  EXPECT_EQ(v.selection().picked(), std::vector<int>{5});
  EXPECT_TRUE(v.statusText().startsWith("Slot 5:  X 0  Y 0.4  Z -0.1 ")) << v.statusText().toStdString();
  EXPECT_TRUE(rowHighlighted(5));
  EXPECT_FALSE(rowHighlighted(1));

  clickAt(v, sphereAt(v, 2));
  // The second pick's distance is the editor's calculator result for the same pair, text for text.
  const QString distance = editorDistance(5, 2);
  EXPECT_FALSE(distance.isEmpty());
  EXPECT_EQ(v.statusText(), QString::fromUtf8("Distance 5 \u2013 2: ") + distance);
  EXPECT_TRUE(rowHighlighted(2) && rowHighlighted(5));

  clickAt(v, sphereAt(v, 1));
  // With three picks the angle is measured at the middle one, 2, between 5 and 1.
  EXPECT_TRUE(v.statusText().startsWith(QString::fromUtf8("Angle at 2 (5 \u2013 2 \u2013 1): ")))
      << v.statusText().toStdString();
  // A slot that is not shown counts as not ringed.
  const auto ring = [&](int slot) {
    for (const auto& s : v.projectedScene().spheres)
      if (s.slot == slot) return s.selected;
    return false;
  };
  EXPECT_TRUE(ring(1) && ring(2) && ring(5)) << "picked spheres are ringed";

  // A Shift click on a picked gravon removes it and leaves the others in the order they were
  // picked.
  clickAt(v, sphereAt(v, 1), Qt::ShiftModifier);  // takes 1 out
  EXPECT_EQ(v.selection().picked(), (std::vector<int>{5, 2}));
  // The top-left corner is empty background, so a click there leaves the picks as they were.
  clickAt(v, QPoint(1, 1));  // the background picks nothing
  EXPECT_EQ(v.selection().picked(), (std::vector<int>{5, 2}));

  // Escape clears the picks, the listing's highlight, the rings and the measurement.
  QTest::keyClick(v.canvas(), Qt::Key_Escape);
  EXPECT_TRUE(v.selection().empty());
  EXPECT_FALSE(rowHighlighted(2) || rowHighlighted(5));
  EXPECT_FALSE(ring(2));
  EXPECT_FALSE(v.statusText().startsWith("Distance"));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewWindowTest, FigureViewShowsTheFiguresPointsAndEdgesAndMeasuresPoints)
{
  ViewWindow& v = openView();
  clickAt(v, sphereAt(v, 1));
  EXPECT_TRUE(rowHighlighted(1));
  // Spiral1 puts a figure in the View in place of the configuration, and the picks made before are
  // dropped.
  trigger("Spiral1");
  EXPECT_TRUE(v.selection().empty()) << "another scene: nothing stays picked";
  EXPECT_FALSE(rowHighlighted(1));
  // The spiral has 19 points, each shown as a sphere.
  EXPECT_EQ(v.projectedScene().spheres.size(), 19u);
  EXPECT_FALSE(v.projectedScene().segments.empty()) << "the figure's edges";
  clickAt(v, sphereAt(v, 7));
  // A figure point is named Point, not Slot, and measures as gravons do.
  EXPECT_TRUE(v.statusText().startsWith("Point 7:")) << v.statusText().toStdString();
  EXPECT_FALSE(rowHighlighted(7)) << "the listing holds no figure points";
  clickAt(v, sphereAt(v, 8));
  EXPECT_TRUE(v.statusText().startsWith(QString::fromUtf8("Distance 7 \u2013 8: ")))
      << v.statusText().toStdString();
}

TEST_F(ViewWindowTest, FollowsARunAndShowsTheStateItEndsWith)
{
  ViewWindow& v = openView();
  // Trails are switched on before the run, so the trails seen after it come from the run alone.
  Control<QAction>(v, "Trails")->setChecked(true);
  EXPECT_TRUE(v.projectedScene().segments.empty()) << "no trail before the run";
  const int drawn = v.framesDrawn();
  // runPasses gives the count of passes made; a run of none would test nothing.
  const int passes = runPasses(200);
  ASSERT_GT(passes, 0);
  EXPECT_GT(v.framesDrawn(), drawn);
  EXPECT_FALSE(v.projectedScene().segments.empty()) << "the gravons' trails";
  // The last frame is the run's result, seen by the View's camera.
  for (const auto& s : v.projectedScene().spheres) {
    // project returns an empty result for a point it cannot place, so each gravon is first checked
    // to be projected, then compared exactly with the sphere's place.
    const auto expected = v.camera().project(Point3{state.X[s.slot], state.Y[s.slot], state.Z[s.slot]});
    ASSERT_TRUE(expected);
    EXPECT_EQ(s.x, expected->x) << s.slot;
    EXPECT_EQ(s.y, expected->y) << s.slot;
  }
}

TEST_F(ViewWindowTest, ARecordedTrajectoryPlaysToTheRunsResult)
{
  startWith(Triple());
  const std::string path = recordRun(5);
  const State result = state;
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  ViewWindow& v = *form->viewWindow();
  ASSERT_TRUE(v.isVisible());
  const int frames = v.playback().frameCount();
  // The recording holds the starting state as frame 0 and one frame after each pass, so 5 passes
  // give 6 frames.
  ASSERT_EQ(frames, result.passCount + 1);
  EXPECT_EQ(v.playback().frame(), 0);

  auto* forward = Control<QToolButton>(v, "StepForward");
  forward->click();
  forward->click();
  // Each step button moves one frame, forward or back.
  EXPECT_EQ(v.playback().frame(), 2);
  Control<QToolButton>(v, "StepBack")->click();
  EXPECT_EQ(v.playback().frame(), 1);

  // Play the last frames to the end.
  Control<QSlider>(v, "FrameSlider")->setValue(frames - 4);
  EXPECT_EQ(v.playback().frame(), frames - 4);
  Control<QSpinBox>(v, "PlaySpeed")->setValue(100);
  Control<QToolButton>(v, "PlayPause")->click();
  EXPECT_TRUE(v.playback().playing());
  QElapsedTimer t;
  t.start();
  // The loop runs events until playback stops by itself, with 10 seconds' limit so a playback that
  // never stops fails instead of hanging.
  while (v.playback().playing() && t.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Playback stops on the last frame instead of going round again, and the slider follows it.
  EXPECT_EQ(v.playback().frame(), frames - 1);
  EXPECT_EQ(Control<QSlider>(v, "FrameSlider")->value(), frames - 1);
  for (int i = 1; i <= MaxSlots; ++i) {
    EXPECT_EQ(v.shownFrame().Present[i], result.Present[i]) << i;
    // The pointers to members go through the positions and velocities in turn, each compared bit
    // for bit with the run's result.
    for (auto member : {&State::X, &State::Y, &State::Z, &State::UX, &State::UY, &State::UZ})
      EXPECT_SAME_BITS((v.shownFrame().*member)[i], (result.*member)[i]) << "slot " << i;
  }
  // While a trajectory is open, the View shows its frames, not the run.
  Control<QSlider>(v, "FrameSlider")->setValue(0);
  EXPECT_EQ(v.playback().frame(), 0);
  // Frame 0 is the starting configuration, not the state the run ended with.
  EXPECT_SAME_BITS(v.shownFrame().X[2], Triple().X[2]);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewWindowTest, ATrajectoryThatDoesNotOpenIsReportedAndChangesNothing)
{
  startWith(Triple());
  const std::string good = temp.file("good.xyz");
  // A good trajectory of one frame is opened first, so the failures below can be seen to leave it
  // in place.
  WriteText(good, XyzFrame(Triple(), XyzFrameInfo{3, 0.001L, false}));
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(good)));
  const std::string bad = temp.file("bad.xyz");
  // The header promises 2 atoms and only one line follows.
  WriteText(bad, "2\ncomment\nAr 0 0 0\n");
  EXPECT_FALSE(form->openTrajectoryInView(QString::fromStdString(bad)));
  EXPECT_FALSE(form->openTrajectoryInView(QString::fromStdString(temp.file("missing.xyz"))));
  // Each failed open is reported once: the bad file and the missing one.
  EXPECT_EQ(dialogs->errors.size(), 2);
  ViewWindow& v = *form->viewWindow();
  EXPECT_TRUE(v.hasTrajectory());
  EXPECT_EQ(v.playback().frameCount(), 1) << "the trajectory open before stays";
  // A one-frame trajectory's range is 0 to 0, and its pass number comes from the frame's own
  // information, 3 here.
  EXPECT_EQ(Control<QLabel>(v, "FrameLabel")->text(), QString::fromUtf8("Frame 0 of 0\u20130, pass 3"));
  // Closing the trajectory hides the playback bar and disables Load This Frame, which needs a
  // frame.
  Control<QAction>(v, "CloseTrajectory")->trigger();
  EXPECT_FALSE(v.hasTrajectory());
  EXPECT_FALSE(Control<QWidget>(v, "PlaybackBar")->isVisible());
  EXPECT_FALSE(Control<QAction>(v, "LoadThisFrame")->isEnabled());
}

TEST_F(ViewWindowTest, ATrajectoryCutShortPlaysItsWholeFramesAndSaysWhy)
{
  startWith(Triple());
  const std::string path = temp.file("killed.xyz");
  std::string text;
  for (int pass = 0; pass < 3; ++pass) text += XyzFrame(Triple(), XyzFrameInfo{pass, 0.001L, false});
  text.resize(text.rfind('\n', text.size() - 2) - 10);  // killed inside the last frame's second atom line
  WriteText(path, text);
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  // Only the two whole frames before the cut are read.
  EXPECT_EQ(form->viewWindow()->playback().frameCount(), 2);
  // A file cut short is no error; it is reported as information naming the frame, its line and the
  // last line read.
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(
      dialogs->informations,
      QStringList{QString::fromStdString("Korvaline: Frame 2 (line 11, 3 atoms) is cut short: the file ends "
                                         "after line 14; the 2 whole frames before it are read.\n" +
                                         path)});
}

TEST_F(ViewWindowTest, LoadThisFrameMakesAnUntitledConfiguration)
{
  startWith(Triple());
  const std::string path = recordRun(4);
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  ViewWindow& v = *form->viewWindow();
  Control<QSlider>(v, "FrameSlider")->setValue(2);
  // The shown frame is kept so that the configuration loaded from it can be compared with it.
  const Configuration frame = v.shownFrame();
  state.X[1] = 99;  // the frame replaces it
  Control<QAction>(v, "LoadThisFrame")->trigger();
  for (int i : {1, 2, 5}) EXPECT_SAME_BITS(state.X[i], frame.X[i]) << i;
  // The loaded frame has no file behind it and starts again at pass 0.
  EXPECT_FALSE(state.HasFile);
  EXPECT_EQ(state.passCount, 0);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), "Untitled, imported from " + QString::fromStdString(path));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join(QLatin1Char(10)).toStdString();
  // An empty answer cancels the file dialog that Save opens.
  dialogs->fileAnswers = {QString()};
  trigger("Save1");
  // The two file dialogs are the recording's and Save's, so Save asked for a name because there is
  // no file.
  EXPECT_EQ(dialogs->fileDialogs.size(), 2) << "Save asks for a name";
}

TEST_F(ViewWindowTest, ExportPictureWritesAPngOfTheChosenSizeOrAnSvg)
{
  ViewWindow& v = openView();
  const int w = v.camera().width(), h = v.camera().height();
  const struct {
    int askedWidth, askedHeight, width, height;
  } sizes[] = {{0, 0, w, h}, {2 * w, 3 * h, 2 * w, 3 * h}, {5 * w, 9, 4 * w, 9}};
  for (const auto& size : sizes) {
    v.findChild<QSpinBox*>("PictureWidth")->setValue(size.askedWidth);
    v.findChild<QSpinBox*>("PictureHeight")->setValue(size.askedHeight);
    const std::string path = temp.file("view.png");
    // The size dialog is accepted first, then the file dialog gets the path.
    dialogs->execResults = {QDialog::Accepted};
    dialogs->fileAnswers = {QString::fromStdString(path)};
    Control<QAction>(v, "ExportPicture")->trigger();
    const DecodedPng png = DecodePng(ReadText(path));
    EXPECT_EQ(png.width, size.width);
    EXPECT_EQ(png.height, size.height);
  }
  EXPECT_EQ(dialogs->fileDialogTitles.back(), "Export Picture");
  v.findChild<QSpinBox*>("PictureWidth")->setValue(0);
  v.findChild<QSpinBox*>("PictureHeight")->setValue(0);
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("view.png"))};
  Control<QAction>(v, "ExportPicture")->trigger();
  const DecodedPng windowSize = DecodePng(ReadText(temp.file("view.png")));
  // At the window's size the PNG holds the View's own picture, byte for byte.
  EXPECT_EQ(windowSize.rgba, std::vector<std::uint8_t>(v.picture().rgba))
      << "at the window's size: its picture";

  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("view.svg"))};
  Control<QAction>(v, "ExportPicture")->trigger();
  // A name ending in .svg gives an SVG file instead of a PNG.
  EXPECT_TRUE(ReadText(temp.file("view.svg")).starts_with("<?xml"));

  dialogs->execResults = {QDialog::Rejected};
  Control<QAction>(v, "ExportPicture")->trigger();
  // Three exports in the loop, one more at the window's size and the SVG make five file dialogs;
  // the refused size dialog opens none.
  EXPECT_EQ(dialogs->fileDialogs.size(), 5) << "a cancelled size asks for no file";
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewWindowTest, ExportFramesWritesEveryKthFrameAsNumberedPictures)
{
  startWith(Triple());
  const std::string path = temp.file("five.xyz");
  State moving = Triple();
  std::string text;
  for (int k = 0; k < 5; ++k) {
    // Gravon 1 moves a tenth at each frame, so the five frames differ.
    moving.X[1] = k / 10.0L;
    text += XyzFrame(moving, XyzFrameInfo{k, moving.dt, false});
  }
  WriteText(path, text);
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  ViewWindow& v = *form->viewWindow();
  ASSERT_EQ(v.playback().frameCount(), 5);
  // Every 2nd of 5 frames is 0, 2 and 4.
  v.findChild<QSpinBox*>("ExportEvery")->setValue(2);
  std::filesystem::create_directory(temp.file("movie"));
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("movie/shot.png"))};
  Control<QAction>(v, "ExportFrames")->trigger();
  QElapsedTimer t;
  t.start();
  while (v.exporting() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(v.exporting());
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(temp.file("movie")))
    written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  // Each picture takes the chosen name's stem with the frame's number in six digits.
  EXPECT_EQ(written, (std::vector<std::string>{"shot-000000.png", "shot-000002.png", "shot-000004.png"}));
  const DecodedPng first = DecodePng(ReadText(temp.file("movie/shot-000000.png")));
  EXPECT_EQ(first.width, v.camera().width());

  // Pictures that exist already are replaced only when the user agrees.
  WriteText(temp.file("movie/shot-000002.png"), "mine");
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("movie/shot.png"))};
  // The user refuses to replace the existing picture, so the export does not start and nothing is
  // written; only one confirmation is asked for.
  dialogs->confirmAnswers = {false};
  Control<QAction>(v, "ExportFrames")->trigger();
  EXPECT_FALSE(v.exporting());
  EXPECT_EQ(ReadText(temp.file("movie/shot-000002.png")), "mine");
  EXPECT_EQ(dialogs->confirmations.size(), 1);

  // Cancel stops the export after the picture being written.
  std::filesystem::create_directory(temp.file("cancelled"));
  v.findChild<QSpinBox*>("ExportEvery")->setValue(1);
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("cancelled/shot.png"))};
  Control<QAction>(v, "ExportFrames")->trigger();
  // The export goes on in the event loop, so it is still running when trigger returns, and the
  // actions that would disturb it are disabled.
  ASSERT_TRUE(v.exporting());
  EXPECT_FALSE(Control<QAction>(v, "ExportFrames")->isEnabled());
  EXPECT_FALSE(Control<QAction>(v, "CloseTrajectory")->isEnabled()) << "the trajectory stays while exported";
  QApplication::processEvents();  // a picture or so
  auto* progress = v.findChild<QProgressDialog*>("ExportProgress");
  ASSERT_TRUE(progress);
  // The first push button of the progress dialog is clicked; the export is over when the click
  // returns.
  progress->findChild<QPushButton*>()->click();
  EXPECT_FALSE(v.exporting());
  QApplication::processEvents();
  const auto cancelled = std::distance(std::filesystem::directory_iterator(temp.file("cancelled")),
                                       std::filesystem::directory_iterator());
  // Fewer than the 5 frames were written, so the cancel stopped the export early.
  EXPECT_LT(cancelled, 5);
  for (const auto& e : std::filesystem::directory_iterator(temp.file("cancelled")))
    EXPECT_NO_THROW(DecodePng(ReadText(e.path().string()))) << "only whole pictures";
  EXPECT_TRUE(Control<QAction>(v, "ExportFrames")->isEnabled()) << "ready for the next export";
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewWindowTest, SavePictureWritesTheMainWindowsPictureExactly)
{
  MainWindow& f = startWith(Triple());
  f.show();
  // The window is waited for until it is shown, so the picture widget has drawn its image before
  // it is saved.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QApplication::processEvents();
  const std::string path = temp.file("picture.png");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("SavePicture1");
  EXPECT_EQ(dialogs->fileDialogTitles, QStringList{"Save Picture"});
  const QImage shown = control<PictureWidget>("Picture")->image();
  const DecodedPng png = DecodePng(ReadText(path));
  ASSERT_EQ(png.width, shown.width());
  ASSERT_EQ(png.height, shown.height());
  int differing = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      differing += (png.pixel(x, y) >> 8) != (shown.pixel(x, y) & 0xFFFFFFu);
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

}  // namespace
}  // namespace korvaline::test

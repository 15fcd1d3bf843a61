/*
 * Shows the live state, or the current frame of an opened trajectory, as spheres in a 3-D picture.
 * Every redraw goes through drawNow. It frames the camera when needed, then builds the scene from
 * shownState and sceneOptions. Next it drops picks whose slots are gone, projects the scene, marks
 * the selection and renders into m_picture for the canvas. passCommitted, followRun and showState
 * are called from outside. followRun is limited by m_throttle, which learns the cost of every draw
 * and paint. Mouse and key events from the canvas turn the camera or change the selection. The
 * View menu's options are saved under each action's object name, and picture settings arrive
 * through the panel's onChanged.
 */
#include "qt/view/ViewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt/measure/MeasurementPlotWindow.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/Placement.h"
#include "qt/shared/Settings.h"
#include "qt/shared/WidgetHelpers.h"
#include "qt/view/ElidedLabel.h"
#include "qt/view/PictureSettingsPanel.h"
#include "qt/view/ViewerWidget.h"
#include "session/Measurement.h"
#include "session/StartUp.h"
#include "view/viewer/ViewerKeys.h"
#include "view/viewer/ViewerPicture.h"

namespace korvaline {

using namespace viewer;

namespace {

// The status line shows this hint whenever there is no measurement text to show.
const char* const HintText =
    "Click a gravon to measure it, a second for the distance, a third for the angle, a fourth for the "
    "dihedral; Shift+click adds, Esc clears";

// Where an option of the View menu is remembered.
QString OptionKey(const QAction& option)
{
  // The key is built from the action's object name, e.g. "ViewWindow/Axes".
  return QStringLiteral("ViewWindow/") + option.objectName();
}

// The extended XYZ file dropped, or none.
QString DroppedTrajectory(const QMimeData* dropped)
{
  const QString name = DroppedFileName(dropped);
  // Any other file gives an empty name, which makes the drag refused and the drop ignored.
  return !name.isEmpty() && IsXyzFileName(SystemFileName(name)) ? name : QString();
}

}  // namespace

// settings is a callable asked for scene options at every draw; an empty one means default
// SceneOptions.
ViewWindow::ViewWindow(const State& state, SceneSettings settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_settings(std::move(settings))
{
  setObjectName(QStringLiteral("ViewWindow"));
  setWindowTitle(QStringLiteral("3-D View"));
  // The main window alone decides when the program ends.
  setAttribute(Qt::WA_QuitOnClose, false);
  m_overlays.trails = false;
  m_frame.usedSlotCount = MaxSlots;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* bar = Named(new QMenuBar(this), "ViewMenuBar");
  column->setMenuBar(bar);
  // The menus must exist before restoreOptions, which reads and sets their check states.
  buildMenus(bar);
  restoreOptions();

  m_canvas = Named(new ViewerWidget(this), "ViewCanvas");
  column->addWidget(m_canvas, 1);
  buildPlaybackBar();
  column->addWidget(m_playbackBar);
  m_statusLine = Named(new ElidedLabel(QString::fromUtf8(HintText), this), "ViewStatus");
  m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_statusLine->setContentsMargins(4, 0, 4, 2);
  column->addWidget(m_statusLine);

  // The canvas shows m_picture, which each drawNow renders into.
  m_canvas->setPicture(&m_picture);
  // A provisional viewport; showEvent and onResize later set the canvas's real size.
  m_camera.setViewport(800, 600);
  resize(800, 700);
  // m_clock supplies the times that followRun gives the throttle.
  m_clock.start();
  buildExportDialogs();
  m_pictureSettingsPanel = new PictureSettingsPanel(this);
  // The panel has already restored the remembered settings, so they apply before the first draw.
  applyPictureSettings(m_pictureSettingsPanel->settings());
  m_measurementPlot = new MeasurementPlotWindow(
      [this]() -> const XyzTrajectory* { return hasTrajectory() ? &*m_trajectory : nullptr; }, this);
  // This comes last because it wires up the canvas, the panel, the plot window and the timers
  // created above.
  connectHandlers();
  KeepPlaceBesideMainWindow(*this, QStringLiteral("ViewWindow"));
  // A trajectory dropped on the window opens in it.
  setAcceptDrops(true);
}

ViewWindow::~ViewWindow() = default;

QList<QAction*> ViewWindow::options() const
{
  // These six actions are the options saved and restored; the other actions are not remembered.
  return {m_perspectiveAction, m_numbersAction, m_axesAction,
          m_boxAction,         m_trailsAction,  m_measurementsAction};
}

void ViewWindow::restoreOptions()
{
  Settings settings;
  for (QAction* option : options())
    option->setChecked(settings.value(OptionKey(*option), option->isChecked()).toBool());
  // The toggle handlers are not connected yet, so camera and overlays are copied from the actions
  // by hand.
  m_camera.setProjection(m_perspectiveAction->isChecked() ? Projection::Perspective
                                                          : Projection::Orthographic);
  m_overlays.numbers = m_numbersAction->isChecked();
  m_overlays.axes = m_axesAction->isChecked();
  m_overlays.box = m_boxAction->isChecked();
  m_overlays.trails = m_trailsAction->isChecked();
}

void ViewWindow::dragEnterEvent(QDragEnterEvent* event)
{
  // Only a drag carrying an extended XYZ file is accepted.
  if (!DroppedTrajectory(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ViewWindow::dropEvent(QDropEvent* event)
{
  const QString name = DroppedTrajectory(event->mimeData());
  if (name.isEmpty()) return;
  event->acceptProposedAction();
  // Opened once the drop is over, so that an error box does not hold up the
  // program the file came from.
  QMetaObject::invokeMethod(this, guardedHandler([this, name] { openTrajectory(SystemFileName(name)); }),
                            Qt::QueuedConnection);
}

void ViewWindow::buildMenus(QMenuBar* bar)
{
  QMenu* file = Named(bar->addMenu(QStringLiteral("File")), "ViewFileMenu");
  m_openTrajectoryAction =
      MakeAction(this, file, "OpenTrajectory", QString::fromUtf8("Open Trajectory\u2026"),
                 QKeySequence(Qt::CTRL | Qt::Key_O));
  m_closeTrajectoryAction = MakeAction(this, file, "CloseTrajectory", QStringLiteral("Close Trajectory"));
  m_loadFrameAction = MakeAction(this, file, "LoadThisFrame", QStringLiteral("Load This Frame"));
  file->addSeparator();
  m_exportPictureAction = MakeAction(this, file, "ExportPicture", QString::fromUtf8("Export Picture\u2026"),
                                     QKeySequence(Qt::CTRL | Qt::Key_E));
  m_exportFramesAction = MakeAction(this, file, "ExportFrames", QString::fromUtf8("Export Frames\u2026"));
  m_exportMovieAction = MakeAction(this, file, "ExportMovie", QString::fromUtf8("Export Movie\u2026"));
  file->addSeparator();
  m_closeAction =
      MakeAction(this, file, "CloseView", QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W));

  QMenu* view = Named(bar->addMenu(QStringLiteral("View")), "ViewViewMenu");
  m_perspectiveAction = MakeAction(this, view, "Perspective", QStringLiteral("Perspective"), {}, true, true);
  m_numbersAction = MakeAction(this, view, "SlotNumbers", QStringLiteral("Slot Numbers"), {}, true);
  m_axesAction = MakeAction(this, view, "Axes", QStringLiteral("Axes"), {}, true);
  m_boxAction = MakeAction(this, view, "BoundingBox", QStringLiteral("Bounding Box"), {}, true);
  m_trailsAction = MakeAction(this, view, "Trails", QStringLiteral("Trails"), {}, true);
  m_measurementsAction =
      MakeAction(this, view, "ShowMeasurements", QStringLiteral("Show Measurements"), {}, true, true);
  view->addSeparator();
  // F and Home answer in the drawing area (keyPressed); the menu shows them.
  m_fitAction = MakeAction(this, view, "Fit", QStringLiteral("Fit"));
  m_fitAction->setShortcut(QKeySequence(Qt::Key_F));
  m_fitAction->setShortcutContext(Qt::WidgetShortcut);
  m_resetAction = MakeAction(this, view, "ResetView", QStringLiteral("Reset View"));
  m_resetAction->setShortcut(QKeySequence(Qt::Key_Home));
  m_resetAction->setShortcutContext(Qt::WidgetShortcut);
  m_pictureSettingsAction =
      MakeAction(this, view, "PictureSettings", QString::fromUtf8("Picture Settings\u2026"));
  view->addSeparator();
  m_keepMeasurementAction = MakeAction(this, view, "KeepMeasurement", QStringLiteral("Keep Measurement"));
  m_keepMeasurementAction->setEnabled(false);  // until gravons of a trajectory's frame are picked
  m_plotOverTimeAction = MakeAction(this, view, "PlotOverTime", QString::fromUtf8("Plot Over Time\u2026"));
}

void ViewWindow::buildPlaybackBar()
{
  m_playbackBar = Named(new QWidget(this), "PlaybackBar");
  auto* row = new QHBoxLayout(m_playbackBar);
  row->setContentsMargins(4, 0, 4, 0);
  // The tool buttons take no focus, so clicking them leaves the keyboard focus where it was.
  auto button = [&](const char* name, const QString& caption, const QString& hint) {
    auto* b = Named(new QToolButton(m_playbackBar), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
  };
  m_firstFrameButton =
      button("FirstFrame", QString::fromUtf8("|\u25C1\u25C1"), QStringLiteral("First frame"));
  m_stepBackButton = button("StepBack", QString::fromUtf8("\u25C1|"), QStringLiteral("One frame back"));
  m_playButton = button("PlayPause", QString::fromUtf8("\u25B6"), QStringLiteral("Play or pause"));
  // Checkable, so clicked(bool) carries the new play state straight to setPlaying.
  m_playButton->setCheckable(true);
  m_stepForwardButton = button("StepForward", QString::fromUtf8("|\u25B7"), QStringLiteral("One frame on"));
  m_lastFrameButton = button("LastFrame", QString::fromUtf8("\u25B7\u25B7|"), QStringLiteral("Last frame"));
  m_frameSlider = Named(new QSlider(Qt::Horizontal, m_playbackBar), "FrameSlider");
  m_frameSlider->setFocusPolicy(Qt::NoFocus);
  row->addWidget(m_frameSlider, 1);
  m_frameLabel = Named(new QLabel(m_playbackBar), "FrameLabel");
  // Sized for the trajectory when one opens, so that the slider keeps its
  // place as the frames go by.
  m_frameLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(m_frameLabel);
  row->addWidget(new QLabel(QStringLiteral("Frames/s"), m_playbackBar));
  m_speedBox = Named(new QSpinBox(m_playbackBar), "PlaySpeed");
  // Starting at 1 keeps 1000 / fps from dividing by zero; 25 fps gives a 40 ms interval, and 120
  // gives 8 ms after integer division.
  m_speedBox->setRange(1, 120);
  m_speedBox->setValue(25);
  row->addWidget(m_speedBox);
  m_loopCheck = Named(new QCheckBox(QStringLiteral("Loop"), m_playbackBar), "Loop");
  row->addWidget(m_loopCheck);
  m_rockCheck = Named(new QCheckBox(QStringLiteral("Rock"), m_playbackBar), "Rock");
  m_rockCheck->setToolTip(QStringLiteral("Play back and forth between the first and the last frame"));
  row->addWidget(m_rockCheck);
  // The playback bar starts hidden.
  m_playbackBar->hide();
}

void ViewWindow::connectHandlers()
{
  connectGuarded(m_openTrajectoryAction, &QAction::triggered, this, &ViewWindow::chooseTrajectory);
  connectGuarded(m_closeTrajectoryAction, &QAction::triggered, this, &ViewWindow::closeTrajectory);
  connectGuarded(m_loadFrameAction, &QAction::triggered, this, &ViewWindow::loadThisFrame);
  connectGuarded(m_exportPictureAction, &QAction::triggered, this, &ViewWindow::exportPicture);
  connectGuarded(m_exportFramesAction, &QAction::triggered, this, &ViewWindow::exportFrames);
  connectGuarded(m_exportMovieAction, &QAction::triggered, this, &ViewWindow::exportMovie);
  // A movie can be made exactly when frames can be exported.
  m_exportMovieAction->setEnabled(m_exportFramesAction->isEnabled());
  connect(m_exportFramesAction, &QAction::enabledChanged, m_exportMovieAction, &QAction::setEnabled);
  connectGuarded(m_closeAction, &QAction::triggered, this, [this] { close(); });
  connectGuarded(m_perspectiveAction, &QAction::toggled, this, [this](bool on) {
    m_camera.setProjection(on ? Projection::Perspective : Projection::Orthographic);
    drawNow();
  });
  // Each action is paired with the Overlays flag it sets, so one loop connects all four.
  const std::pair<QAction*, bool Overlays::*> overlays[] = {{m_numbersAction, &Overlays::numbers},
                                                            {m_axesAction, &Overlays::axes},
                                                            {m_boxAction, &Overlays::box},
                                                            {m_trailsAction, &Overlays::trails}};
  for (const auto& [action, member] : overlays) {
    // The member pointer is copied into the capture because structured bindings cannot be captured
    // before C++20.
    connectGuarded(action, &QAction::toggled, this, [this, member = member](bool on) {
      m_overlays.*member = on;
      // Turning trails on or off starts the recorded trail afresh.
      if (member == &Overlays::trails) m_trails.clear();
      drawNow();
    });
  }
  connectGuarded(m_measurementsAction, &QAction::toggled, this, [this] { drawNow(); });
  // The options as they are left are the next View's.
  for (QAction* option : options()) {
    // A second connection per option saves its new state, separate from the handler that applies
    // it.
    connectGuarded(option, &QAction::toggled, this,
                   [option](bool on) { Settings().setValue(OptionKey(*option), on); });
  }
  connectGuarded(m_fitAction, &QAction::triggered, this, &ViewWindow::fit);
  connectGuarded(m_resetAction, &QAction::triggered, this, &ViewWindow::resetView);
  connectGuarded(m_pictureSettingsAction, &QAction::triggered, this, [this] {
    m_pictureSettingsPanel->show();
    m_pictureSettingsPanel->raise();
  });
  m_pictureSettingsPanel->onChanged = guardedHandler([this](const PictureSettings& settings) {
    applyPictureSettings(settings);
    drawNow();
  });
  connectGuarded(m_keepMeasurementAction, &QAction::triggered, this, &ViewWindow::keepMeasurement);
  connectGuarded(m_plotOverTimeAction, &QAction::triggered, m_measurementPlot,
                 &MeasurementPlotWindow::plotOverTime);

  connectGuarded(m_playButton, &QToolButton::clicked, this, [this](bool on) { setPlaying(on); });
  // Each step returns whether the frame changed, and only then is the new frame shown.
  const std::pair<QToolButton*, bool (TrajectoryPlayback::*)()> steps[] = {
      {m_firstFrameButton, &TrajectoryPlayback::showFirst},
      {m_stepBackButton, &TrajectoryPlayback::stepBack},
      {m_stepForwardButton, &TrajectoryPlayback::stepForward},
      {m_lastFrameButton, &TrajectoryPlayback::showLast}};
  for (const auto& [stepButton, step] : steps) {
    connectGuarded(stepButton, &QToolButton::clicked, this, [this, step = step] {
      // A jump would draw a trail across the frames passed over.
      if (step == &TrajectoryPlayback::showFirst || step == &TrajectoryPlayback::showLast) m_trails.clear();
      if ((m_playback.*step)()) showFrame(m_playback.frame());
      // The playback state is refreshed even when the step did not move.
      showPlaybackState();
    });
  }
  connectGuarded(m_frameSlider, &QSlider::valueChanged, this, [this](int value) {
    // A value equal to the shown frame has nothing to seek, and the trail is kept.
    if (value == m_playback.frame()) return;
    // A jump would draw a trail across the frames passed over.
    m_trails.clear();
    if (m_playback.seek(value)) showFrame(m_playback.frame());
    showPlaybackState();
  });
  connectGuarded(m_speedBox, &QSpinBox::valueChanged, this,
                 [this](int framesPerSecond) { m_playTimer.setInterval(1000 / framesPerSecond); });
  connectGuarded(m_loopCheck, &QCheckBox::toggled, this, [this](bool on) { m_playback.setLoop(on); });
  connectGuarded(m_rockCheck, &QCheckBox::toggled, this, [this](bool on) { m_playback.setRocking(on); });
  m_playTimer.setInterval(1000 / m_speedBox->value());
  connectGuarded(&m_playTimer, &QTimer::timeout, this, &ViewWindow::playTick);
  // An interval of 0 fires whenever the event loop is idle, so an export runs one frame per tick
  // between other events.
  m_exportTimer.setInterval(0);
  connectGuarded(&m_exportTimer, &QTimer::timeout, this, &ViewWindow::exportNextFrame);

  m_canvas->onResize = guardedHandler([this](QSize size) {
    m_camera.setViewport(size.width(), size.height());
    // A hidden window only updates its viewport; showEvent draws when it appears.
    if (isVisible()) drawNow();
  });
  m_canvas->onMousePress = guardedHandler([this](QMouseEvent* e) { mousePressed(e); });
  m_canvas->onMouseMove = guardedHandler([this](QMouseEvent* e) { mouseMoved(e); });
  m_canvas->onMouseRelease = guardedHandler([this](QMouseEvent* e) { mouseReleased(e); });
  m_canvas->onDoubleClick = guardedHandler([this](QMouseEvent* e) { doubleClicked(e); });
  m_canvas->onWheel = guardedHandler([this](double steps, QPointF at) {
    m_camera.zoomByWheelAt(steps, at.x(), at.y());
    drawNow();
  });
  // Not a guardedHandler because the canvas needs to know whether the key was used; if keyPressed
  // throws, used stays false.
  m_canvas->onKey = [this](QKeyEvent* e) {
    bool used = false;
    guarded([&] { used = keyPressed(e); });
    return used;
  };
  // Showing a frame on the screen is part of its cost.
  m_canvas->onPainted = [this](double ms) {
    m_throttle.spent(ms);
    m_drawingMs += ms;
  };
  // Sets the playback controls once before any trajectory is open.
  showPlaybackState();
}

// ---- What the main window tells ----

void ViewWindow::passCommitted()
{
  // A trail point is recorded only for a visible, live, non-figure state with trails on.
  if (m_overlays.trails && !hasTrajectory() && isVisible() && !m_state.FigureView) m_trails.record(m_state);
}

void ViewWindow::followRun()
{
  if (!isVisible() || hasTrajectory()) return;
  // Milliseconds since construction, as the throttle counts them.
  const double now = m_clock.nsecsElapsed() / 1e6;
  // Draws are skipped while the throttle says the last ones cost too much for now.
  if (!m_throttle.due(now)) return;
  m_throttle.started(now);
  drawNow();
}

void ViewWindow::showState(bool replaced)
{
  // A replaced state or a switch in figure view makes the old trail meaningless. Selection and
  // framing are reset only when the live state is what is shown.
  if (replaced || m_state.FigureView != m_lastFigureView) {
    m_trails.clear();
    if (!hasTrajectory()) {
      clearSelection();
      m_framed = false;
    }
  }
  if (!isVisible() || hasTrajectory()) return;
  // A state shown on purpose is drawn at once, whatever the throttle had been waiting for.
  m_throttle.reset();
  drawNow();
}

void ViewWindow::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  guarded([this] {
    // The canvas has its real size by now, so the camera follows it before the first draw.
    m_camera.setViewport(m_canvas->width(), m_canvas->height());
    drawNow();
  });
}

void ViewWindow::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  guarded([this] {
    // Playback, any running export and the selection all end when the window hides.
    setPlaying(false);
    endExport();
    clearSelection();
    // A window of its own, which would stay behind on the desktop.
    m_pictureSettingsPanel->hide();
  });
}

// ---- Drawing ----

const State& ViewWindow::shownState() const
{
  // A trajectory's current frame replaces the live state whenever one is open.
  return hasTrajectory() ? m_frame : m_state;
}

bool ViewWindow::showsFigure() const
{
  return !hasTrajectory() && m_state.FigureView;
}

SceneOptions ViewWindow::sceneOptions() const
{
  // An empty settings callable gives default options.
  SceneOptions options = m_settings ? m_settings() : SceneOptions{};
  // A trajectory's frame says in which mode it was recorded.
  if (hasTrajectory() && m_frameHeader.hasMode)
    options.mode = m_frameHeader.taoscope ? ColourMode::Taoscope : ColourMode::Gravoscope;
  // The radius chosen by frameScene applies to every draw until the next framing.
  options.sphereRadius = m_sphereRadius;
  // The picture settings are laid over the scene options last.
  return SceneOptionsWith(options, m_pictureSettings);
}

void ViewWindow::applyPictureSettings(const PictureSettings& settings)
{
  m_pictureSettings = settings;
  // The window's picture is never transparent: that is for exports.
  m_style.background = settings.background;
}

void ViewWindow::frameScene()
{
  // Remembered so that drawNow can tell when the figure view switches and frame again.
  m_lastFigureView = showsFigure();
  m_sphereRadius = AutoSphereRadius(shownState());
  // The angles always come from the live state's view, even while a trajectory frame is shown.
  m_camera.setAngles(m_state.View.Theta, m_state.View.Psi, m_state.View.Phi);
  m_camera.setPan(0, 0);
  m_framed = true;
  // The camera is fitted to a scene built without trails.
  FitScene(m_camera, BuildViewerScene(shownState(), sceneOptions()));
}

void ViewWindow::drawNow()
{
  QElapsedTimer cost;
  cost.start();
  // The camera is framed on the first draw, after resetView, and whenever figure view flips.
  if (!m_framed || showsFigure() != m_lastFigureView) frameScene();
  m_scene = BuildViewerScene(shownState(), sceneOptions(), m_overlays.trails ? &m_trails : nullptr);
  const std::size_t picked = m_selection.picked().size();
  // Picks whose slot is no longer in the scene are dropped, and a drop is reported as a selection
  // change.
  m_selection.retain([this](int slot) { return m_scene.findSlot(slot) != nullptr; });
  if (m_selection.picked().size() != picked) selectionChanged();
  // The measured overlay is refreshed before ProjectViewerScene, which takes m_overlays.
  showMeasurement();
  m_projected = ProjectViewerScene(m_scene, m_camera, m_overlays);
  // Selection marks go on the projected spheres, after projection.
  MarkSelected(m_projected, m_selection);
  RenderProjectedScene(m_projected, m_style, m_picture);
  ++m_framesDrawn;
  updateStatus();
  m_canvas->update();
  // The cost covers building, projecting and rendering, and is fed to the throttle and the running
  // total.
  const double ms = cost.nsecsElapsed() / 1e6;
  m_throttle.spent(ms);
  m_drawingMs += ms;
}

void ViewWindow::fit()
{
  // Fit keeps the camera's angles and fits only the current scene, unlike resetView.
  FitScene(m_camera, m_scene);
  drawNow();
}

void ViewWindow::resetView()
{
  // Clearing m_framed makes the next drawNow run frameScene, which resets angles, pan and sphere
  // radius.
  m_framed = false;
  drawNow();
}

void ViewWindow::showMeasurement()
{
  // With Show Measurements off, the overlay measures nothing, though the picks stay.
  m_overlays.measured = m_measurementsAction->isChecked() ? m_selection.picked() : std::vector<int>{};
  // The label reads as the status line does; the separator is taken now, so
  // that an export's frames keep the one they were started with.
  m_overlays.measureText = [separator = DecimalSeparator()](const std::vector<SceneSphere>& measured) {
    std::vector<MeasuredPoint> points;
    // Only slot and centre are known here; the third field is left at its default.
    for (const SceneSphere& s : measured) points.push_back({s.slot, s.centre, {}});
    return MeasureOf(points, separator).shown();
  };
}

QString ViewWindow::statusText() const
{
  return m_statusLine->fullText();
}

void ViewWindow::updateStatus()
{
  std::vector<MeasuredPoint> points;
  for (int slot : m_selection.picked()) {
    // In figure view the positions come from the scene's spheres, and slots missing from the scene
    // are skipped; otherwise MeasuredGravon takes them from the shown state.
    if (showsFigure()) {
      if (const SceneSphere* sphere = m_scene.findSlot(slot)) points.push_back({slot, sphere->centre, {}});
    } else {
      points.push_back(MeasuredGravon(shownState(), slot));
    }
  }
  const std::string text = MeasurementText(points, DecimalSeparator());
  const QString shown = text.empty() ? QString::fromUtf8(HintText) : QString::fromStdString(text);
  m_statusLine->setFullText(shown);
}

// ---- Mouse and keys ----

void ViewWindow::mousePressed(QMouseEvent* event)
{
  // The press point anchors the click slop, and the last point measures each drag step.
  m_pressAt = m_lastAt = event->position();
  m_dragging = false;
}

void ViewWindow::mouseMoved(QMouseEvent* event)
{
  const QPointF at = event->position();
  const QPointF step = at - m_lastAt;
  if (event->buttons() & Qt::LeftButton) {
    const QPointF moved = at - m_pressAt;
    // A left drag starts only once the pointer has moved more than ClickSlop from the press along
    // x or y; after that, every move turns the camera.
    if (!m_dragging && std::abs(moved.x()) <= ClickSlop && std::abs(moved.y()) <= ClickSlop) return;
    m_dragging = true;
    // The camera turns by the step since the last handled move, not since the press.
    m_camera.turnByDrag(step.x(), step.y());
  } else if (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) {
    m_dragging = true;
    // Right and middle buttons pan at once, with no slop.
    m_camera.pan(step.x(), step.y());
  } else {
    // A move with no button pressed changes nothing, not even m_lastAt.
    return;
  }
  m_lastAt = at;
  drawNow();
}

void ViewWindow::mouseReleased(QMouseEvent* event)
{
  // Only a left release that was neither a drag nor the end of a double click counts as a click.
  const bool click = event->button() == Qt::LeftButton && !m_dragging && !m_afterDoubleClick;
  m_afterDoubleClick = false;
  m_dragging = false;
  if (click) pick(event->position(), event->modifiers() & Qt::ShiftModifier);
}

void ViewWindow::doubleClicked(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) return;
  // Set so that the release following the double click does not also pick.
  m_afterDoubleClick = true;
  const QPoint at = event->position().toPoint();
  if (const ProjectedSphere* sphere = PickSphere(m_projected, at.x(), at.y())) {
    // The camera centres on the scene sphere that the projected sphere came from.
    m_camera.centreOn(m_scene.spheres.at(sphere->sceneIndex).centre);
    drawNow();
  }
}

void ViewWindow::pick(QPointF at, bool adding)
{
  const QPoint pixel = at.toPoint();
  const ProjectedSphere* sphere = PickSphere(m_projected, pixel.x(), pixel.y());
  // A click on empty space leaves the selection as it is.
  if (!sphere) return;
  // Shift toggles the one slot; a plain click goes to the selection's own click rule.
  if (adding)
    m_selection.toggle(sphere->slot);
  else
    m_selection.click(sphere->slot);
  selectionChanged();
  drawNow();
}

void ViewWindow::clearSelection()
{
  // Clearing an empty selection sends no notification.
  if (m_selection.empty()) return;
  m_selection.clear();
  selectionChanged();
}

void ViewWindow::selectionChanged()
{
  // Figure view reports an empty selection, whatever has been picked there.
  if (onSelectionChanged) onSelectionChanged(showsFigure() ? std::vector<int>{} : m_selection.picked());
  // Keep Measurement is enabled only with a trajectory open and a pick count that MeasureKindOf
  // accepts.
  m_keepMeasurementAction->setEnabled(hasTrajectory() && MeasureKindOf(m_selection.picked().size()));
}

void ViewWindow::keepMeasurement()
{
  const std::optional<MeasureKind> kind = MeasureKindOf(m_selection.picked().size());
  // The kept measure names the picked slots, so the plot can follow them through the trajectory.
  if (hasTrajectory() && kind) m_measurementPlot->keep(Measure{*kind, m_selection.picked()});
}

bool ViewWindow::keyPressed(QKeyEvent* event)
{
  // Shift is passed on to ApplyViewerKey with the key.
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  std::optional<ViewerKey> key;
  switch (event->key()) {
    case Qt::Key_Left:
      key = ViewerKey::Left;
      break;
    case Qt::Key_Right:
      key = ViewerKey::Right;
      break;
    case Qt::Key_Up:
      key = ViewerKey::Up;
      break;
    case Qt::Key_Down:
      key = ViewerKey::Down;
      break;
    // Plus and Equal both zoom in, so the key works without Shift; Minus and Underscore likewise
    // zoom out.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      key = ViewerKey::ZoomIn;
      break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      key = ViewerKey::ZoomOut;
      break;
    case Qt::Key_F:
      fit();
      return true;
    case Qt::Key_Home:
      resetView();
      return true;
    case Qt::Key_Escape:
      clearSelection();
      drawNow();
      return true;
    // Returning false tells the canvas the key was not used.
    default:
      return false;
  }
  // Arrow and zoom keys reach here with key set; every other case has already returned.
  ApplyViewerKey(m_camera, *key, shift);
  drawNow();
  return true;
}

}  // namespace korvaline

#pragma once
// View > "3-D View": the configuration (or the figure) as shaded spheres in a
// window of its own, turned, moved and zoomed with the mouse and the keys;
// gravons picked by clicking, with their values, distance, angle and dihedral
// in the status line and the measurement drawn in the picture; extended-XYZ
// trajectories played frame by frame; the
// picture and a trajectory's frames exported (as pictures or as a movie).
//
// The scene, the camera, the picking and the drawing are Qt-free
// (view/viewer/); this window turns events into calls of them and shows the
// picture the software renderer draws.
//
// During a run the main window hands over every committed pass (trails) and
// the passes it shows; the View draws one of those only when its frame
// throttle allows (view/viewer/FrameThrottle.h), so that drawing takes at
// most a twentieth of the thread's time, and always draws the state a run
// ends with. While a trajectory is open the View shows its frames instead
// of the configuration.
//
// Controls are named as qt/CONTROLS.md lists them; every handler runs
// inside a guard (qt/shared/Guarded.h).

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "files/MovieWriter.h"
#include "files/XyzTrajectory.h"
#include "session/TrajectoryPlayback.h"
#include "view/viewer/Camera.h"
#include "view/viewer/FrameThrottle.h"
#include "view/viewer/PictureSettings.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/RgbaImage.h"
#include "view/viewer/Selection.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/TrailBuffer.h"
#include "view/viewer/ViewerScene.h"

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QMenuBar;
class QProgressDialog;
class QSlider;
class QSpinBox;
class QToolButton;

namespace korvaline {

class ElidedLabel;
class MeasurementPlotWindow;
class PictureSettingsPanel;
class ViewerWidget;

class ViewWindow : public QWidget {
  Q_OBJECT
 public:
  // The colours and fixed marks the main window's switches ask for (mode,
  // Construction); asked before every frame of the configuration.
  using SceneSettings = std::function<viewer::SceneOptions()>;
  ViewWindow(const State& state, SceneSettings settings, QWidget* parent = nullptr);
  ~ViewWindow() override;

  // ---- what the main window tells the View -----------------------------------

  // A pass was committed: the trails, when shown, take its positions.
  void passCommitted();
  // A pass is shown during a run: drawn when the frame throttle allows.
  void followRun();
  // The configuration is shown anew (a run ended, an edit, a load): drawn
  // now. With `replaced` another configuration took its place: trails and
  // picks start afresh and the view frames it.
  void showState(bool replaced);

  // Called with the picked slots whenever they change (the main window
  // highlights their rows); empty when none or when the View closes.
  std::function<void(const std::vector<int>& picked)> onSelectionChanged;
  // "Load This Frame": the main window makes frame `frame` of `trajectory`
  // its configuration.
  std::function<void(const XyzTrajectory& trajectory, int frame)> onLoadFrame;

  // ---- trajectories ---------------------------------------------------------------

  // Opens `path` and shows its frame 0. Throws XyzError or InOutError; the
  // View is then as it was.
  void openTrajectory(const std::string& path);
  // Back to the configuration.
  void closeTrajectory();
  // Plays the open trajectory from the frame shown (from frame 0 when that
  // is the last), as the play button does.
  void play();
  bool hasTrajectory() const { return m_trajectory.has_value(); }
  const TrajectoryPlayback& playback() const { return m_playback; }
  // The trajectory's shown frame (meaningful while one is open).
  const Configuration& shownFrame() const { return m_frame; }

  // ---- for tests and tools ---------------------------------------------------------

  const viewer::Camera& camera() const { return m_camera; }
  const viewer::Selection& selection() const { return m_selection; }
  const viewer::ProjectedScene& projectedScene() const { return m_projected; }
  const viewer::RgbaImage& picture() const { return m_picture; }
  QString statusText() const;
  ViewerWidget* canvas() const { return m_canvas; }
  // Frames drawn since the window was made, and the milliseconds spent
  // drawing and painting them.
  int framesDrawn() const { return m_framesDrawn; }
  double drawingMs() const { return m_drawingMs; }
  // Whether "Export Frames…" or "Export Movie…" is still writing.
  bool exporting() const { return m_export != nullptr; }
  // View > "Picture Settings…": the View draws with their background, sphere
  // size and colours; its exports follow all of them.
  const viewer::PictureSettings& pictureSettings() const { return m_pictureSettings; }
  // The plot over time of the kept measurements (hidden until asked for).
  MeasurementPlotWindow* measurementPlot() const { return m_measurementPlot; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // An extended XYZ file dropped on the window opens as a trajectory.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Construction.
  void buildMenus(QMenuBar* bar);
  void buildPlaybackBar();
  void connectHandlers();
  // The View menu's check marks, and their state as they were left last
  // (qt/shared/Settings.h).
  QList<QAction*> options() const;
  void restoreOptions();

  // Drawing.
  // What is drawn: the trajectory's frame, or the main window's state.
  const State& shownState() const;
  bool showsFigure() const;
  viewer::SceneOptions sceneOptions() const;
  void applyPictureSettings(const viewer::PictureSettings& settings);
  void drawNow();
  void frameScene();
  void resetView();
  void fit();
  void updateStatus();
  // The picks to measure in the picture, when "Show Measurements" is on.
  void showMeasurement();

  // Mouse and keys.
  void mousePressed(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  void mouseReleased(QMouseEvent* event);
  void doubleClicked(QMouseEvent* event);
  bool keyPressed(QKeyEvent* event);
  void pick(QPointF at, bool adding);
  void clearSelection();
  void selectionChanged();
  // "Keep Measurement": the picked gravons' distance, angle or dihedral to
  // the plot over time.
  void keepMeasurement();

  // Trajectories (ViewWindowTrajectory.cpp).
  void chooseTrajectory();
  void showFrame(int frame);
  void playTick();
  void setPlaying(bool playing);
  void showPlaybackState();
  void sizeFrameLabel();
  void loadThisFrame();

  // Exports (ViewWindowExport.cpp).
  void buildExportDialogs();
  void exportPicture();
  void exportFrames();
  void exportMovie();
  void exportNextFrame();
  void endExport();

  const State& m_state;
  SceneSettings m_settings;

  viewer::Camera m_camera;
  viewer::Overlays m_overlays;
  viewer::RenderStyle m_style;
  viewer::PictureSettings m_pictureSettings;
  Extended m_sphereRadius = 0;  // kept while a configuration is shown, so spheres do not breathe
  viewer::TrailBuffer m_trails;
  viewer::Selection m_selection;
  // Under 4% of the thread: with what drawing costs besides itself (the
  // caches it takes from the passes, the showing) a run keeps over 90% of
  // its pace.
  viewer::FrameThrottle m_throttle{0.035};
  viewer::ViewerScene m_scene;
  viewer::ProjectedScene m_projected;
  viewer::RgbaImage m_picture;
  QElapsedTimer m_clock;  // the throttle's time
  bool m_framed = false;  // the view has been framed on what it shows
  bool m_lastFigureView = false;
  int m_framesDrawn = 0;
  double m_drawingMs = 0;

  // The mouse: where the left button went down and where the last move was.
  QPointF m_pressAt, m_lastAt;
  bool m_dragging = false;
  bool m_afterDoubleClick = false;

  // The open trajectory and its shown frame.
  std::optional<XyzTrajectory> m_trajectory;
  State m_frame;
  XyzFrameHeader m_frameHeader;
  TrajectoryPlayback m_playback;
  QTimer m_playTimer;

  // The frames being exported: which, under which names, how far, and the
  // view they are drawn with.
  struct FrameExport {
    std::vector<int> frames;
    std::vector<std::string> names;
    std::size_t next = 0;
    viewer::Camera camera;
    viewer::Overlays overlays;
    viewer::SceneOptions options;
    QProgressDialog* progress = nullptr;
    // A movie takes the frames instead of numbered pictures; unfinished, it
    // leaves no file.
    std::unique_ptr<MovieWriter> movie;
    viewer::RenderStyle style;
    int supersample = 1;
    // The picture of frames[next], drawn on a thread of its own while the
    // one before it is encoded or written. The frames are read here, on the
    // window's thread, as play reads them.
    std::future<viewer::RgbaImage> drawing;
  };
  std::unique_ptr<FrameExport> m_export;
  QTimer m_exportTimer;

  ViewerWidget* m_canvas = nullptr;
  ElidedLabel* m_statusLine = nullptr;
  QWidget* m_playbackBar = nullptr;
  QToolButton *m_playButton = nullptr, *m_stepBackButton = nullptr, *m_stepForwardButton = nullptr;
  QToolButton *m_firstFrameButton = nullptr, *m_lastFrameButton = nullptr;
  QSlider* m_frameSlider = nullptr;
  QLabel* m_frameLabel = nullptr;
  QSpinBox* m_speedBox = nullptr;
  QCheckBox* m_loopCheck = nullptr;
  QCheckBox* m_rockCheck = nullptr;
  QAction *m_openTrajectoryAction = nullptr, *m_closeTrajectoryAction = nullptr, *m_loadFrameAction = nullptr;
  QAction *m_exportPictureAction = nullptr, *m_exportFramesAction = nullptr, *m_closeAction = nullptr;
  QAction* m_exportMovieAction = nullptr;
  QAction *m_perspectiveAction = nullptr, *m_numbersAction = nullptr, *m_axesAction = nullptr;
  QAction *m_boxAction = nullptr, *m_trailsAction = nullptr, *m_fitAction = nullptr, *m_resetAction = nullptr;
  QAction* m_measurementsAction = nullptr;
  QAction* m_pictureSettingsAction = nullptr;
  PictureSettingsPanel* m_pictureSettingsPanel = nullptr;
  QAction *m_keepMeasurementAction = nullptr, *m_plotOverTimeAction = nullptr;
  MeasurementPlotWindow* m_measurementPlot = nullptr;
  QDialog* m_pictureSizeDialog = nullptr;
  QSpinBox *m_pictureWidthBox = nullptr, *m_pictureHeightBox = nullptr;
  QDialog* m_framesDialog = nullptr;
  QSpinBox* m_everyBox = nullptr;
  QDialog* m_movieDialog = nullptr;
  QSpinBox *m_movieFpsBox = nullptr, *m_movieEveryBox = nullptr, *m_movieWidthBox = nullptr;
  QSpinBox *m_movieHeightBox = nullptr, *m_movieSupersampleBox = nullptr;
};

}  // namespace korvaline

#pragma once
// The main window: the picture, the bottom panel with the listing, the
// commentary, the file name and the control panel, and the menus. Handlers
// turn window events into calls of the core and show what they changed.
//
// Every handler runs inside a guard (qt/shared/Guarded.h): an error it throws ends
// it at the failing step and is shown in the error report. The window owns
// the editor dialog and the About box; the editor asks the window for the
// mode (isTaoscope). Controls keep their design names as object names, and
// qt/CONTROLS.md maps each one to its member and handler here.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/State.h"
#include "core/explore/Relax.h"
#include "session/History.h"
#include "session/Shown.h"
#include "session/ViewControls.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;

namespace korvaline {

class CircleShape;
class DoubleClickLabel;
class EnergyPlotWindow;
class MinimaWindow;
class ListingModel;
class PictureWidget;
class QImageCanvas;
class RecentFiles;
class AboutBox;
class EditorDialog;
class TrajectoryRecording;
class ViewWindow;
class XyzTrajectory;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(State& state, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up, run once before the window is first shown: the view's start
  // values, then the last configuration (or the figure). An error is
  // reported and skips the remaining steps.
  void startUp();
  // Start-up with a file named on the command line (MainWindowStartUp.cpp): a
  // configuration opened as Open opens it, in place of the last one, or an
  // extended XYZ file imported as Import XYZ imports it. When that fails,
  // the window shows what start-up shows without it, and the error is
  // reported as Open reports it when the event loop next runs (over the
  // window, once shown).
  void startUpOpening(const std::string& file);

  // Whether "Taoscope" is selected: the mode of the passes, of the scene's
  // colours and of the editor's grid and potential plot.
  bool isTaoscope() const;
  // redraw: the figure in figure view, else the scene.
  void redraw();
  // The listing's text of a cell of the 4 x 61 grid (tests and tools).
  QString listingText(int column, int row) const;
  // The picture area: from the top-left corner to the window's width and the
  // top of the bottom panel.
  PictureArea pictureArea() const;

  // Shows the 3-D View with the extended-XYZ trajectory `path` open in it
  // (the command line's "korvaline FILE.xyz"). An error is reported and
  // leaves the View as it was; returns whether the trajectory opened.
  bool openTrajectoryInView(const QString& path);

  // The additions, each made when its menu item is first used.
  ViewWindow* viewWindow() const { return m_viewWindow; }
  EnergyPlotWindow* energyPlot() const { return m_energyPlot; }
  TrajectoryRecording* trajectoryRecording() const { return m_recording; }
  RecentFiles* recentFiles() const { return m_recentFiles; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Construction (MainWindowUi.cpp).
  void buildMenus();
  void buildPanel();
  void buildControlPanel();
  void setTabOrder();
  void connectHandlers();

  // Start-up (MainWindow.cpp).
  void runStartUp();

  // Shows what a command changed (session/Shown.h).
  void showChanges(const Shown& shown);

  // Drawing and showing.
  int panelTop() const;
  SceneSwitches sceneSwitches() const;
  DrawContext drawContext();
  void drawSceneNow();
  void FillListing();
  void showParameters();
  void readParameterField(QLineEdit* field);
  void setConfigurationControls(bool enabled);

  // The run and its controls (MainWindowRun.cpp). The timer drives whatever
  // is running: the passes of a run or the steps of a relaxation.
  void toggleRun();
  void runPasses();
  void runOnePass();
  // Ends a run or a relaxation: no step scheduled any more, the idle look,
  // the last state shown.
  void endRunning();
  // Shows the pass just made: the pass count (when shown), the picture and,
  // when asked, the listing.
  void showPass(bool withListing);
  // At the end of a run: the last pass, if not shown yet, and the listing.
  void showLastPass();
  void enterIdleLook();
  void enterRunningLook();
  void zeroVelocities();
  void togglePassCountDisplay();

  // The picture and the view controls (MainWindowCommands.cpp).
  void paintPicture();
  void applyWindowSize();
  void spinTick();
  void pictureMouseDown(Qt::MouseButton button, QPoint at);
  void pictureMouseUp(Qt::MouseButton button, QPoint at);
  void setStepSizes(int position);
  void toggleSpin();
  void toggleNumbers();
  void moveToCenter();
  void rotate(RotationButton button);
  void stopSpin();
  void zoomOut();
  void zoomIn();
  void pan(PanDirection direction);
  void toggleListingMode();

  // Figure commands.
  void showSpiral();
  void showTaons();

  // File commands, commentary, help.
  void newConfiguration();
  void openConfiguration();
  // Open with the file name given (Open's dialog, a recent file).
  void openConfigurationFile(const std::string& name);
  void saveConfiguration();
  void saveConfigurationAs();
  // Save dialog; on a chosen name: FileName and the file name field take
  // it, the configuration is written and the start file names it. False on
  // cancel.
  bool saveUnderChosenName();
  // The design's question when the memo is left after a change.
  void offerToSaveCommentary();
  // The same question before something that would replace text the user
  // typed (a new configuration, another file, closing). Throws when the
  // answer was Yes and the save failed: what asked does not go on, and the
  // text stays.
  void offerToSaveTypedCommentary();
  // The memo's text as the commentary file has it: no-break spaces and line
  // separators as typed, paragraphs ended by "\n".
  QString commentaryText() const;
  void showEnglishHelp();
  void showRussianHelp();
  void showPolishHelp();
  void showAbout();

  // Energy plot, trajectories, import, recent files (MainWindowExtras.cpp).
  void showEnergyPlot();
  void toggleTrajectoryRecording();
  void importXyz();
  void chooseCommentaryCodePage(LegacyCodePage page);
  // After every pass of a run: the energy plot and the recording.
  void afterPass();
  void rememberRecentFile(const std::string& name);

  // The 3-D View and the picture's file (MainWindowView.cpp).
  void connectViewWindowActions();
  void showViewWindow();
  ViewWindow& ensureViewWindow();
  // What showChanges shows in the View: the configuration anew.
  void showChangesInView(const Shown& shown);
  void loadTrajectoryFrame(const XyzTrajectory& trajectory, int frame);
  void highlightListingRows(const std::vector<int>& picked);
  // File > "Save Picture…": the picture as shown, as a PNG file.
  void savePicture();
  // Relax and Open Minima (MainWindowExplore.cpp).
  void connectExploreHandlers();
  void relax();
  // One step of the relaxation in progress, shown as a pass is.
  void relaxOneStep();
  // The relaxation ends (by itself, or by Stop when `stopAsked`): the window
  // goes idle and tells how it ended; a floating-point error is then thrown
  // on to the error report.
  void finishRelaxation(bool stopAsked);
  // A configuration took the place of the one being relaxed: the relaxation
  // ends without a word.
  void dropRelaxation();
  // The pass count label as it was before the last relaxation's outcome.
  void clearRelaxOutcome();
  void openMinima();

  State& m_state;
  // The window's own switches: the pass count shown during a run, and a
  // commentary edited since it was loaded or saved.
  bool m_showPassCount = false;
  bool m_commentChanged = false;
  // Typed since loaded or saved: a loaded commentary is a change as the
  // design counts them, but only typed text is asked about before it would
  // be replaced.
  bool m_commentTyped = false;
  bool m_showingCommentary = false;  // while the memo takes a loaded text
  // The encoding of the commentary's file: its Windows code page, or none
  // for UTF-8.
  std::optional<LegacyCodePage> m_commentEncoding;
  // The commentary as loaded or last saved, whose bytes a save keeps where
  // the text was not changed.
  Commentary m_commentAsRead;

  // The picture and the bottom panel.
  PictureWidget* m_picture = nullptr;
  QWidget* m_bottomPanel = nullptr;
  QTabWidget* m_tabs = nullptr;
  QTableView* m_listingTable = nullptr;
  ListingModel* m_listing = nullptr;
  QPlainTextEdit* m_commentEdit = nullptr;
  QLineEdit* m_fileNameField = nullptr;
  QRadioButton* m_gravoscopeButton = nullptr;
  QRadioButton* m_taoscopeButton = nullptr;

  // The control panel.
  QFrame* m_controlPanel = nullptr;
  QCheckBox* m_constructionCheck = nullptr;
  QCheckBox* m_diagonalCheck = nullptr;
  QLineEdit* m_dtField = nullptr;
  QLineEdit *m_a3Field = nullptr, *m_b3Field = nullptr, *m_c3Field = nullptr, *m_d3Field = nullptr;
  QToolButton* m_zeroVelocitiesButton = nullptr;
  QCheckBox* m_showListingCheck = nullptr;
  DoubleClickLabel* m_passCountLabel = nullptr;
  QSlider* m_stepSizeSlider = nullptr;
  QToolButton *m_zoomOutButton = nullptr, *m_zoomInButton = nullptr;
  QToolButton *m_turnXBackButton = nullptr, *m_turnXForwardButton = nullptr;
  QToolButton *m_turnYBackButton = nullptr, *m_turnYForwardButton = nullptr;
  QToolButton *m_turnZLeftButton = nullptr, *m_turnZRightButton = nullptr;
  QToolButton* m_stopSpinButton = nullptr;
  CircleShape* m_idleLamp = nullptr;  // lit while no run goes on
  CircleShape* m_runLamp = nullptr;   // lit during a run
  QPushButton* m_goButton = nullptr;
  QCheckBox* m_warmCheck = nullptr;
  QCheckBox* m_coolCheck = nullptr;
  // Parameter sets that no computation reads, and controls that belong to
  // them; hidden, but loaded, saved and shown like the others.
  QLineEdit *m_a1Field = nullptr, *m_b1Field = nullptr;
  QLineEdit *m_a2Field = nullptr, *m_b2Field = nullptr, *m_c2Field = nullptr, *m_d2Field = nullptr;
  QLineEdit *m_slots1To20Field = nullptr, *m_slots21To40Field = nullptr, *m_slots41To60Field = nullptr;
  QLineEdit* m_spareField = nullptr;
  QCheckBox *m_peOutCheck = nullptr, *m_pes1OutCheck = nullptr, *m_pes2OutCheck = nullptr;

  // Menus and their items.
  QAction *m_newAction = nullptr, *m_openAction = nullptr, *m_saveAction = nullptr, *m_saveAsAction = nullptr;
  QAction *m_importXyzAction = nullptr, *m_recordTrajectoryAction = nullptr, *m_exitAction = nullptr;
  // File > "Commentary Code Page": one checkable item per page.
  std::vector<std::pair<LegacyCodePage, QAction*>> m_codePageActions;
  QMenu* m_showImagesMenu = nullptr;
  QAction *m_taonsAction = nullptr, *m_spiralAction = nullptr;
  QAction *m_spinAction = nullptr, *m_numbersAction = nullptr, *m_moveToCenterAction = nullptr;
  QAction* m_energyPlotAction = nullptr;
  QAction *m_viewWindowAction = nullptr, *m_savePictureAction = nullptr;
  QAction *m_relaxAction = nullptr, *m_openMinimaAction = nullptr;
  QMenu* m_panMenu = nullptr;  // never shown; its items answer their shortcuts
  QAction *m_panLeftAction = nullptr, *m_panRightAction = nullptr, *m_panUpAction = nullptr,
          *m_panDownAction = nullptr;
  QAction *m_englishHelpAction = nullptr, *m_russianHelpAction = nullptr, *m_polishHelpAction = nullptr;
  QAction* m_aboutAction = nullptr;
  // Enter and Esc for the Go button: it is the default button while idle and
  // the cancel button during a run.
  QAction *m_goKeyAction = nullptr, *m_stopKeyAction = nullptr;

  EditorDialog* m_editor = nullptr;
  AboutBox* m_aboutBox = nullptr;
  QTimer m_runTimer;           // schedules the passes of a run on the event loop
  QTimer m_spinTimer;          // the 300 ms view timer
  QElapsedTimer m_shownClock;  // since the last pass shown during a run
  int m_frameInterval = 16;    // ms between passes shown: the screen's rate
  bool m_passUnshown = false;  // the latest pass is not shown yet
  std::int32_t m_passCounter = 0;
  std::unique_ptr<QImageCanvas> m_canvas;
  EnergyPlotWindow* m_energyPlot = nullptr;  // made when first shown
  ViewWindow* m_viewWindow = nullptr;        // made when first shown
  TrajectoryRecording* m_recording = nullptr;
  RecentFiles* m_recentFiles = nullptr;
  // The relaxation in progress (none during a run or when idle); it runs
  // with running true, as a run does, so that whatever a run disables is
  // disabled during it too.
  std::unique_ptr<Relaxation> m_relaxation;
  bool m_relaxationStopAsked = false;
  // The pass count label's text and tooltip while it shows a relaxation's
  // outcome instead.
  std::optional<std::pair<QString, QString>> m_passCountBeforeRelaxing;
  MinimaWindow* m_minimaWindow = nullptr;  // made when first used

  // The window that grows, the places it remembers and the files dropped on
  // it (MainWindowUi.cpp, MainWindowStartUp.cpp, MainWindow.cpp).
 public:
  // Gives the window the size, place and state it was closed in, with the
  // splitter and Show Listing as they were (qt/shared/Settings.h); false,
  // the design size kept, when no place was remembered. Run before the
  // window is first shown.
  bool restorePlaces();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The picture and the bottom panel at the design size, before the window
  // is shown.
  void layOutAtDesignSize();
  // The bottom panel at its height: the control panel keeps its design size
  // at the right; the tabs (and the listing in them) and the file name
  // field take what the panel has beyond its design height.
  void layOutBottomPanel();
  // What restorePlaces gives back, remembered as the window closes; the
  // tool windows are closed, remembering theirs.
  void rememberPlaces();
  // A file dropped on the window: a configuration is opened as Open opens
  // it, an extended XYZ file imported as Import XYZ imports it.
  void openDroppedFile(const QString& name);
  // Import XYZ after its dialog (MainWindowExtras.cpp).
  void importXyzFile(const std::string& name);
  QSplitter* m_splitter = nullptr;  // between the picture and the bottom panel

  // Undo and redo of the shown configuration, the question before it is
  // replaced or the program ends, and the menus from the keyboard
  // (MainWindowCommands.cpp).
  void undo();
  void redo();
  // Shows what Undo or Redo brought back.
  void showUndone(const Shown& shown);
  // A command begins the step `name` of the history; the configuration now
  // is what Undo brings back. A step still going (a run's) ends first. An
  // empty name is a run's: it is named by its passes when it ends.
  void beginStep(const std::string& name);
  // The step begun last ends: recorded when it changed the configuration.
  // A run or a relaxation that goes on after a command made during it
  // begins a step of its own again.
  void endStep();
  // The configuration is what its file holds: a new history, not modified.
  void restartHistory();
  // Undo and Redo name their steps; both are disabled while anything runs.
  void showEditActions();
  // "Save changes to NAME?" when the configuration differs from its file
  // (Save, Discard, Cancel). Returns whether what asked goes on: not after
  // Cancel, nor after a save that was cancelled; a save that fails throws.
  bool askToSaveChanges();
  // The name the question gives the configuration.
  QString configurationName() const;
  struct PendingStep {
    std::string name;
    ShownConfiguration before;
  };
  History m_history;
  std::optional<PendingStep> m_pendingStep;
  QMenu* m_editMenu = nullptr;
  QAction *m_undoAction = nullptr, *m_redoAction = nullptr;
  QAction* m_menuKeyAction = nullptr;  // F10: the menu bar's first menu
};

}  // namespace korvaline

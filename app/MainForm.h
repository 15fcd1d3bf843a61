#pragma once
// The main window: the picture, the bottom panel with the listing, the
// commentary, the file name and the control panel, and the menus. Handlers
// turn window events into calls of the core and show what they changed.

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>
#include <string>

#include "core/State.h"
#include "view/ViewControls.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTableView;
class QToolButton;

namespace korvaline {

class CircleShape;
class EnergyPlotWindow;
class QImageCanvas;
class DoubleClickLabel;
class ListingModel;
class PictureWidget;
class RecentFiles;
class TEditDlg;
class TAboutBox;
class TrajectoryRecording;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(State& state, QWidget* parent = nullptr);
  ~TMainForm() override;

  State& state() { return m_state; }
  void setDialogs(TEditDlg* editDlg, TAboutBox* aboutBox);

  // Start-up, run once before the window is first shown. An error escaping
  // it skips its remaining steps; the caller reports it.
  void FormCreate();

  // Redraw: the figure in figure view, else the scene.
  void Redraw();
  void FillListing();
  void WriteParameterFields();
  bool isRunning() const { return !m_state.Stopped && m_runTimer.isActive(); }

  // Controls, named as the program's design names them.
  PictureWidget* Picture = nullptr;
  QWidget* Pan = nullptr;
  QTabWidget* PageControl = nullptr;
  QTableView* DaonsTable = nullptr;
  ListingModel* Listing = nullptr;
  QPlainTextEdit* Comment = nullptr;
  QLineEdit* FName = nullptr;
  QRadioButton* Gravoscope = nullptr;
  QRadioButton* Taoscope = nullptr;
  QFrame* Panel1 = nullptr;
  QToolButton *DaoBack = nullptr, *DaoForvard = nullptr, *DaoTeta = nullptr, *DaoTeta1 = nullptr,
              *DaoPsi = nullptr, *DaoPsi1 = nullptr, *DaoPhi = nullptr, *DaoPhi1 = nullptr, *DaoStop = nullptr;
  CircleShape *ShapeLime = nullptr, *ShapeRed = nullptr;
  QLabel* Label1 = nullptr;
  DoubleClickLabel* LTime = nullptr;
  QLabel* DtLabel = nullptr;
  QToolButton* Null00 = nullptr;
  QLabel *Label3 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label13 = nullptr;
  QSlider* TrackBar = nullptr;
  QPushButton* Go = nullptr;
  QCheckBox* ShowList = nullptr;
  QLineEdit* EditDT = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
  QCheckBox *Cool = nullptr, *Warm = nullptr, *Diagonal = nullptr, *Construction = nullptr;
  QLineEdit *EditA1 = nullptr, *EditB1 = nullptr, *EditA2 = nullptr, *EditB2 = nullptr, *EditC2 = nullptr,
            *EditD2 = nullptr, *EditA3 = nullptr, *EditB3 = nullptr, *EditC3 = nullptr, *EditD3 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit5 = nullptr;

  QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *Saveas1 = nullptr, *Exit1 = nullptr;
  QMenu* Images = nullptr;
  QAction *Daons1 = nullptr, *Spiral1 = nullptr, *ShowSpin = nullptr, *ShowNumbersOfPoints = nullptr,
          *MoveToCenter = nullptr;
  QMenu* Manager = nullptr;
  QAction *Left1 = nullptr, *Right1 = nullptr, *Up1 = nullptr, *Down1 = nullptr;
  QAction *Help1 = nullptr, *RusHelp = nullptr, *PolHelp = nullptr, *About1 = nullptr;
  QAction *GoDefault = nullptr, *GoCancel = nullptr;  // Enter and Esc for the Go button
  QAction *ImportXyz1 = nullptr, *RecordTrajectory1 = nullptr, *EnergyPlot1 = nullptr;

  // Handlers: the run and its controls.
  void GoClick();
  void EditDTExit();
  void Null00Click();
  void LTimeDblClick();
  // View controls.
  void FormPaint();
  void FormResize();
  void TimerTimer();
  void FormMouseDown(Qt::MouseButton button, QPoint at);
  void FormMouseUp(Qt::MouseButton button, QPoint at);
  void TrackBarChange(int position);
  void ShowSpinClick();
  void ShowNumbersOfPointsClick();
  void MoveToCenterClick();
  void RotationClick(RotationButton button);
  void DaoStopClick();
  void DaoBackClick();
  void DaoForvardClick();
  void PanCommand(PanDirection direction);
  // Figure commands.
  void Spiral1Click();
  void Daons1Click();
  // File commands, commentary, help.
  void New1Click();
  void Open1Click();
  void Save1Click();
  void Saveas1Click();
  void LoadComment(const std::string& name);
  void CommentExit();
  void Help1Click();
  void RusHelpClick();
  void PolHelpClick();
  void Exit1Click();
  void About1Click();
  // Open with the file name given (Open's dialog, a recent file).
  void openConfiguration(const QString& name);
  // Energy plot, trajectories, recent files (MainFormExtras.cpp).
  void EnergyPlot1Click();
  void RecordTrajectory1Click();
  void ImportXyz1Click();
  EnergyPlotWindow* energyPlot() const { return m_energyPlot; }
  TrajectoryRecording* trajectoryRecording() const { return m_recording; }
  RecentFiles* recentFiles() const { return m_recentFiles; }

  // The listing's text of a cell of the 4 x 61 grid (tests and tools).
  QString listingText(int column, int row) const;
  // The picture area: from the top-left corner to the window's width and the
  // top of the bottom panel.
  PictureArea pictureArea() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void buildPanel();
  void buildControlPanel();
  void setTabOrder();
  void connectHandlers();
  int panelTop() const;
  SceneSwitches sceneSwitches() const;
  DrawContext drawContext();
  void presentDrawn(Drawn drawn);
  void DrawSceneNow();
  void setConfigurationControls(bool enabled);
  void readParameterField(QLineEdit* field);
  // Save dialog; on a chosen name: FileName and FName take it, the
  // configuration is written and the start file names it. False on cancel.
  bool saveUnderChosenName();

  void enterIdleLook();
  void enterRunningLook();
  void runOnePass();
  // Hooks of the extras: after every pass of a run; after a configuration was
  // loaded (`recentName`: the file it came from or was saved to, or empty);
  // after a configuration file was saved under a chosen name.
  void afterPass();
  void configurationLoaded(const std::string& recentName);
  void rememberRecentFile(const std::string& name);

  State& m_state;
  TEditDlg* m_editDlg = nullptr;
  TAboutBox* m_aboutBox = nullptr;
  QTimer m_runTimer;     // schedules the passes of a run on the event loop
  QTimer m_spinTimer;    // the 300 ms view timer
  std::int32_t m_passCounter = 0;
  std::unique_ptr<QImageCanvas> m_canvas;
  EnergyPlotWindow* m_energyPlot = nullptr;  // made when first shown
  TrajectoryRecording* m_recording = nullptr;
  RecentFiles* m_recentFiles = nullptr;
};

}  // namespace korvaline

#include "qt/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "core/ConfigurationNumbers.h"
#include "files/LegacyText.h"
#include "qt/editor/EditorDialog.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/main/AboutBox.h"
#include "qt/main/ListingModel.h"
#include "qt/main/PictureWidget.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/Placement.h"
#include "qt/shared/QImageCanvas.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/shared/WidgetColors.h"
#include "qt/shared/Widgets.h"
#include "qt/shared/WindowFont.h"
#include "session/CommentaryCodePage.h"
#include "session/StartUp.h"
#include "view/Rotation.h"
#include "view/SceneDrawing.h"

namespace korvaline {

QSize DesignClientSize(const MainWindow& form);

MainWindow::MainWindow(State& state, QWidget* parent) : QMainWindow(parent), m_state(state)
{
  setWindowTitle(QStringLiteral("Korvaline"));
  // The captions and fields are coloured for the design's light ground,
  // whatever the desktop's colours.
  setPalette(DesignPalette());
  setFont(WindowFont());

  buildMenus();
  buildPanel();
  setTabOrder();
  resize(DesignClientSize(*this));
  // Smaller than designed, controls would cover one another.
  setMinimumSize(size());
  layOutAtDesignSize();
  layOutBottomPanel();
  // A configuration or an extended XYZ file dropped on the window opens.
  setAcceptDrops(true);

  m_canvas = std::make_unique<QImageCanvas>(m_picture->image());
  m_runTimer.setInterval(0);
  m_spinTimer.setInterval(300);
  // Commentaries that are not UTF-8 are read in the code page chosen last, or
  // else in that of the user's language.
  m_state.CommentCodePage = StartingCommentaryCodePage(QLocale().name().toStdString());
  if (const QScreen* display = screen(); display && display->refreshRate() > 0)
    m_frameInterval = std::clamp(static_cast<int>(1000 / display->refreshRate()), 8, 50);
  connectHandlers();
  m_spinTimer.start();

  m_editor = new EditorDialog(m_state, this, [this] { return isTaoscope(); });
  m_editor->onChanging = [this](const std::string& step) { beginStep(step); };
  m_aboutBox = new AboutBox(this);
}

MainWindow::~MainWindow() = default;

bool MainWindow::isTaoscope() const
{
  return m_taoscopeButton->isChecked();
}

void MainWindow::connectHandlers()
{
  connectGuarded(m_newAction, &QAction::triggered, this, &MainWindow::newConfiguration);
  connectGuarded(m_openAction, &QAction::triggered, this, &MainWindow::openConfiguration);
  connectGuarded(m_saveAction, &QAction::triggered, this, &MainWindow::saveConfiguration);
  connectGuarded(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveConfigurationAs);
  connectGuarded(m_exitAction, &QAction::triggered, this, [this] { close(); });
  connectGuarded(m_undoAction, &QAction::triggered, this, &MainWindow::undo);
  connectGuarded(m_redoAction, &QAction::triggered, this, &MainWindow::redo);
  connectGuarded(m_menuKeyAction, &QAction::triggered, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().first());
  });
  connectGuarded(m_taonsAction, &QAction::triggered, this, &MainWindow::showTaons);
  connectGuarded(m_spiralAction, &QAction::triggered, this, &MainWindow::showSpiral);
  connectGuarded(m_spinAction, &QAction::triggered, this, &MainWindow::toggleSpin);
  connectGuarded(m_numbersAction, &QAction::triggered, this, &MainWindow::toggleNumbers);
  connectGuarded(m_moveToCenterAction, &QAction::triggered, this, &MainWindow::moveToCenter);
  const std::pair<QAction*, PanDirection> pans[] = {{m_panLeftAction, PanDirection::Left},
                                                    {m_panRightAction, PanDirection::Right},
                                                    {m_panUpAction, PanDirection::Up},
                                                    {m_panDownAction, PanDirection::Down}};
  for (const auto& [action, direction] : pans)
    connectGuarded(action, &QAction::triggered, this, [this, direction = direction] { pan(direction); });
  connectGuarded(m_englishHelpAction, &QAction::triggered, this, &MainWindow::showEnglishHelp);
  connectGuarded(m_russianHelpAction, &QAction::triggered, this, &MainWindow::showRussianHelp);
  connectGuarded(m_polishHelpAction, &QAction::triggered, this, &MainWindow::showPolishHelp);
  connectGuarded(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
  connectGuarded(m_importXyzAction, &QAction::triggered, this, &MainWindow::importXyz);
  connectGuarded(m_recordTrajectoryAction, &QAction::triggered, this, &MainWindow::toggleTrajectoryRecording);
  for (const auto& [page, item] : m_codePageActions) {
    item->setChecked(page == m_state.CommentCodePage);
    connectGuarded(item, &QAction::triggered, this, [this, page = page] { chooseCommentaryCodePage(page); });
  }
  connectGuarded(m_energyPlotAction, &QAction::triggered, this, &MainWindow::showEnergyPlot);
  connectViewWindowActions();
  connectExploreHandlers();

  connectGuarded(m_goButton, &QPushButton::clicked, this, &MainWindow::toggleRun);
  connectGuarded(m_goKeyAction, &QAction::triggered, this, [this] {
    if (m_goButton->isEnabled() && !m_state.running) toggleRun();
  });
  connectGuarded(m_stopKeyAction, &QAction::triggered, this, [this] {
    if (m_goButton->isEnabled() && m_state.running) toggleRun();
  });
  connectGuarded(&m_runTimer, &QTimer::timeout, this, &MainWindow::runPasses);
  connectGuarded(&m_spinTimer, &QTimer::timeout, this, &MainWindow::spinTick);
  connectGuarded(m_zeroVelocitiesButton, &QToolButton::clicked, this, &MainWindow::zeroVelocities);
  m_passCountLabel->onDoubleClick = guardedHandler([this] { togglePassCountDisplay(); });

  const std::pair<QToolButton*, RotationButton> rotations[] = {
      {m_turnXBackButton, RotationButton::ThetaMinus}, {m_turnXForwardButton, RotationButton::ThetaPlus},
      {m_turnYBackButton, RotationButton::PsiMinus},   {m_turnYForwardButton, RotationButton::PsiPlus},
      {m_turnZLeftButton, RotationButton::PhiPlus},    {m_turnZRightButton, RotationButton::PhiMinus}};
  for (const auto& [button, which] : rotations)
    connectGuarded(button, &QToolButton::clicked, this, [this, which = which] { rotate(which); });
  connectGuarded(m_stopSpinButton, &QToolButton::clicked, this, &MainWindow::stopSpin);
  connectGuarded(m_zoomOutButton, &QToolButton::clicked, this, &MainWindow::zoomOut);
  connectGuarded(m_zoomInButton, &QToolButton::clicked, this, &MainWindow::zoomIn);
  connectGuarded(m_stepSizeSlider, &QSlider::valueChanged, this, &MainWindow::setStepSizes);

  // The picture asks for a redraw from inside its paint: an error there is
  // reported after the paint.
  m_picture->onPaintNeeded = guardedPaintHandler([this] { paintPicture(); });
  m_picture->onMouseDown = guardedHandler([this](Qt::MouseButton b, QPoint at) { pictureMouseDown(b, at); });
  m_picture->onMouseUp = guardedHandler([this](Qt::MouseButton b, QPoint at) { pictureMouseUp(b, at); });
  // The wheel zooms as the zoom buttons do, one press per step.
  m_picture->onWheel = guardedHandler([this](int steps) {
    for (int k = 0; k < std::abs(steps); ++k) steps > 0 ? zoomIn() : zoomOut();
  });
  connectGuarded(m_listingTable, &QTableView::doubleClicked, this, [this] { toggleListingMode(); });
  connectGuarded(m_commentEdit, &QPlainTextEdit::textChanged, this, [this] {
    m_commentChanged = true;
    if (!m_showingCommentary) m_commentTyped = true;
  });
  // The scene shows the mode and the diagonal marks: show a change at once
  // rather than at the next redraw.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_taoscopeButton, m_diagonalCheck}) {
    connectGuarded(b, &QAbstractButton::toggled, this, [this] {
      if (!m_state.FigureView && !m_state.running) drawSceneNow();
    });
  }

  // Number fields: the key filter, and the value read back on leaving.
  for (QLineEdit* field : {m_dtField, m_a1Field, m_b1Field, m_a2Field, m_b2Field, m_c2Field, m_d2Field,
                           m_a3Field, m_b3Field, m_c3Field, m_d3Field}) {
    InstallNumberKeyFilter(field);
    field->installEventFilter(this);
  }
  m_commentEdit->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_bottomPanel && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    // The splitter moved, or the window changed its size: the picture's
    // area changed with the panel.
    layOutBottomPanel();
    guarded([this] { applyWindowSize(); });
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // The pan commands answer Ctrl+arrows wherever the focus is, as menu
    // shortcuts do; text fields would otherwise take them for word moves.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction* pan : {m_panLeftAction, m_panRightAction, m_panUpAction, m_panDownAction}) {
      if (pan->shortcut() == pressed) {
        event->ignore();
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Leaving means the focus went to another control of this window; a
    // menu, a popup or another window taking it does not count.
    const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                      reason != Qt::MenuBarFocusReason;
    // Handled once the focus change is complete, so that a question or an
    // error box does not interrupt it.
    if (left && watched == m_commentEdit) {
      QMetaObject::invokeMethod(this, guardedHandler([this] { offerToSaveCommentary(); }),
                                Qt::QueuedConnection);
    } else if (left) {
      auto* field = qobject_cast<QLineEdit*>(watched);
      if (field) {
        QMetaObject::invokeMethod(this, guardedHandler([this, field] { readParameterField(field); }),
                                  Qt::QueuedConnection);
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::startUp()
{
  guarded([this] { runStartUp(); });
}

void MainWindow::runStartUp()
{
  SetCenter(m_state.View, width(), panelTop());
  Shown shown;
  {
    // What start-up got to is shown even when it fails part-way.
    const auto showWhatChanged = onExit([this, &shown] {
      showChanges(shown);
      restartHistory();
    });
    StartUp(m_state, shown);
  }
  m_stepSizeSlider->setFocus();  // the first control of the tab order
}

void MainWindow::showChanges(const Shown& shown)
{
  if (shown.goEnabled) m_goButton->setEnabled(*shown.goEnabled);
  if (shown.zeroEnabled) m_zeroVelocitiesButton->setEnabled(*shown.zeroEnabled);
  if (shown.fileNameText) {
    m_fileNameField->setText(ShownFileName(*shown.fileNameText));
    m_fileNameField->setCursorPosition(0);  // a long name shows its beginning
  }
  if (shown.commentary) {
    const QString text = QString::fromStdString(shown.commentary->text);
    if (text != commentaryText()) {
      m_showingCommentary = true;
      const auto typing = onExit([this] { m_showingCommentary = false; });
      m_commentEdit->setPlainText(text);
      m_commentTyped = false;
    }
    m_commentEncoding = shown.commentary->legacy;
    m_commentAsRead = *shown.commentary;
  }
  if (shown.configurationReplaced && m_relaxation) dropRelaxation();
  if (shown.passCountReset) {
    clearRelaxOutcome();
    m_passCountLabel->setText(QStringLiteral("0"));
  }
  if (shown.picture) redraw();
  if (shown.drawn()) m_picture->present();
  if (shown.listing) FillListing();
  if (shown.parameterFields) showParameters();
  if (shown.configurationReplaced && m_energyPlot) m_energyPlot->restart(m_state, isTaoscope());
  // Shown also while a failing command unwinds: a list of recent files that
  // cannot be written is reported on its own and ends nothing.
  if (shown.recentFile) guarded([&] { rememberRecentFile(*shown.recentFile); });
  showChangesInView(shown);
  if (shown.spinChecked) m_spinAction->setChecked(*shown.spinChecked);
  if (shown.numbersChecked) m_numbersAction->setChecked(*shown.numbersChecked);
  if (shown.information)
    Dialogs().showInformation(this, QStringLiteral("Korvaline"), QString::fromStdString(*shown.information));
}

int MainWindow::panelTop() const
{
  return m_bottomPanel->geometry().top();
}

PictureArea MainWindow::pictureArea() const
{
  return PictureArea{0, 0, width(), panelTop()};
}

SceneSwitches MainWindow::sceneSwitches() const
{
  return SceneSwitches{m_taoscopeButton->isChecked(), m_gravoscopeButton->isChecked(),
                       m_diagonalCheck->isChecked()};
}

DrawContext MainWindow::drawContext()
{
  m_picture->image();  // brings the image to the picture's size
  m_canvas->setFont(font());
  return DrawContext{*m_canvas, sceneSwitches(), pictureArea()};
}

void MainWindow::redraw()
{
  if (korvaline::redraw(m_state, drawContext()).drawn()) m_picture->present();
}

void MainWindow::drawSceneNow()
{
  const DrawContext ctx = drawContext();
  DrawScene(m_state, ctx.canvas, ctx.switches, ctx.area);
  m_picture->present();
}

void MainWindow::FillListing()
{
  m_listing->cellsChanged(m_listing->texts().fill(m_state, DecimalSeparator()));
}

QString MainWindow::listingText(int column, int row) const
{
  return QString::fromStdString(m_listing->texts().text(column, row));
}

void MainWindow::showParameters()
{
  for (const ConfigurationNumber& number : ConfigurationNumbers) {
    auto* field = m_controlPanel->findChild<QLineEdit*>(QString::fromLatin1(number.fieldName));
    field->setText(FormatNumber(m_state.*number.member));
    field->setCursorPosition(0);
  }
}

void MainWindow::readParameterField(QLineEdit* field)
{
  const ConfigurationNumber* number = NumberOfField(field->objectName().toStdString());
  if (!number) return;
  const Extended value = ReadNumber(field->text());
  // A number typed is a step of its own; a field merely passed through is
  // read back as ever, and no step.
  if (!field->isModified()) {
    m_state.*number->member = value;
    return;
  }
  beginStep(std::string(number->name));
  m_state.*number->member = value;
  endStep();
  field->setModified(false);
}

void MainWindow::paintPicture()
{
  // Not through showChanges: the paint in progress shows what it drew, and
  // presenting it would ask for another paint.
  const Shown shown = korvaline::paint(m_state, width(), panelTop(), drawContext());
  if (shown.listing) FillListing();
}

void MainWindow::applyWindowSize()
{
  const PanelGeometry g = panelGeometry(m_controlPanel->geometry().left(), m_tabs->height());
  m_fileNameField->resize(g.fileNameWidth, m_fileNameField->height());
  m_commentEdit->resize(g.commentaryWidth, g.commentaryHeight);
  m_tabs->resize(g.tabsWidth, m_tabs->height());
  m_listingTable->resize(g.listingWidth, m_listingTable->height());
  m_listingTable->horizontalHeader()->setDefaultSectionSize(std::max(20, g.listingColumnWidth));
  showChanges(korvaline::resize(m_state, width(), panelTop(), drawContext()));
}

void MainWindow::showAbout()
{
  CentreOnScreen(*m_aboutBox);
  Dialogs().exec(*m_aboutBox);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
  // Closing during a run ends the run at the pass it has made; what the
  // run made is then asked about as any change is. The configuration is
  // asked about first, then typed commentary; a save that fails or is
  // cancelled keeps the window open, the failure reported.
  bool keepOpen = true;
  guarded([&] {
    if (m_state.running) toggleRun();
    if (!askToSaveChanges()) return;
    offerToSaveTypedCommentary();
    keepOpen = false;
  });
  if (keepOpen) {
    event->ignore();
    return;
  }
  // Closing during a run ends the run (no pass is scheduled any more) and
  // then the program.
  m_state.running = false;
  m_runTimer.stop();
  m_spinTimer.stop();
  rememberPlaces();
  event->accept();
}

// ---- Dropped files ----

namespace {

// The configuration or extended XYZ file dropped, or none.
QString DroppedFile(const QMimeData* dropped)
{
  const QString name = DroppedFileName(dropped);
  const bool opens =
      name.endsWith(QStringLiteral(".var"), Qt::CaseInsensitive) || IsXyzFileName(SystemFileName(name));
  return opens ? name : QString();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
  const QString name = DroppedFile(event->mimeData());
  if (name.isEmpty()) return;
  event->acceptProposedAction();
  // Opened once the drop is over, so that a question or an error box does
  // not hold up the program the file came from.
  QMetaObject::invokeMethod(this, guardedHandler([this, name] { openDroppedFile(name); }),
                            Qt::QueuedConnection);
}

void MainWindow::openDroppedFile(const QString& name)
{
  if (IsXyzFileName(SystemFileName(name)))
    importXyzFile(SystemFileName(name));
  else
    openConfigurationFile(SystemFileName(name));
}

}  // namespace korvaline

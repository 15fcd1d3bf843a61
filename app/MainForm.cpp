/*
 * Builds the main window and connects its controls to the core operations that change and draw the
 * shared State. The constructor lays out menus and panel, sizes the window, wraps the picture's
 * image in a canvas and starts the 300 ms view timer; FormCreate then sets up the view and loads
 * the last configuration. Drawing always goes through drawContext, which brings the image to the
 * picture's size and bundles the canvas, the scene switches and the picture area, while
 * presentDrawn shows the image only when something was drawn. Number fields are read back into the
 * State when focus leaves them, deferred to the event loop.
 */
#include "app/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>

#include "app/AboutBox.h"
#include "app/DialogProvider.h"
#include "app/NumberFields.h"
#include "app/Widgets.h"
#include "files/StartFile.h"
#include "view/Rotation.h"
#include "view/SceneDrawing.h"
#include "view/gui/ListingModel.h"
#include "view/gui/PictureWidget.h"
#include "view/gui/QImageCanvas.h"

namespace korvaline {

// The size the window is given at construction, before any layout has run.
QSize DesignClientSize(const TMainForm& form);

TMainForm::TMainForm(State& state, QWidget* parent) : QMainWindow(parent), m_state(state)
{
  setWindowTitle(QStringLiteral("Korvaline"));
  QFont f(QStringLiteral("Times New Roman"));
  f.setStyleHint(QFont::Serif);
  f.setPixelSize(13);
  f.setBold(true);
  // Set on the window so its child controls inherit it; drawContext passes the same font to the
  // canvas, so the picture's text matches the controls.
  setFont(f);

  buildMenus();
  buildPanel();
  setTabOrder();
  resize(DesignClientSize(*this));
  // Activating the layouts now settles the child geometries, among them Pan's top that panelTop
  // and the picture area depend on, before the window is first shown.
  if (layout()) layout()->activate();
  if (centralWidget()->layout()) centralWidget()->layout()->activate();

  // The canvas draws into the picture's image; drawContext calls Picture->image() before each use
  // so that the image has the picture's current size.
  m_canvas = std::make_unique<QImageCanvas>(Picture->image());
  // With interval 0 the timer fires whenever the event loop is idle, so each pass runs as its own
  // event and input keeps being handled between passes.
  m_runTimer.setInterval(0);
  m_spinTimer.setInterval(300);
  connectHandlers();
  // Only the view timer starts here; the run timer is left stopped.
  m_spinTimer.start();
}

TMainForm::~TMainForm() = default;

void TMainForm::setDialogs(TEditDlg* editDlg, TAboutBox* aboutBox)
{
  m_editDlg = editDlg;
  m_aboutBox = aboutBox;
}

void TMainForm::connectHandlers()
{
  connect(New1, &QAction::triggered, this, &TMainForm::New1Click);
  connect(Open1, &QAction::triggered, this, &TMainForm::Open1Click);
  connect(Save1, &QAction::triggered, this, &TMainForm::Save1Click);
  connect(Saveas1, &QAction::triggered, this, &TMainForm::Saveas1Click);
  connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
  connect(Daons1, &QAction::triggered, this, &TMainForm::Daons1Click);
  connect(Spiral1, &QAction::triggered, this, &TMainForm::Spiral1Click);
  connect(ShowSpin, &QAction::triggered, this, &TMainForm::ShowSpinClick);
  connect(ShowNumbersOfPoints, &QAction::triggered, this, &TMainForm::ShowNumbersOfPointsClick);
  connect(MoveToCenter, &QAction::triggered, this, &TMainForm::MoveToCenterClick);
  connect(Left1, &QAction::triggered, this, [this] { PanCommand(PanDirection::Left); });
  connect(Right1, &QAction::triggered, this, [this] { PanCommand(PanDirection::Right); });
  connect(Up1, &QAction::triggered, this, [this] { PanCommand(PanDirection::Up); });
  connect(Down1, &QAction::triggered, this, [this] { PanCommand(PanDirection::Down); });
  connect(Help1, &QAction::triggered, this, &TMainForm::Help1Click);
  connect(RusHelp, &QAction::triggered, this, &TMainForm::RusHelpClick);
  connect(PolHelp, &QAction::triggered, this, &TMainForm::PolHelpClick);
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  connect(ImportXyz1, &QAction::triggered, this, &TMainForm::ImportXyz1Click);
  connect(RecordTrajectory1, &QAction::triggered, this, &TMainForm::RecordTrajectory1Click);
  connect(EnergyPlot1, &QAction::triggered, this, &TMainForm::EnergyPlot1Click);

  connect(Go, &QPushButton::clicked, this, &TMainForm::GoClick);
  // Enter reaches GoClick only while stopped and Esc only while a run goes on, and neither acts
  // when Go is disabled.
  connect(GoDefault, &QAction::triggered, this, [this] {
    if (Go->isEnabled() && m_state.Stopped) GoClick();
  });
  connect(GoCancel, &QAction::triggered, this, [this] {
    if (Go->isEnabled() && !m_state.Stopped) GoClick();
  });
  connect(&m_runTimer, &QTimer::timeout, this, &TMainForm::runOnePass);
  connect(&m_spinTimer, &QTimer::timeout, this, &TMainForm::TimerTimer);
  connect(Null00, &QToolButton::clicked, this, &TMainForm::Null00Click);
  LTime->onDoubleClick = [this] { LTimeDblClick(); };

  // Each button is paired with the rotation it sends; the Phi pair runs the other way from the
  // Teta and Psi pairs, with DaoPhi sending PhiPlus.
  const std::pair<QToolButton*, RotationButton> rotations[] = {
      {DaoTeta, RotationButton::TetaMinus}, {DaoTeta1, RotationButton::TetaPlus},
      {DaoPsi, RotationButton::PsiMinus},   {DaoPsi1, RotationButton::PsiPlus},
      {DaoPhi, RotationButton::PhiPlus},   {DaoPhi1, RotationButton::PhiMinus}};
  for (const auto& [button, which] : rotations)
    connect(button, &QToolButton::clicked, this, [this, which = which] { RotationClick(which); });
  connect(DaoStop, &QToolButton::clicked, this, &TMainForm::DaoStopClick);
  connect(DaoBack, &QToolButton::clicked, this, &TMainForm::DaoBackClick);
  connect(DaoForvard, &QToolButton::clicked, this, &TMainForm::DaoForvardClick);
  connect(TrackBar, &QSlider::valueChanged, this, &TMainForm::TrackBarChange);

  Picture->onPaintNeeded = [this] { FormPaint(); };
  Picture->onMouseDown = [this](Qt::MouseButton b, QPoint at) { FormMouseDown(b, at); };
  Picture->onMouseUp = [this](Qt::MouseButton b, QPoint at) { FormMouseUp(b, at); };
  connect(DaonsTable, &QTableView::doubleClicked, this, [this] {
    // The cells that the mode change altered are handed to the model, so the table repaints only
    // those.
    Listing->cellsChanged(toggleListingMode(m_state, Listing->texts(), DecimalSeparator()));
  });
  // Any edit marks the commentary changed; offerToSaveCommentary asks to save only while this flag
  // is set.
  connect(Comment, &QPlainTextEdit::textChanged, this, [this] { m_state.CommentChanged = true; });
  // The scene shows the mode and the diagonal marks: show a change at once
  // rather than at the next redraw.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Taoscope, Diagonal}) {
    connect(b, &QAbstractButton::toggled, this, [this] {
      // In figure view or during a run, the change of mode or marks shows at the next drawing
      // instead.
      if (!m_state.FigureView && m_state.Stopped) DrawSceneNow();
    });
  }

  // Number fields: the key filter, and the value read back on leaving.
  for (QLineEdit* field : {EditDT, EditA1, EditB1, EditA2, EditB2, EditC2, EditD2, EditA3, EditB3, EditC3, EditD3}) {
    InstallNumberKeyFilter(field);
    // This window filters the fields' events for the Ctrl+arrow override and for the focus-out
    // read-back below.
    field->installEventFilter(this);
  }
  Comment->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::ShortcutOverride) {
    // The pan commands answer Ctrl+arrows wherever the focus is, as menu
    // shortcuts do; text fields would otherwise take them for word moves.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Built from the whole key combination, modifiers included, so that it compares equal to the
    // action's shortcut.
    const QKeySequence pressed(key->keyCombination());
    for (QAction* pan : {Left1, Right1, Up1, Down1}) {
      if (pan->shortcut() == pressed) {
        // Ignoring the override leaves the key to the shortcut system and the action; returning
        // true keeps the field from claiming it.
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
    if (left && watched == Comment) {
      // Queued, like the field read-back below, so the save question comes only after the focus
      // change is complete.
      QMetaObject::invokeMethod(this, &TMainForm::CommentExit, Qt::QueuedConnection);
    } else if (left) {
      auto* field = qobject_cast<QLineEdit*>(watched);
      // Read once the focus change is complete, so that an error box does
      // not interrupt it.
      if (field) QMetaObject::invokeMethod(this, [this, field] { readParameterField(field); }, Qt::QueuedConnection);
    }
  }
  // Focus events pass on to the watched control, so it still loses focus normally.
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormCreate()
{
  // The view is set up before the load, so that figure view, the body count and the rotation hold
  // even if the load throws.
  SetCenter(m_state.View, width(), panelTop());
  m_state.View.Scale = 120;
  m_state.View.DTeta = m_state.View.DPsi = m_state.View.DPhi = 0;
  m_state.FigureView = true;
  m_state.BodyCount = MaxSlots;
  m_state.FigureNo = 1;
  RotFromIncrements(m_state.View);

  StartupLoad outcome;
  // Shows the outcome that LoadLastConfiguration filled in: Go's state, and the file name and
  // commentary only when they were set. The field's text is replaced only when it differs, so
  // textChanged does not mark an unchanged commentary as changed.
  auto apply = [this, &outcome] {
    Go->setEnabled(outcome.goEnabled);
    if (outcome.fnameText) FName->setText(QString::fromStdString(*outcome.fnameText));
    if (outcome.commentText) {
      const QString text = QString::fromStdString(*outcome.commentText);
      if (text != Comment->toPlainText()) Comment->setPlainText(text);
    }
  };
  try {
    LoadLastConfiguration(m_state, outcome);
  } catch (...) {
    // Whatever the load got to before failing is still shown, and the error goes on to the caller.
    apply();
    throw;
  }
  apply();

  m_state.View.PanStep = 5;
  m_state.View.ZoomStep = 3;
  m_state.View.RotStep = 0.01L;
  FillListing();
  WriteParameterFields();
  m_state.Stopped = true;
  TrackBar->setFocus();  // the first control of the tab order
}

// The picture's height is the top of the bottom panel, in the window's coordinates.
int TMainForm::panelTop() const { return Pan->geometry().top(); }

PictureArea TMainForm::pictureArea() const { return PictureArea{0, 0, width(), panelTop()}; }

SceneSwitches TMainForm::sceneSwitches() const
{
  return SceneSwitches{Taoscope->isChecked(), Gravoscope->isChecked(), Diagonal->isChecked()};
}

DrawContext TMainForm::drawContext()
{
  // Called only for its side effect of resizing the image to the picture.
  Picture->image();  // brings the image to the picture's size
  m_canvas->setFont(font());
  return DrawContext{*m_canvas, sceneSwitches(), pictureArea()};
}

void TMainForm::presentDrawn(Drawn drawn)
{
  // Drawn::Nothing means the image did not change, so nothing needs to be put on screen.
  if (drawn != Drawn::Nothing) Picture->present();
}

void TMainForm::Redraw() { presentDrawn(korvaline::Redraw(m_state, drawContext())); }

void TMainForm::DrawSceneNow()
{
  const DrawContext ctx = drawContext();
  // Draws the scene whatever FigureView is, unlike Redraw, which chooses between the figure and
  // the scene.
  DrawScene(m_state, ctx.canvas, ctx.switches, ctx.area);
  Picture->present();
}

// fill writes the state's values into the listing's texts and returns the cells that changed,
// which the model then refreshes.
void TMainForm::FillListing() { Listing->cellsChanged(Listing->texts().fill(m_state, DecimalSeparator())); }

QString TMainForm::listingText(int column, int row) const
{
  return QString::fromStdString(Listing->texts().text(column, row));
}

void TMainForm::WriteParameterFields()
{
  // The same eleven fields, in the same order, that readParameterField maps back to the State.
  const std::pair<QLineEdit*, Extended> fields[] = {
      {EditDT, m_state.dt}, {EditA1, m_state.A1}, {EditB1, m_state.B1}, {EditA2, m_state.A2},
      {EditB2, m_state.B2}, {EditC2, m_state.C2}, {EditD2, m_state.D2}, {EditA3, m_state.A3},
      {EditB3, m_state.B3}, {EditC3, m_state.C3}, {EditD3, m_state.D3}};
  for (const auto& [field, value] : fields) field->setText(FormatNumber(value));
}

void TMainForm::readParameterField(QLineEdit* field)
{
  // Finds the State value behind the field; for any other control target stays null and nothing is
  // stored.
  Extended* target = field == EditDT   ? &m_state.dt
                     : field == EditA1 ? &m_state.A1
                     : field == EditB1 ? &m_state.B1
                     : field == EditA2 ? &m_state.A2
                     : field == EditB2 ? &m_state.B2
                     : field == EditC2 ? &m_state.C2
                     : field == EditD2 ? &m_state.D2
                     : field == EditA3 ? &m_state.A3
                     : field == EditB3 ? &m_state.B3
                     : field == EditC3 ? &m_state.C3
                     : field == EditD3 ? &m_state.D3
                                       : nullptr;
  if (target) *target = ReadNumber(field->text());
}

void TMainForm::EditDTExit() { readParameterField(EditDT); }

void TMainForm::FormPaint()
{
  const Drawn drawn = korvaline::paint(m_state, width(), panelTop(), drawContext());
  // A redrawn scene may show new positions, so the listing is refilled to match it.
  if (drawn == Drawn::Scene) FillListing();
}

void TMainForm::FormResize()
{
  const PanelGeometry g = panelGeometry(Panel1->geometry().left(), PageControl->height());
  FName->resize(g.fileNameWidth, FName->height());
  Comment->resize(g.commentaryWidth, g.commentaryHeight);
  PageControl->resize(g.tabsWidth, PageControl->height());
  DaonsTable->resize(g.listingWidth, DaonsTable->height());
  // Columns are at least 20 pixels wide: a computed width of 12 gives 20, while 35 stays 35.
  DaonsTable->horizontalHeader()->setDefaultSectionSize(std::max(20, g.listingColumnWidth));
  presentDrawn(korvaline::resize(m_state, width(), panelTop(), drawContext()));
}

void TMainForm::Exit1Click() { close(); }

void TMainForm::About1Click()
{
  if (m_aboutBox) Dialogs().exec(*m_aboutBox);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
  // Closing during a run ends the run (no pass is scheduled any more) and
  // then the program.
  m_state.Stopped = true;
  // With both timers stopped, no pass or view tick is scheduled after the window closes.
  m_runTimer.stop();
  m_spinTimer.stop();
  event->accept();
}

}  // namespace korvaline

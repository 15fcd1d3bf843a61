// The view controls, the figure commands and the file commands of the main
// window.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/HelpWindow.h"
#include "app/MainForm.h"
#include "app/Widgets.h"
#include "core/Errors.h"
#include "editor/EditDlg.h"
#include "figures/Figures.h"
#include "files/CommentFile.h"
#include "files/StartFile.h"
#include "files/TaonsCommand.h"
#include "files/VarRecord.h"
#include "gui/DialogProvider.h"
#include "gui/NumberFields.h"
#include "gui/ScopeGuard.h"
#include "view/gui/ListingModel.h"

namespace korvaline {

// ---- View controls ----

void TMainForm::spinTick()
{
  // Each tick of the view timer; the image is shown only when the tick drew something.
  presentDrawn(korvaline::spinTick(m_state, drawContext()));
}

namespace {
// Callers test IsDragButton first, so only the left button reaches the final Left.
MouseButton ToMouseButton(Qt::MouseButton b)
{
  if (b == Qt::RightButton) return MouseButton::Right;
  if (b == Qt::MiddleButton) return MouseButton::Middle;
  return MouseButton::Left;
}
bool IsDragButton(Qt::MouseButton b)
{
  return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
}
}  // namespace

void TMainForm::pictureMouseDown(Qt::MouseButton button, QPoint at)
{
  // A press only records the button and point in the view; drawing happens on release.
  if (IsDragButton(button)) korvaline::mouseDown(m_state.View, ToMouseButton(button), at.x(), at.y());
}

void TMainForm::pictureMouseUp(Qt::MouseButton button, QPoint at)
{
  if (IsDragButton(button))
    presentDrawn(korvaline::mouseUp(m_state, ToMouseButton(button), at.x(), at.y(), drawContext()));
}

void TMainForm::setStepSizes(int position)
{
  korvaline::setStepSizes(m_state.View, position);
}

void TMainForm::toggleSpin()
{
  // The check mark follows the spin state that toggleSpin returns, not the click on the item.
  m_spinAction->setChecked(korvaline::toggleSpin(m_state.View));
}

void TMainForm::toggleNumbers()
{
  const Drawn drawn = korvaline::toggleNumbers(m_state, drawContext());
  // Read back after the toggle, so the check mark shows the state that was actually set.
  m_numbersAction->setChecked(m_state.View.ShowNumbers);
  presentDrawn(drawn);
}

void TMainForm::moveToCenter()
{
  presentDrawn(korvaline::moveToCenter(m_state, drawContext()));
}

void TMainForm::rotate(RotationButton button)
{
  presentDrawn(korvaline::rotate(m_state, button, drawContext()));
}

void TMainForm::stopSpin()
{
  presentDrawn(korvaline::stopSpin(m_state, drawContext()));
}
void TMainForm::zoomOut()
{
  presentDrawn(korvaline::zoomOut(m_state, drawContext()));
}
void TMainForm::zoomIn()
{
  presentDrawn(korvaline::zoomIn(m_state, drawContext()));
}
void TMainForm::pan(PanDirection direction)
{
  presentDrawn(korvaline::pan(m_state, direction, drawContext()));
}

void TMainForm::toggleListingMode()
{
  m_listing->cellsChanged(korvaline::toggleListingMode(m_state, m_listing->texts(), DecimalSeparator()));
}

// ---- Figure commands ----

void TMainForm::setConfigurationControls(bool enabled)
{
  m_goButton->setEnabled(enabled);
  m_zeroVelocitiesButton->setEnabled(enabled);
}

void TMainForm::showSpiral()
{
  if (!m_state.Stopped) return;  // the submenu is disabled during a run
  m_state.FigureView = true;
  BuildFigure(m_state);
  // Go and the zero-velocities button are disabled while the figure is shown; opening, editing or
  // the taons command enables them again.
  setConfigurationControls(false);
  Redraw();
}

void TMainForm::showTaons()
{
  if (!m_state.Stopped) return;  // the submenu is disabled during a run
  TaonsResult result;
  {
    // What the command got to is shown even when it fails part-way.
    const auto showResult = onExit([this, &result] {
      setConfigurationControls(true);
      if (result.fnameText) m_fileNameField->setText(QString::fromStdString(*result.fnameText));
    });
    TaonsCommand(m_state, result);
  }
  // Reached only when TaonsCommand returned, and after the controls were updated by the guard.
  if (result.message)
    Dialogs().showInformation(this, QStringLiteral("Korvaline"), QString::fromStdString(*result.message));
  if (result.redraw) {
    DrawSceneNow();
    FillListing();
  }
}

// ---- File commands ----

void TMainForm::newConfiguration()
{
  // A cancelled editor leaves the state and the window as they were.
  if (Dialogs().exec(*m_editor) != QDialog::Accepted) return;
  m_state.FigureView = false;
  setConfigurationControls(true);
  m_fileNameField->setText(QString::fromStdString(m_state.FileName));
  m_state.StepCount = 0;
  m_passCountLabel->setText(QStringLiteral("0"));
  DrawSceneNow();
  FillListing();
  showParameters();
  // The editor's OK saved under the start file's name (or, its file dialog
  // cancelled, that is still the last file).
  configurationLoaded(m_state.LastFileName);
}

void TMainForm::openConfiguration()
{
  const QString name = Dialogs().openFileName(this, FileDialogOptions{});
  if (name.isEmpty()) return;
  openConfigurationFile(name);
}

void TMainForm::openConfigurationFile(const QString& name)
{
  m_state.FigureView = false;
  setConfigurationControls(true);
  m_state.FileName = name.toStdString();
  m_fileNameField->setText(name);
  // A nonzero code from the read is thrown as InOutError after the file name is already shown and
  // the controls enabled; the start file is then left unwritten.
  if (const int code = ReadVarFile(m_state, m_state.FileName)) throw InOutError(code);
  // Written only after a successful read, so the next start-up loads a file known to have been
  // read.
  WriteStartFile(m_state, m_state.FileName);
  VarRecToState(m_state);
  m_state.StepCount = 0;
  m_passCountLabel->setText(QStringLiteral("0"));
  DrawSceneNow();
  FillListing();
  showParameters();
  loadCommentary(m_state.FileName);
  configurationLoaded(m_state.FileName);
}

void TMainForm::saveConfiguration()
{
  // The figure is not a configuration, so in figure view Save and Save As do nothing.
  if (m_state.FigureView) return;
  WriteVarFile(m_state, m_state.FileName);
}

void TMainForm::saveConfigurationAs()
{
  if (m_state.FigureView) return;
  saveUnderChosenName();
}

bool TMainForm::saveUnderChosenName()
{
  const QString name = Dialogs().saveFileName(this, FileDialogOptions{});
  // An empty name means the dialog was cancelled: nothing is written and FileName keeps its value.
  if (name.isEmpty()) return false;
  m_state.FileName = name.toStdString();
  m_fileNameField->setText(name);
  WriteVarFile(m_state, m_state.FileName);
  // The start file and the recent list take the new name only after the configuration record has
  // been written.
  WriteStartFile(m_state, m_state.FileName);
  rememberRecentFile(m_state.FileName);
  return true;
}

// ---- Commentary ----

void TMainForm::loadCommentary(const std::string& name)
{
  const std::optional<std::string> text = LoadCommentText(name);
  if (!text) return;
  const QString memo = QString::fromStdString(*text);
  // Replaced only when different, so textChanged does not mark an unchanged commentary as edited.
  if (memo != m_commentEdit->toPlainText()) m_commentEdit->setPlainText(memo);
}

void TMainForm::offerToSaveCommentary()
{
  if (!m_state.CommentChanged) return;
  // Cleared before the question, so declining also drops the change and the user is asked once per
  // change.
  m_state.CommentChanged = false;
  if (Dialogs().confirm(this, QStringLiteral("Confirm"), QStringLiteral("The text was changed. Save now?")))
    SaveCommentText(m_state.FileName, m_commentEdit->toPlainText().toStdString());
}

// ---- Help ----

// The help file named last stays the application's help file.
void TMainForm::showEnglishHelp()
{
  ShowHelp(this, QStringLiteral("HlpArtEn.hlp"));
}
void TMainForm::showRussianHelp()
{
  ShowHelp(this, QStringLiteral("HlpArtRu.hlp"));
}
void TMainForm::showPolishHelp()
{
  ShowHelp(this, QStringLiteral("HlpArtPl.hlp"));
}

}  // namespace korvaline

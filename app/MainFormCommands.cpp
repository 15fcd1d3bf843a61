// The view controls, the figure commands and the file commands of the main
// window.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/DialogProvider.h"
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

namespace korvaline {

// ---- View controls ----

void TMainForm::TimerTimer() { presentDrawn(korvaline::spinTick(m_state, drawContext())); }

namespace {
MouseButton ToMouseButton(Qt::MouseButton b)
{
  if (b == Qt::RightButton) return MouseButton::Right;
  if (b == Qt::MiddleButton) return MouseButton::Middle;
  return MouseButton::Left;
}
bool IsDragButton(Qt::MouseButton b) { return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton; }
}  // namespace

void TMainForm::FormMouseDown(Qt::MouseButton button, QPoint at)
{
  if (IsDragButton(button)) korvaline::mouseDown(m_state.View, ToMouseButton(button), at.x(), at.y());
}

void TMainForm::FormMouseUp(Qt::MouseButton button, QPoint at)
{
  if (IsDragButton(button))
    presentDrawn(korvaline::mouseUp(m_state, ToMouseButton(button), at.x(), at.y(), drawContext()));
}

void TMainForm::TrackBarChange(int position) { korvaline::setStepSizes(m_state.View, position); }

void TMainForm::ShowSpinClick() { ShowSpin->setChecked(korvaline::toggleSpin(m_state.View)); }

void TMainForm::ShowNumbersOfPointsClick()
{
  const Drawn drawn = korvaline::toggleNumbers(m_state, drawContext());
  ShowNumbersOfPoints->setChecked(m_state.View.ShowNumbers);
  presentDrawn(drawn);
}

void TMainForm::MoveToCenterClick() { presentDrawn(korvaline::moveToCenter(m_state, drawContext())); }

void TMainForm::RotationClick(RotationButton button)
{
  presentDrawn(korvaline::rotate(m_state, button, drawContext()));
}

void TMainForm::DaoStopClick() { presentDrawn(korvaline::stopSpin(m_state, drawContext())); }
void TMainForm::DaoBackClick() { presentDrawn(korvaline::zoomOut(m_state, drawContext())); }
void TMainForm::DaoForvardClick() { presentDrawn(korvaline::zoomIn(m_state, drawContext())); }
void TMainForm::PanCommand(PanDirection direction) { presentDrawn(korvaline::pan(m_state, direction, drawContext())); }

// ---- Figure commands ----

void TMainForm::setConfigurationControls(bool enabled)
{
  Go->setEnabled(enabled);
  Null00->setEnabled(enabled);
}

void TMainForm::Spiral1Click()
{
  if (!m_state.Stopped) return;  // the submenu is disabled during a run
  m_state.FigureView = true;
  BuildFigure(m_state);
  setConfigurationControls(false);
  Redraw();
}

void TMainForm::Daons1Click()
{
  if (!m_state.Stopped) return;  // the submenu is disabled during a run
  TaonsResult result;
  auto apply = [this, &result] {
    setConfigurationControls(true);
    if (result.fnameText) FName->setText(QString::fromStdString(*result.fnameText));
  };
  try {
    TaonsCommand(m_state, result);
  } catch (...) {
    apply();
    throw;
  }
  apply();
  if (result.message) Dialogs().showInformation(this, QStringLiteral("Korvaline"), QString::fromStdString(*result.message));
  if (result.redraw) {
    DrawSceneNow();
    FillListing();
  }
}

// ---- File commands ----

void TMainForm::New1Click()
{
  if (!m_editDlg || Dialogs().exec(*m_editDlg) != QDialog::Accepted) return;
  m_state.FigureView = false;
  setConfigurationControls(true);
  FName->setText(QString::fromStdString(m_state.FileName));
  m_state.StepCount = 0;
  LTime->setText(QStringLiteral("0"));
  DrawSceneNow();
  FillListing();
  WriteParameterFields();
  // The editor's OK saved under the start file's name (or, its file dialog
  // cancelled, that is still the last file).
  configurationLoaded(m_state.LastFileName);
}

void TMainForm::Open1Click()
{
  const QString name = Dialogs().openFileName(this, FileDialogSpec{});
  if (name.isEmpty()) return;
  openConfiguration(name);
}

void TMainForm::openConfiguration(const QString& name)
{
  m_state.FigureView = false;
  setConfigurationControls(true);
  m_state.FileName = name.toStdString();
  FName->setText(name);
  if (const int code = ReadVarFile(m_state, m_state.FileName)) throw InOutError(code);
  WriteStartFile(m_state, m_state.FileName);
  VarRecToState(m_state);
  m_state.StepCount = 0;
  LTime->setText(QStringLiteral("0"));
  DrawSceneNow();
  FillListing();
  WriteParameterFields();
  LoadComment(m_state.FileName);
  configurationLoaded(m_state.FileName);
}

void TMainForm::Save1Click()
{
  if (m_state.FigureView) return;
  WriteVarFile(m_state, m_state.FileName);
}

void TMainForm::Saveas1Click()
{
  if (m_state.FigureView) return;
  saveUnderChosenName();
}

bool TMainForm::saveUnderChosenName()
{
  const QString name = Dialogs().saveFileName(this, FileDialogSpec{});
  if (name.isEmpty()) return false;
  m_state.FileName = name.toStdString();
  FName->setText(name);
  WriteVarFile(m_state, m_state.FileName);
  WriteStartFile(m_state, m_state.FileName);
  rememberRecentFile(m_state.FileName);
  return true;
}

// ---- Commentary ----

void TMainForm::LoadComment(const std::string& name)
{
  const std::optional<std::string> text = LoadCommentText(name);
  if (!text) return;
  const QString memo = QString::fromStdString(*text);
  if (memo != Comment->toPlainText()) Comment->setPlainText(memo);
}

void TMainForm::CommentExit()
{
  if (!m_state.CommentChanged) return;
  m_state.CommentChanged = false;
  if (Dialogs().confirm(this, QStringLiteral("Confirm"), QStringLiteral("The text was changed. Save now?")))
    SaveCommentText(m_state.FileName, Comment->toPlainText().toStdString());
}

// ---- Help ----

// The help file named last stays the application's help file.
void TMainForm::Help1Click() { ShowHelp(this, QStringLiteral("HlpArtEn.hlp")); }
void TMainForm::RusHelpClick() { ShowHelp(this, QStringLiteral("HlpArtRu.hlp")); }
void TMainForm::PolHelpClick() { ShowHelp(this, QStringLiteral("HlpArtPl.hlp")); }

}  // namespace korvaline

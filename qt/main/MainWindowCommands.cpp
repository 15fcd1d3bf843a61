// The view controls, the figure commands and the file commands of the main
// window.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QToolButton>
#include <utility>

#include "core/Errors.h"
#include "figures/Figures.h"
#include "files/CommentFile.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "qt/editor/EditorDialog.h"
#include "qt/help/HelpWindow.h"
#include "qt/main/ListingModel.h"
#include "qt/main/MainWindow.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/shared/Widgets.h"
#include "session/CommentaryCodePage.h"
#include "session/ConfigurationCommands.h"
#include "session/ShowTaons.h"

namespace korvaline {

// ---- View controls ----

void MainWindow::spinTick()
{
  showChanges(korvaline::spinTick(m_state, drawContext()));
}

namespace {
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

void MainWindow::pictureMouseDown(Qt::MouseButton button, QPoint at)
{
  if (IsDragButton(button)) korvaline::mouseDown(m_state.View, ToMouseButton(button), at.x(), at.y());
}

void MainWindow::pictureMouseUp(Qt::MouseButton button, QPoint at)
{
  if (IsDragButton(button))
    showChanges(korvaline::mouseUp(m_state, ToMouseButton(button), at.x(), at.y(), drawContext()));
}

void MainWindow::setStepSizes(int position)
{
  korvaline::setStepSizes(m_state.View, position);
}

void MainWindow::toggleSpin()
{
  showChanges(korvaline::toggleSpin(m_state.View));
}

void MainWindow::toggleNumbers()
{
  showChanges(korvaline::toggleNumbers(m_state, drawContext()));
}

void MainWindow::moveToCenter()
{
  showChanges(korvaline::moveToCenter(m_state, drawContext()));
}

void MainWindow::rotate(RotationButton button)
{
  showChanges(korvaline::rotate(m_state, button, drawContext()));
}

void MainWindow::stopSpin()
{
  showChanges(korvaline::stopSpin(m_state, drawContext()));
}
void MainWindow::zoomOut()
{
  showChanges(korvaline::zoomOut(m_state, drawContext()));
}
void MainWindow::zoomIn()
{
  showChanges(korvaline::zoomIn(m_state, drawContext()));
}
void MainWindow::pan(PanDirection direction)
{
  showChanges(korvaline::pan(m_state, direction, drawContext()));
}

void MainWindow::toggleListingMode()
{
  m_listing->cellsChanged(korvaline::toggleListingMode(m_state, m_listing->texts(), DecimalSeparator()));
}

// ---- Figure commands ----

void MainWindow::setConfigurationControls(bool enabled)
{
  m_goButton->setEnabled(enabled);
  m_zeroVelocitiesButton->setEnabled(enabled);
}

void MainWindow::showSpiral()
{
  if (m_state.running) return;  // the submenu is disabled during a run
  beginStep("Spiral");
  const auto stepEnds = onExit([this] { endStep(); });
  Shown shown;
  ShowSpiral(m_state, shown);
  showChanges(shown);
}

void MainWindow::showTaons()
{
  if (m_state.running) return;  // the submenu is disabled during a run
  beginStep("Taons");
  const auto stepEnds = onExit([this] { endStep(); });
  TaonsResult result;
  // What the command got to is shown even when it fails part-way.
  const auto showWhatChanged = onExit([this, &result] { showChanges(result); });
  ShowTaons(m_state, result);
}

// ---- File commands ----

void MainWindow::newConfiguration()
{
  // Asked before the editor: its OK saves the new configuration and makes
  // it the current file.
  if (!askToSaveChanges()) return;
  offerToSaveTypedCommentary();
  // The editor's "&Yes" and OK begin steps of their own; the last one ends
  // here, with what New shows after OK.
  const auto stepEnds = onExit([this] { endStep(); });
  if (Dialogs().exec(*m_editor) != QDialog::Accepted) return;
  if (!m_pendingStep) beginStep("Edit");
  Shown shown;
  ShowEditedConfiguration(m_state, shown);
  showChanges(shown);
  // Saved by OK, the configuration is its new file's; unsaved, it is a
  // change of the one shown before.
  if (m_editor->okSaved()) restartHistory();
}

void MainWindow::openConfiguration()
{
  const QString name = Dialogs().openFileName(this, FileDialogOptions{});
  if (name.isEmpty()) return;
  openConfigurationFile(SystemFileName(name));
}

// Every command that replaces the configuration by a file comes here once
// its file is chosen (Open, a recent file, a minimum, a file dropped).
void MainWindow::openConfigurationFile(const std::string& name)
{
  if (!askToSaveChanges()) return;
  offerToSaveTypedCommentary();
  Shown shown;
  const auto showWhatChanged = onExit([this, &shown] { showChanges(shown); });
  OpenConfiguration(m_state, name, shown);
  restartHistory();
}

void MainWindow::saveConfiguration()
{
  // Without a configuration file behind the picture Save asks for a name,
  // as Save As does.
  const SaveOutcome outcome = SaveConfiguration(m_state);
  if (outcome == SaveOutcome::NeedsName) {
    saveUnderChosenName();
  } else if (outcome == SaveOutcome::Saved) {
    endStep();  // a run's passes so far are what the file now holds
    m_history.markSaved();
  }
}

void MainWindow::saveConfigurationAs()
{
  if (m_state.FigureView) return;
  saveUnderChosenName();
}

bool MainWindow::saveUnderChosenName()
{
  const QString name = Dialogs().saveFileName(this, FileDialogOptions{});
  if (name.isEmpty()) return false;
  Shown shown;
  const auto showWhatChanged = onExit([this, &shown] { showChanges(shown); });
  SaveConfigurationAs(m_state, SystemFileName(name), shown);
  endStep();
  m_history.markSaved();
  return true;
}

// ---- Commentary ----

void MainWindow::offerToSaveCommentary()
{
  // A commentary belongs to a configuration file: while none is behind the
  // picture the change waits for one.
  if (!m_commentChanged || !m_state.HasFile) return;
  m_commentChanged = false;
  const bool typed = std::exchange(m_commentTyped, false);
  if (!Dialogs().confirm(this, QStringLiteral("Confirm"), QStringLiteral("The text was changed. Save now?")))
    return;
  // A failed save leaves the text a change, to be asked about again.
  const auto stillChanged = onFailure([this, typed] {
    m_commentChanged = true;
    m_commentTyped = typed;
  });
  const std::string text = commentaryText().toStdString();
  try {
    m_commentAsRead = SaveCommentary(m_state.FileName, text, m_commentEncoding, &m_commentAsRead);
  } catch (const UnrepresentableText& e) {
    const QString question =
        QStringLiteral(
            "The commentary holds characters that %1 cannot store (the first is \"%2\"). "
            "Save it in UTF-8 instead?")
            .arg(QString::fromLatin1(CodePageName(e.page())), QString::fromStdString(e.character()));
    if (!Dialogs().confirm(this, QStringLiteral("Confirm"), question)) {
      m_commentChanged = true;  // not saved: still a change
      m_commentTyped = typed;
      return;
    }
    m_commentAsRead = SaveCommentary(m_state.FileName, text);
    m_commentEncoding.reset();
  }
}

void MainWindow::offerToSaveTypedCommentary()
{
  if (m_commentTyped) offerToSaveCommentary();
}

QString MainWindow::commentaryText() const
{
  // The plain text would turn no-break spaces into spaces and line
  // separators into line ends; the raw text keeps them.
  QString text = m_commentEdit->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

void MainWindow::chooseCommentaryCodePage(LegacyCodePage page)
{
  // The menu ticks the item chosen before the choice is made: a choice that
  // fails goes back to the page in force.
  const auto showPageInForce = onFailure([this] {
    for (const auto& [shownPage, item] : m_codePageActions)
      item->setChecked(shownPage == m_state.CommentCodePage);
  });
  const std::optional<Commentary> reread =
      ChooseCommentaryCodePage(m_state, commentaryText().toStdString(), page);
  if (reread) {
    Shown shown;
    shown.commentary = reread;
    showChanges(shown);
  } else if (m_commentEncoding) {
    m_commentEncoding = page;  // an edited legacy text is saved in the page now chosen
  }
}

// ---- Undo and redo, and the question before the configuration goes ----

void MainWindow::undo()
{
  if (m_state.running) return;  // disabled while anything runs
  endStep();
  showUndone(m_history.undo(m_state));
}

void MainWindow::redo()
{
  if (m_state.running) return;
  endStep();
  showUndone(m_history.redo(m_state));
}

void MainWindow::showUndone(const Shown& shown)
{
  if (shown.picture) {
    clearRelaxOutcome();
    showChanges(shown);
    if (m_showPassCount) m_passCountLabel->setText(QString::number(m_state.passCount));
  }
  showEditActions();
}

void MainWindow::beginStep(const std::string& name)
{
  endStep();
  m_pendingStep = PendingStep{name, TakeShownConfiguration(m_state)};
}

void MainWindow::endStep()
{
  if (!m_pendingStep) return;
  PendingStep step = std::move(*m_pendingStep);
  m_pendingStep.reset();
  const std::string name =
      step.name.empty() ? RunStepName(std::int64_t{m_state.passCount} - step.before.passCount) : step.name;
  m_history.record(name, step.before, m_state);
  if (m_state.running && m_runTimer.isActive())
    m_pendingStep = PendingStep{m_relaxation ? "Relax" : "", TakeShownConfiguration(m_state)};
  showEditActions();
}

void MainWindow::restartHistory()
{
  m_pendingStep.reset();
  m_history.restart(m_state);
  // A file opened during a run: the run goes on from it.
  if (m_state.running && m_runTimer.isActive())
    m_pendingStep = PendingStep{m_relaxation ? "Relax" : "", TakeShownConfiguration(m_state)};
  showEditActions();
}

void MainWindow::showEditActions()
{
  const bool idle = !m_state.running;
  m_undoAction->setText(QLatin1Char('&') + QString::fromStdString(m_history.undoText()));
  m_undoAction->setEnabled(idle && m_history.canUndo());
  m_redoAction->setText(QLatin1Char('&') + QString::fromStdString(m_history.redoText()));
  m_redoAction->setEnabled(idle && m_history.canRedo());
}

QString MainWindow::configurationName() const
{
  return m_state.HasFile ? m_fileNameField->text() : QStringLiteral("Untitled");
}

bool MainWindow::askToSaveChanges()
{
  endStep();  // what a run made so far counts
  // The figure is no configuration Save could write.
  if (m_state.FigureView || !m_history.modified()) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Korvaline"),
                  QStringLiteral("Save changes to %1?").arg(configurationName()),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = Dialogs().exec(box);
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;
  // Saved as Save saves it; untitled, under a name chosen as Save As does.
  // A failed save throws, and what asked does not go on.
  if (!m_state.HasFile) return saveUnderChosenName();
  saveConfiguration();
  return true;
}

// ---- Help ----

// The help file named last stays the application's help file.
void MainWindow::showEnglishHelp()
{
  ShowHelp(this, QStringLiteral("HlpArtEn.hlp"));
}
void MainWindow::showRussianHelp()
{
  ShowHelp(this, QStringLiteral("HlpArtRu.hlp"));
}
void MainWindow::showPolishHelp()
{
  ShowHelp(this, QStringLiteral("HlpArtPl.hlp"));
}

}  // namespace korvaline

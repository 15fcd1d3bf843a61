/*
 * Implements the default provider with Qt's modal dialogs and keeps the one provider, made on
 * first use, that Dialogs returns and SetDialogs swaps. The open and save dialogs share
 * RunFileDialog, which starts in a folder remembered per kind and records the folder of each file
 * chosen; folderName keeps a remembered folder of its own. Each method blocks in exec until the
 * user answers.
 */
#include "qt/shared/DialogProvider.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "qt/shared/Settings.h"

namespace korvaline {
namespace {

std::unique_ptr<DialogProvider>& Current()
{
  // Function-local static: built on the first call of Dialogs or SetDialogs, not before.
  static std::unique_ptr<DialogProvider> provider = std::make_unique<DialogProvider>();
  return provider;
}

// The folder dialogs of Open Minima remember theirs apart from every file
// dialog.
const QString FolderDialogKind = QStringLiteral("folder");

QString RunFileDialog(QWidget* parent, const FileDialogOptions& options, QFileDialog::AcceptMode mode)
{
  // Dialogs that name no kind share a folder by default suffix; with the defaults, the kind is
  // "var".
  const QString kind = options.kind.isEmpty() ? options.defaultSuffix : options.kind;
  // An explicit directory only sets where this dialog starts; the chosen file's folder is still
  // remembered under kind.
  QFileDialog dialog(parent, options.title,
                     options.directory.isEmpty() ? RememberedFolder(kind) : options.directory,
                     options.filter);
  dialog.setAcceptMode(mode);
  dialog.setDefaultSuffix(options.defaultSuffix);
  // The open dialog accepts names of files that do not exist, as the Open
  // command reports a missing file itself.
  dialog.setFileMode(QFileDialog::AnyFile);
  // Cancel, or an accept with no selection, returns the empty string and leaves the remembered
  // folder as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().first();
  RememberFolder(kind, QFileInfo(chosen).absolutePath());
  return chosen;
}

}  // namespace

QString DialogProvider::openFileName(QWidget* parent, const FileDialogOptions& options)
{
  return RunFileDialog(parent, options, QFileDialog::AcceptOpen);
}

QString DialogProvider::saveFileName(QWidget* parent, const FileDialogOptions& options)
{
  return RunFileDialog(parent, options, QFileDialog::AcceptSave);
}

QString DialogProvider::folderName(QWidget* parent, const QString& title)
{
  // Opens among the last folder's neighbours, where the next one chosen
  // most likely is.
  QFileDialog dialog(parent, title, RememberedFolder(FolderDialogKind));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().first();
  // The absolutePath of a chosen folder is its parent, e.g. choosing /runs/a records /runs, so the
  // next dialog lists the siblings of a.
  RememberFolder(FolderDialogKind, QFileInfo(chosen).absolutePath());
  return chosen;
}

void DialogProvider::showError(QWidget* parent, const QString& message)
{
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Korvaline"), ErrorReportText(message),
                  QMessageBox::Ok, parent);
  box.exec();
}

void DialogProvider::showInformation(QWidget* parent, const QString& caption, const QString& text)
{
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

bool DialogProvider::confirm(QWidget* parent, const QString& caption, const QString& text)
{
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  // The ampersands give the buttons Alt+Y and Alt+N mnemonics.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
  box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
  return box.exec() == QMessageBox::Yes;
}

int DialogProvider::exec(QDialog& dialog)
{
  return dialog.exec();
}

std::optional<int> DialogProvider::askNumber(QWidget* parent, const QString& caption, const QString& label,
                                             int value, int minimum, int maximum)
{
  bool ok = false;
  // The step is 1; ok stays false when the user cancels, which becomes nullopt.
  const int number = QInputDialog::getInt(parent, caption, label, value, minimum, maximum, 1, &ok);
  if (!ok) return std::nullopt;
  return number;
}

DialogProvider& Dialogs()
{
  return *Current();
}

std::unique_ptr<DialogProvider> SetDialogs(std::unique_ptr<DialogProvider> provider)
{
  // The new provider is installed and the caller gets the old one back, which it can install again
  // to restore it.
  std::swap(Current(), provider);
  return provider;
}

QString ErrorReportText(const QString& message)
{
  // The full stop ends the message's first line; a second line names what
  // it concerns (a file) and takes none.
  const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
  // rest keeps its leading newline, e.g. "Cannot read\n/x.var" becomes "Cannot read.\n/x.var"; a
  // first line already ending in a full stop leaves the message unchanged.
  const QString first = lineEnd < 0 ? message : message.left(lineEnd);
  const QString rest = lineEnd < 0 ? QString() : message.mid(lineEnd);
  if (first.endsWith(QLatin1Char('.'))) return message;
  return first + QLatin1Char('.') + rest;
}

}  // namespace korvaline

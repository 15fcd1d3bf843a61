#pragma once
// Every modal interaction of the program (file dialogs, message boxes, the
// editor and About dialogs) goes through one replaceable provider, so that
// tests can answer them without blocking.

#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace korvaline {

struct FileDialogOptions {
  QString filter = QStringLiteral("Taons files (*.var)");
  QString defaultSuffix = QStringLiteral("var");
  QString directory;
  // The window title; empty leaves the dialog's own ("Open", "Save As").
  QString title;
  // The dialogs that share a remembered folder, the one a file was last
  // chosen in (qt/shared/Settings.h), where they open unless `directory`
  // names another; empty: those of the same default suffix.
  QString kind;
};

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // An empty string means the user cancelled.
  virtual QString openFileName(QWidget* parent, const FileDialogOptions& options);
  virtual QString saveFileName(QWidget* parent, const FileDialogOptions& options);
  // An existing folder, chosen in a dialog titled `title`; empty on cancel.
  virtual QString folderName(QWidget* parent, const QString& title);
  // The application's error report: stop icon, caption "Korvaline", OK.
  virtual void showError(QWidget* parent, const QString& message);
  // An information box with a single OK button.
  virtual void showInformation(QWidget* parent, const QString& caption, const QString& text);
  // A confirmation with Yes and No; true for Yes.
  virtual bool confirm(QWidget* parent, const QString& caption, const QString& text);
  // Shows a dialog modally and returns its result code.
  virtual int exec(QDialog& dialog);
  // A whole number from `minimum` to `maximum`, asked with `label` and
  // offered as `value`; nothing on cancel.
  virtual std::optional<int> askNumber(QWidget* parent, const QString& caption, const QString& label,
                                       int value, int minimum, int maximum);
};

DialogProvider& Dialogs();
// Replaces the provider (tests); returns the previous one.
std::unique_ptr<DialogProvider> SetDialogs(std::unique_ptr<DialogProvider> provider);

// The text of the error report: the message with a full stop appended when it
// does not end in one; for a message of two lines (the second naming a
// file), its first line.
QString ErrorReportText(const QString& message);

}  // namespace korvaline

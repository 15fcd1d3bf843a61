#include "qt/shared/ErrorReport.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include "qt/shared/DialogProvider.h"

namespace korvaline {

// Rethrows the stored exception to read its message, then shows it in the current dialog
// provider's error box.
void ReportException(std::exception_ptr error)
{
  QString message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  } catch (...) {
    message = QStringLiteral("Unknown error");
  }
  // A modal dialog comes first, so the report stacks above it.
  QWidget* parent =
      QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  Dialogs().showError(parent, message);
}

}  // namespace korvaline

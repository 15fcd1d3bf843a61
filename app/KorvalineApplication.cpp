/*
 * Sets the application's names and turns any exception escaping an event handler into an error
 * box, after which the handler's event counts as handled and the program goes on. ReportException
 * builds the message from the exception and parents the box to the active modal dialog, else to
 * the active window; a failure inside a paint is reported later from the event loop instead.
 */
#include "app/KorvalineApplication.h"

#include <exception>

#include "app/DialogProvider.h"

namespace korvaline {

KorvalineApplication::KorvalineApplication(int& argc, char** argv) : QApplication(argc, argv)
{
  setApplicationName(QStringLiteral("Korvaline"));
  setApplicationDisplayName(QString());
  setOrganizationName(QStringLiteral("Korvaline"));
}

bool KorvalineApplication::notify(QObject* receiver, QEvent* event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (event->type() == QEvent::Paint) {
      // Never open a modal box inside a paint: report once the paint is
      // over, and only once for a paint that keeps failing.
      if (!m_paintErrorPending) {
        m_paintErrorPending = true;
        // Queued, so the box opens after the paint returns; the flag is cleared only after the
        // report, so paints that fail meanwhile queue nothing more.
        QMetaObject::invokeMethod(
            this,
            [this, error = std::current_exception()] {
              ReportException(error);
              m_paintErrorPending = false;
            },
            Qt::QueuedConnection);
      }
      return true;
    }
    ReportException(std::current_exception());
    return true;
  }
}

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
  QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                      : QApplication::activeWindow();
  Dialogs().showError(parent, message);
}

}  // namespace korvaline

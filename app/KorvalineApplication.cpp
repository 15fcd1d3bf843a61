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

#include "qt/shared/Guarded.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace korvaline {

void ReportExceptionAfterPaint(std::exception_ptr error)
{
  // One report at a time: a paint that fails again while its box is up (the
  // box uncovers the window) adds nothing.
  static bool pending = false;
  if (pending) return;
  pending = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [error] {
        ReportException(error);
        pending = false;
      },
      Qt::QueuedConnection);
}

}  // namespace korvaline

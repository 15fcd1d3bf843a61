#include "qt/main/KorvalineApplication.h"

#include "files/FileIo.h"
#include "qt/shared/Guarded.h"

namespace korvaline {

KorvalineApplication::KorvalineApplication(int& argc, char** argv) : QApplication(argc, argv)
{
  setApplicationName(QStringLiteral("Korvaline"));
  setApplicationDisplayName(QString());
  setOrganizationName(QStringLiteral("Korvaline"));
  // A reader of something the window writes that quits must cost a failed
  // write and its error box, never the window and the unsaved work in it.
  IgnoreBrokenPipeSignal();
}

bool KorvalineApplication::notify(QObject* receiver, QEvent* event)
{
  bool handled = true;  // an event whose handler failed counts as handled
  auto deliver = [&] { handled = QApplication::notify(receiver, event); };
  if (event->type() == QEvent::Paint) {
    guardedPaint(deliver);
  } else {
    guarded(deliver);
  }
  return handled;
}

}  // namespace korvaline

#include "qt/shared/Placement.h"

#include <QScreen>
#include <QWidget>

namespace korvaline {

void CentreOnScreen(QWidget& window)
{
  const QScreen* screen = window.screen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace korvaline

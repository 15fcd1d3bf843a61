/*
 * Returns a bold 13-pixel Times New Roman, with any serif face as fallback.
 */
#include "qt/shared/WindowFont.h"

namespace korvaline {

QFont WindowFont()
{
  QFont f(QStringLiteral("Times New Roman"));
  f.setStyleHint(QFont::Serif);
  f.setPixelSize(13);
  f.setBold(true);
  return f;
}

}  // namespace korvaline

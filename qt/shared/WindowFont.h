#pragma once
// The main window's font: a bold serif face, 13 pixels high. The window's
// controls and the slot numbers drawn into the picture derive from it.

#include <QFont>

namespace korvaline {

QFont WindowFont();

}  // namespace korvaline

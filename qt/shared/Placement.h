#pragma once
// Where the program's windows open.

class QWidget;

namespace korvaline {

// Moves a window, frame included, to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

}  // namespace korvaline

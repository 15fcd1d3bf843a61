// Korvaline: gravons and taons in three dimensions.

#include <QScreen>

#include "app/KorvalineApplication.h"
#include "app/MainForm.h"

int main(int argc, char** argv)
{
  korvaline::KorvalineApplication app(argc, argv);
  static korvaline::State state;
  korvaline::TMainForm mainForm(state);
  mainForm.startUp();
  // The window opens in the middle of the screen.
  if (const QScreen* screen = mainForm.screen()) {
    QRect frame = mainForm.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    mainForm.move(frame.topLeft());
  }
  mainForm.show();
  return app.exec();
}

// Korvaline: gravons and taons in three dimensions.

#include "app/KorvalineApplication.h"
#include "app/MainForm.h"
#include "gui/Placement.h"

int main(int argc, char** argv)
{
  // The application object must exist before any widget is built.
  korvaline::KorvalineApplication app(argc, argv);
  // The static state outlives the form that holds a reference to it.
  static korvaline::State state;
  korvaline::TMainForm mainForm(state);
  // startUp runs before the window is centred and shown.
  mainForm.startUp();
  korvaline::CentreOnScreen(mainForm);
  mainForm.show();
  return app.exec();
}

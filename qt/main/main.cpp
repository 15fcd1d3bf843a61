// Korvaline: gravons and taons in three dimensions.

#include <iostream>

#include "qt/main/CommandLine.h"
#include "qt/main/KorvalineApplication.h"
#include "qt/main/MainWindow.h"
#include "qt/shared/Placement.h"

int main(int argc, char** argv)
{
  // Before the application object, which needs a display.
  if (const auto status = korvaline::AnswerHelpOrVersion(argc, argv, std::cout)) return *status;

  // The application object takes Qt's own options out of argv.
  korvaline::KorvalineApplication app(argc, argv);
  korvaline::CommandLine commandLine;
  if (const auto status = korvaline::ReadCommandLine(argc, argv, commandLine, std::cout, std::cerr))
    return *status;
  static korvaline::State state;
  korvaline::MainWindow mainForm(state);
  // Where the last session left the window, or else the middle of the screen.
  const bool placed = mainForm.restorePlaces();
  if (commandLine.file)
    mainForm.startUpOpening(*commandLine.file);
  else
    mainForm.startUp();
  if (!placed) korvaline::CentreOnScreen(mainForm);
  mainForm.show();
  return app.exec();
}

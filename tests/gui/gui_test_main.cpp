// The GUI tests' entry: widgets, fonts and images need an application object,
// which must exist before any test runs. It is the program's own, so that an
// error that escapes every guard is reported as in the program. Tests that
// expect a dialog put their own script in place; any other modal interaction
// fails the test instead of waiting for a person. Without a display the tests
// use Qt's offscreen platform.

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "qt/main/KorvalineApplication.h"

int main(int argc, char** argv)
{
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  korvaline::KorvalineApplication app(argc, argv);
  auto unexpected = std::make_unique<korvaline::test::ScriptedDialogs>();
  unexpected->reportsAreFailures = true;
  korvaline::SetDialogs(std::move(unexpected));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

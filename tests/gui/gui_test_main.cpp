// The GUI tests' entry: widgets, fonts and images need an application object,
// which must exist before any test runs. It is the program's own, so that an
// error that escapes every guard is reported as in the program. Tests that
// expect a dialog put their own script in place; any other modal interaction
// fails the test instead of waiting for a person. Without a display the tests
// use Qt's offscreen platform. The settings the windows remember live in a
// temporary folder of the test program's own, never the user's, and every
// test starts with none.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ScriptedDialogs.h"
#include "qt/main/KorvalineApplication.h"
#include "qt/shared/Settings.h"

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { korvaline::Settings().clear(); }
};

}  // namespace

int main(int argc, char** argv)
{
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The programs the tests start inherit the folder.
  const QTemporaryDir settingsHome;
  if (!settingsHome.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
  korvaline::KorvalineApplication app(argc, argv);
  auto unexpected = std::make_unique<korvaline::test::ScriptedDialogs>();
  unexpected->reportsAreFailures = true;
  korvaline::SetDialogs(std::move(unexpected));
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
  return RUN_ALL_TESTS();
}

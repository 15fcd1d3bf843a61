// The GUI tests' entry: widgets, fonts and images need a QApplication, which
// must exist before any test runs. Without a display the tests use Qt's
// offscreen platform (CTest sets it; this covers running the program by hand).

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The GUI tests' entry: widgets, fonts and images need an application object,
// which must exist before any test runs. It is the program's own, so that an
// error escaping an event handler is reported as in the program, through the
// dialog provider. Tests that expect a dialog install their own provider; any
// other modal interaction fails the test instead of waiting for a person.
// Without a display the tests use Qt's offscreen platform.

#include <gtest/gtest.h>

#include "app/DialogProvider.h"
#include "app/KorvalineApplication.h"

namespace {

class UnexpectedDialogs : public korvaline::DialogProvider {
 public:
  QString openFileName(QWidget*, const korvaline::FileDialogSpec&) override { return fail("open dialog"); }
  QString saveFileName(QWidget*, const korvaline::FileDialogSpec&) override { return fail("save dialog"); }
  void showError(QWidget*, const QString& message) override { fail("error box: " + message); }
  void showInformation(QWidget*, const QString&, const QString& text) override { fail("information: " + text); }
  bool confirm(QWidget*, const QString&, const QString& text) override { return !fail("question: " + text).isNull(); }
  int exec(QDialog&) override { return fail("modal dialog").isNull() ? 0 : 0; }

 private:
  static QString fail(const QString& what)
  {
    ADD_FAILURE() << "unexpected " << what.toStdString();
    return {};
  }
};

}  // namespace

int main(int argc, char** argv)
{
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  korvaline::KorvalineApplication app(argc, argv);
  korvaline::SetDialogs(std::make_unique<UnexpectedDialogs>());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

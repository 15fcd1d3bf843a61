#pragma once
// A main window on a private start file and temporary folder, with every
// modal interaction answered by a script instead of a person. Tests work the
// window through its controls, found by their design names, so that an error
// takes the program's own path to the error report.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <memory>

#include "Controls.h"
#include "ScriptedDialogs.h"
#include "files/StartFile.h"
#include "qt/main/MainWindow.h"
#include "support/TestSupport.h"

namespace korvaline::test {

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    startFile = temp.file("Start.drga");
    SetStartFilePathForTesting(startFile);
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override
  {
    form.reset();
    SetStartFilePathForTesting(std::nullopt);
  }

  // Creates the window and runs its start-up, as the program does.
  MainWindow& start()
  {
    form = std::make_unique<MainWindow>(state);
    form->startUp();
    return *form;
  }

  // The window's control named `name`.
  template <class T>
  T* control(const char* name)
  {
    return Control<T>(*form, name);
  }
  QAction* action(const char* name) { return control<QAction>(name); }
  void trigger(const char* actionName) { action(actionName)->trigger(); }

  // Takes the focus from `field` as the Tab key would, and lets the window
  // handle the leaving.
  static void leave(QWidget* field, Qt::FocusReason reason = Qt::TabFocusReason)
  {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(field, &out);
    QApplication::processEvents();
  }

  // Leaves the commentary answering No if asked, so that no earlier change
  // of it is pending any more.
  void forgetCommentaryChange(QWidget* comment)
  {
    dialogs->confirmAnswers = {false};
    leave(comment);
    dialogs->confirmAnswers.clear();
    dialogs->confirmations.clear();
  }

  TempDir temp;
  std::string startFile;
  State state;
  ScopedScriptedDialogs dialogs;
  std::unique_ptr<MainWindow> form;
};

}  // namespace korvaline::test

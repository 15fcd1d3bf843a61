#pragma once
// A main window on a private start file and temporary folder, with every
// modal interaction answered by a script instead of a person.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <deque>
#include <memory>

#include "app/DialogProvider.h"
#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "editor/EditDlg.h"
#include "files/StartFile.h"
#include "support/TestSupport.h"

namespace korvaline::test {

class ScriptedDialogs : public DialogProvider {
 public:
  std::deque<QString> fileAnswers;  // next file dialog answers; "" cancels
  std::deque<bool> confirmAnswers;
  std::deque<int> execResults;      // results of modal dialogs
  QStringList errors, informations, confirmations, fileDialogs;

  QString openFileName(QWidget*, const FileDialogSpec& spec) override { return nextFile("open", spec); }
  QString saveFileName(QWidget*, const FileDialogSpec& spec) override { return nextFile("save", spec); }
  void showError(QWidget*, const QString& message) override { errors << ErrorReportText(message); }
  void showInformation(QWidget*, const QString& caption, const QString& text) override
  {
    informations << caption + ": " + text;
  }
  bool confirm(QWidget*, const QString& caption, const QString& text) override
  {
    confirmations << caption + ": " + text;
    if (confirmAnswers.empty()) return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  int exec(QDialog&) override
  {
    if (execResults.empty()) return 0;
    const int r = execResults.front();
    execResults.pop_front();
    return r;
  }

 private:
  QString nextFile(const char* kind, const FileDialogSpec& spec)
  {
    fileDialogs << QString::fromLatin1(kind) + " " + spec.filter + " " + spec.defaultSuffix;
    if (fileAnswers.empty()) return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    startFile = temp.file("Start.drga");
    SetStartFilePathForTesting(startFile);
    auto owned = std::make_unique<ScriptedDialogs>();
    dialogs = owned.get();
    previous = SetDialogs(std::move(owned));
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override
  {
    form.reset();
    SetDialogs(std::move(previous));
    SetStartFilePathForTesting(std::nullopt);
  }

  // Creates the window and runs its start-up; an escaping error is reported
  // as the application would.
  TMainForm& start()
  {
    form = std::make_unique<TMainForm>(state);
    try {
      form->FormCreate();
    } catch (const std::exception& e) {
      dialogs->showError(nullptr, QString::fromUtf8(e.what()));
    }
    editDlg = new TEditDlg(state, form.get());
    aboutBox = new TAboutBox(form.get());
    form->setDialogs(editDlg, aboutBox);
    return *form;
  }

  // Runs a handler the way an event would: an escaping error goes to the
  // error report.
  template <class F>
  void handle(F&& f)
  {
    try {
      f();
    } catch (const std::exception& e) {
      dialogs->showError(nullptr, QString::fromUtf8(e.what()));
    }
  }

  TempDir temp;
  std::string startFile;
  State state;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<DialogProvider> previous;
  std::unique_ptr<TMainForm> form;
  TEditDlg* editDlg = nullptr;   // owned by the form
  TAboutBox* aboutBox = nullptr;
};

}  // namespace korvaline::test

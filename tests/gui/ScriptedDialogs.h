#pragma once
// The dialog provider of the GUI tests: every modal interaction is answered
// by a script instead of a person and recorded, so that a test can check what
// the user would have seen. A question that the script does not answer fails
// the test (a person would have been asked); so does, with
// `reportsAreFailures`, an error or information box.

#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

#include "qt/shared/DialogProvider.h"

namespace korvaline::test {

class ScriptedDialogs : public DialogProvider {
 public:
  std::deque<QString> fileAnswers;  // answers of the next file dialogs; "" cancels
  std::deque<bool> confirmAnswers;
  std::deque<int> execResults;                   // results of the next modal dialogs
  std::deque<std::optional<int>> numberAnswers;  // answers of the next number questions; nullopt cancels
  bool reportsAreFailures = false;

  // What was shown: the error reports as the user reads them (with the full
  // stop), "caption: text" of information boxes and questions, and
  // "open|save|folder filter suffix" of file dialogs.
  QStringList errors, informations, confirmations, fileDialogs, fileDialogTitles;
  // "caption: label (value)" of the number questions asked.
  QStringList numberQuestions;

  QString openFileName(QWidget*, const FileDialogOptions& options) override
  {
    return nextFile("open", options);
  }
  QString saveFileName(QWidget*, const FileDialogOptions& options) override
  {
    return nextFile("save", options);
  }
  // Folder dialogs take their answers from fileAnswers too and are recorded
  // as "folder".
  QString folderName(QWidget*, const QString& title) override
  {
    FileDialogOptions options;
    options.filter.clear();
    options.defaultSuffix.clear();
    options.title = title;
    return nextFile("folder", options);
  }
  void showError(QWidget*, const QString& message) override
  {
    errors << ErrorReportText(message);
    if (reportsAreFailures) ADD_FAILURE() << "unexpected error box: " << errors.back().toStdString();
  }
  void showInformation(QWidget*, const QString& caption, const QString& text) override
  {
    informations << caption + ": " + text;
    if (reportsAreFailures) ADD_FAILURE() << "unexpected information: " << informations.back().toStdString();
  }
  bool confirm(QWidget*, const QString& caption, const QString& text) override
  {
    confirmations << caption + ": " + text;
    if (confirmAnswers.empty()) {
      ADD_FAILURE() << "unanswered question: " << confirmations.back().toStdString();
      return false;
    }
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  std::optional<int> askNumber(QWidget*, const QString& caption, const QString& label, int value, int minimum,
                               int maximum) override
  {
    numberQuestions << QStringLiteral("%1: %2 (%3)").arg(caption, label).arg(value);
    if (numberAnswers.empty()) {
      ADD_FAILURE() << "unanswered question: " << numberQuestions.back().toStdString();
      return std::nullopt;
    }
    const std::optional<int> answer = numberAnswers.front();
    numberAnswers.pop_front();
    if (answer) {
      EXPECT_TRUE(*answer >= minimum && *answer <= maximum) << "a number the question refuses";
    }
    return answer;
  }
  int exec(QDialog& dialog) override
  {
    if (execResults.empty()) {
      ADD_FAILURE() << "unanswered modal dialog: " << dialog.windowTitle().toStdString();
      return QDialog::Rejected;
    }
    const int r = execResults.front();
    execResults.pop_front();
    return r;
  }

 private:
  QString nextFile(const char* kind, const FileDialogOptions& options)
  {
    fileDialogs << QString::fromLatin1(kind) + " " + options.filter + " " + options.defaultSuffix;
    fileDialogTitles << options.title;
    if (fileAnswers.empty()) {
      ADD_FAILURE() << "unanswered file dialog: " << fileDialogs.back().toStdString();
      return {};
    }
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

// Puts a script in place of the program's dialogs for its lifetime.
class ScopedScriptedDialogs {
 public:
  ScopedScriptedDialogs()
  {
    auto owned = std::make_unique<ScriptedDialogs>();
    m_dialogs = owned.get();
    m_previous = SetDialogs(std::move(owned));
  }
  ~ScopedScriptedDialogs() { SetDialogs(std::move(m_previous)); }
  ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
  ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

  ScriptedDialogs* operator->() const { return m_dialogs; }
  ScriptedDialogs& operator*() const { return *m_dialogs; }

 private:
  ScriptedDialogs* m_dialogs = nullptr;
  std::unique_ptr<DialogProvider> m_previous;
};

}  // namespace korvaline::test

#pragma once
// The help viewer: one non-modal window with a text browser that shows the
// program's help files (HTML in UTF-8, with the extension ".hlp").
//
// Help files are looked up by name, in this order, in
//   1. the folder named by the environment variable KORVALINE_HELP_DIR (when set),
//   2. the folder "help" beside the executable (the build tree),
//   3. "../share/korvaline/help" relative to the executable (an installation).
// The first folder that holds a regular file of that name wins. The program
// carries no path of the tree it was built from; tests that want the source
// tree's files name it in KORVALINE_HELP_DIR.

#include <QStringList>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace korvaline {

// The folders searched for help files, in search order. Folders that do not
// exist are listed all the same, so that a message can name every place.
QStringList HelpSearchFolders();

// The full path of the help file `name`, or an empty string when none of the
// folders holds a regular file of that name. `name` is a bare file name; a
// name with a folder part is never found.
QString FindHelpFile(const QString& name);

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the help file at `path` from its top, forgetting the pages visited
  // before. Returns false, and leaves the window as it was, when the file
  // cannot be read.
  bool showFile(const QString& path);

  QTextBrowser* browser() const { return m_browser; }
  QToolButton* backButton() const { return m_back; }
  QToolButton* forwardButton() const { return m_forward; }
  QToolButton* homeButton() const { return m_home; }

 private:
  void updateTitle();

  QTextBrowser* m_browser = nullptr;
  QToolButton* m_back = nullptr;
  QToolButton* m_forward = nullptr;
  QToolButton* m_home = nullptr;
};

// Shows the help file `helpFileName` in the program's single help window,
// creating it (owned by `parent`) at the first call and reusing it after.
// A file that cannot be found or read is reported through Dialogs() in an
// information box titled "Korvaline"; the help window is then left alone.
void ShowHelp(QWidget* parent, const QString& helpFileName);

// The window ShowHelp shows files in, or nullptr before ShowHelp first found
// a file (or after the window was destroyed).
HelpWindow* CurrentHelpWindow();

}  // namespace korvaline

/*
 * Finds help files by name in a list of folders and shows them in one shared help window with
 * Back, Forward and Home buttons. HelpSearchFolders builds the folder list, and FindHelpFile picks
 * the first folder holding the file. ShowHelp creates or reuses the window through a QPointer, and
 * reports a missing or unreadable file in a dialog instead. HelpWindow::showFile loads a file,
 * resets the history and retitles the window from the page.
 */
#include "qt/help/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPalette>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "qt/shared/DialogProvider.h"

namespace korvaline {
namespace {

QToolButton* NavigationButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon,
                              const QKeySequence& key)
{
  // Builds an auto-raised tool button with a standard icon beside its text; the shortcut triggers
  // it like a click.
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setShortcut(key);
  button->setAutoRaise(true);
  return button;
}

QPointer<HelpWindow>& TheHelpWindow()
{
  // A QPointer turns null when the window is deleted, so the next ShowHelp builds a new window
  // instead of using a dangling pointer.
  static QPointer<HelpWindow> window;
  return window;
}

QString NotFoundText(const QString& name)
{
  QString text = QStringLiteral(
                     "The help file \"%1\" was not found.\n\n"
                     "Korvaline looks for its help files in these folders:\n")
                     .arg(name);
  // Lists the same folders FindHelpFile searched, in search order.
  for (const QString& folder : HelpSearchFolders()) text += QStringLiteral("    %1\n").arg(folder);
  text += QStringLiteral("\nSet the environment variable KORVALINE_HELP_DIR to the folder that holds them.");
  return text;
}

}  // namespace

QStringList HelpSearchFolders()
{
  QStringList folders;
  const QString fromEnvironment = qEnvironmentVariable("KORVALINE_HELP_DIR");
  // The environment folder comes first, so its files win over those beside the program.
  if (!fromEnvironment.isEmpty()) folders << QDir::cleanPath(fromEnvironment);
  // applicationDirPath() needs the application object; without one (a tool
  // that only looks up names) the program-relative folders are skipped.
  if (QCoreApplication::instance()) {
    const QString programDir = QCoreApplication::applicationDirPath();
    folders << QDir::cleanPath(programDir + QStringLiteral("/help"));
    folders << QDir::cleanPath(programDir + QStringLiteral("/../share/korvaline/help"));
  }
  // Removing duplicates keeps each folder at its first place.
  folders.removeDuplicates();
  return folders;
}

QString FindHelpFile(const QString& name)
{
  // A name with a path separator is refused, so the lookup never leaves the listed folders. For
  // example, "../notes.html" gives an empty result, as does an empty name.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return {};
  for (const QString& folder : HelpSearchFolders()) {
    const QFileInfo candidate(QDir(folder), name);
    // The first folder with a regular file of that name wins; a directory of that name is skipped.
    if (candidate.isFile()) return candidate.absoluteFilePath();
  }
  return {};
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Korvaline Help"));
  resize(700, 620);

  m_back = NavigationButton(this, QStringLiteral("Back"), QStyle::SP_ArrowBack, QKeySequence::Back);
  m_forward =
      NavigationButton(this, QStringLiteral("Forward"), QStyle::SP_ArrowForward, QKeySequence::Forward);
  m_home = NavigationButton(this, QStringLiteral("Home"), QStyle::SP_DirHomeIcon,
                            QKeySequence(Qt::ALT | Qt::Key_Home));
  m_back->setObjectName(QStringLiteral("HelpBack"));
  m_forward->setObjectName(QStringLiteral("HelpForward"));
  m_home->setObjectName(QStringLiteral("HelpHome"));
  // Both stay disabled until the browser reports history through backwardAvailable and
  // forwardAvailable.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);

  m_browser = new QTextBrowser(this);
  m_browser->setObjectName(QStringLiteral("HelpText"));
  // Links to outside resources are opened by the desktop rather than loaded into the browser.
  m_browser->setOpenExternalLinks(true);
  // The pages colour their headings and table heads for a light page: the
  // page stays light on a dark desktop, the window around it follows the
  // desktop.
  QPalette page = m_browser->palette();
  page.setColor(QPalette::Base, Qt::white);
  page.setColor(QPalette::Text, Qt::black);
  m_browser->setPalette(page);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_back);
  buttons->addWidget(m_forward);
  buttons->addWidget(m_home);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addLayout(buttons);
  column->addWidget(m_browser, 1);

  connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_home, &QToolButton::clicked, m_browser, &QTextBrowser::home);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
  // Also follows links clicked inside the browser, not only showFile.
  connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::updateTitle);

  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  close->setObjectName(QStringLiteral("HelpClose"));
  // Escape closes the window like its title bar button.
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

bool HelpWindow::showFile(const QString& path)
{
  // The browser shows an empty page for a file it cannot load; check first so
  // that the caller can say why instead.
  QFile probe(path);
  // The probe opens the file for reading and closes it again at once.
  if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly)) return false;
  probe.close();

  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  // Setting the same source again would not move the view, so home() returns it to the top.
  if (url == m_browser->source()) {
    m_browser->home();  // the same file again: back to its top
  } else {
    m_browser->setSource(url, QTextDocument::HtmlResource);
  }
  // Home and Back stay within the file just asked for.
  m_browser->clearHistory();
  updateTitle();
  return true;
}

void HelpWindow::updateTitle()
{
  const QString title = m_browser->documentTitle();
  setWindowTitle(title.isEmpty() ? QStringLiteral("Korvaline Help") : title);
}

void ShowHelp(QWidget* parent, const QString& helpFileName)
{
  const QString path = FindHelpFile(helpFileName);
  if (path.isEmpty()) {
    Dialogs().showInformation(parent, QStringLiteral("Korvaline"), NotFoundText(helpFileName));
    return;
  }
  QPointer<HelpWindow>& window = TheHelpWindow();
  // The first caller's parent becomes the window's parent for as long as the window lives.
  if (!window) window = new HelpWindow(parent);
  if (!window->showFile(path)) {
    Dialogs().showInformation(
        parent, QStringLiteral("Korvaline"),
        QStringLiteral("The help file \"%1\" could not be read:\n%2").arg(helpFileName, path));
    return;
  }
  // Show, raise and activate together also bring an already open window to the front.
  window->show();
  window->raise();
  window->activateWindow();
}

HelpWindow* CurrentHelpWindow()
{
  // Null when no help window has been opened or it has been deleted.
  return TheHelpWindow();
}

}  // namespace korvaline

#pragma once
// The File menu's section of recently used configuration files: up to ten
// items, most recent first, refreshed from the stored list (files/
// RecentFilesList.h) whenever the menu is about to show, when the names of
// files that no longer exist are dropped.

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

class QAction;
class QMenu;

namespace korvaline {

class RecentFiles : public QObject {
 public:
  // Appends the (hidden) items to `menu`; choosing one calls `open` with its
  // file name, inside a guard: what `open` throws is reported. Names are
  // passed on as the bytes the system gave them, valid UTF-8 or not.
  RecentFiles(QMenu* menu, std::function<void(const std::string&)> open, QObject* parent);

  // Puts `name` first in the stored list. Throws InOutError when the list
  // cannot be saved.
  void remember(const std::string& name);
  // Reads the stored list into the items, dropping the files that are gone.
  void refresh();

  // The names the items show, in order (tests and tools).
  QStringList names() const;
  const QList<QAction*>& items() const { return m_items; }

 private:
  QMenu* m_menu;
  QList<QAction*> m_items;
  std::function<void(const std::string&)> m_open;
};

}  // namespace korvaline

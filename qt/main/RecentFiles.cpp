#include "qt/main/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "core/Errors.h"
#include "files/RecentFilesList.h"
#include "qt/shared/Guarded.h"

namespace korvaline {

namespace {

// "&1 name" … "1&0 name": the digit is the item's accelerator; an ampersand
// in the name is shown as one.
QString ItemText(int number, const QString& name, const QMenu& menu)
{
  QString shown = menu.fontMetrics().elidedText(QDir::toNativeSeparators(name), Qt::ElideMiddle, 480);
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  const QString digits = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
  return digits + QLatin1Char(' ') + shown;
}

}  // namespace

RecentFiles::RecentFiles(QMenu* menu, std::function<void(const std::string&)> open, QObject* parent)
    : QObject(parent), m_menu(menu), m_open(std::move(open))
{
  for (std::size_t i = 0; i < RecentFilesList::MaxEntries; ++i) {
    auto* item = new QAction(menu);
    item->setVisible(false);
    connectGuarded(item, &QAction::triggered, this,
                   [this, item] { m_open(item->data().toByteArray().toStdString()); });
    menu->addAction(item);
    m_items << item;
  }
  connectGuarded(menu, &QMenu::aboutToShow, this, &RecentFiles::refresh);
}

void RecentFiles::remember(const std::string& name)
{
  RememberRecentFile(name);
  refresh();
}

void RecentFiles::refresh()
{
  // Showing a menu is no moment for an error box: a list that cannot be read
  // shows as empty, and one that cannot be saved shorter is saved with the
  // next file opened or saved, which reports the error.
  RecentFilesList list;
  try {
    list = ReadRecentFiles();
    if (list.dropMissing(ConfigurationFileExists)) WriteRecentFiles(list);
  } catch (const InOutError&) {
  }
  const auto& names = list.names();
  for (int i = 0; i < m_items.size(); ++i) {
    QAction* item = m_items[i];
    const bool used = i < static_cast<int>(names.size());
    item->setVisible(used);
    if (!used) continue;
    const QByteArray bytes = QByteArray::fromStdString(names[i]);
    const QString name = QFile::decodeName(bytes);
    item->setData(bytes);
    item->setText(ItemText(i + 1, name, *m_menu));
    item->setStatusTip(name);
    item->setToolTip(name);
  }
}

QStringList RecentFiles::names() const
{
  QStringList shown;
  for (QAction* item : m_items)
    if (item->isVisible()) shown << QFile::decodeName(item->data().toByteArray());
  return shown;
}

}  // namespace korvaline

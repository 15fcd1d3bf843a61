#include "qt/shared/Settings.h"

#include <QStandardPaths>

namespace korvaline {
namespace {

QString FolderKey(const QString& kind)
{
  return QStringLiteral("Folders/") + kind;
}

}  // namespace

QString SettingsFilePath()
{
  // The generic location follows XDG_CONFIG_HOME; the path is spelled out
  // rather than left to QSettings, whose INI files would end in ".ini".
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/korvaline/korvaline.conf");
}

Settings::Settings() : QSettings(SettingsFilePath(), QSettings::IniFormat) {}

QString RememberedFolder(const QString& kind)
{
  return Settings().value(FolderKey(kind)).toString();
}

void RememberFolder(const QString& kind, const QString& folder)
{
  Settings().setValue(FolderKey(kind), folder);
}

}  // namespace korvaline

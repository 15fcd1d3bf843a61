#pragma once
// What the program remembers from one session to the next: where its windows
// were, the splitter, Show Listing, the 3-D View's options and the folder each
// kind of file dialog showed last. It lives in
// $XDG_CONFIG_HOME/korvaline/korvaline.conf (~/.config when that is unset),
// an INI file, and never in the start file, which describes the configuration
// and travels with it.

#include <QSettings>
#include <QString>

namespace korvaline {

// The settings file's path (its folder may not exist yet).
QString SettingsFilePath();

// The settings file, read when made and written back (if changed) when
// destroyed; every reader and writer makes its own.
class Settings : public QSettings {
 public:
  Settings();
};

// The folder the file dialogs of `kind` showed last; empty when none did.
QString RememberedFolder(const QString& kind);
// Remembers `folder` for the file dialogs of `kind`.
void RememberFolder(const QString& kind, const QString& folder);

}  // namespace korvaline

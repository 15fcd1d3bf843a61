#pragma once
// Finding a window's controls the way a newcomer does: by their design names
// (object names, listed in qt/CONTROLS.md).

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace korvaline::test {

// The one control of type T named `name` in `window`, not counting those of
// the dialogs the window owns (the editor repeats some names). Throws, and so
// fails the test, when there is none or more than one.
template <class T>
T* Control(QWidget& window, const char* name)
{
  QList<T*> found;
  for (T* candidate : window.findChildren<T*>(QString::fromLatin1(name))) {
    bool inDialog = false;
    for (QObject* up = candidate->parent(); up && up != &window; up = up->parent())
      inDialog = inDialog || qobject_cast<QDialog*>(up) != nullptr;
    if (!inDialog) found << candidate;
  }
  if (found.size() != 1)
    throw std::logic_error("expected one control named " + std::string(name) + ", found " +
                           std::to_string(found.size()));
  return found.front();
}

}  // namespace korvaline::test

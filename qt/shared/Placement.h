#pragma once
// Where the program's windows open, and the places they are remembered at
// (qt/shared/Settings.h).

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace korvaline {

// Moves a window, frame included, to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

// The top-left corner, frame included, for a window of `size` (frame
// included) opening beside `main` (the main window's frame) on a screen whose
// free area is `screen`: right of it, else left of it, else below, else above,
// whichever covers least of it (the first of equals), always inside the
// screen's free area as far as the window fits in it.
QPoint PositionBeside(const QRect& main, const QSize& size, const QRect& screen);

// Remembers a window's size, place and state under `key`.
void RememberPlace(const QWidget& window, const QString& key);
// Gives a window the place remembered under `key`; false (and the window
// unchanged) when none was.
bool RestorePlace(QWidget& window, const QString& key);

// A tool window of the main window (its parent): the first time it is shown
// it takes the place it had when last closed or, the first time ever, a
// place beside the main window on the main window's screen; every time it
// is hidden its place is remembered under `key`.
void KeepPlaceBesideMainWindow(QWidget& window, const QString& key);

}  // namespace korvaline

#pragma once
// The colours the window and the editor give their labels, buttons and
// fields.

#include <QColor>
#include <QPalette>

class QIcon;
class QStyle;
class QWidget;

namespace korvaline {

// Text colour of labels, buttons and fields.
void SetTextColor(QWidget* widget, const QColor& color);
// Background of an edit field, with black text on it.
void SetBaseColor(QWidget* field, const QColor& color);

// The palette the main window and the editor were designed on: a light
// ground, black text. Given to them whatever the desktop's palette, since
// their captions and fields are coloured for it.
QPalette DesignPalette();

// `icon` with its greyed look made on the design's palette: Qt greys a
// disabled button's icon with the application's palette, the desktop's.
QIcon WithDesignDisabledLook(const QIcon& icon, const QStyle& style);

}  // namespace korvaline

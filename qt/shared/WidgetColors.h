#pragma once
// The colours the window and the editor give their labels, buttons and
// fields.

#include <QColor>

class QWidget;

namespace korvaline {

// Text colour of labels, buttons and fields.
void SetTextColor(QWidget* widget, const QColor& color);
// Background of an edit field, with black text on it.
void SetBaseColor(QWidget* field, const QColor& color);

}  // namespace korvaline

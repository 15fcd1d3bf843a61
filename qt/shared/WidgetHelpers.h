#pragma once
// The helpers every window builds its controls with. Every control carries
// its design name as its object name (the glossary, qt/CONTROLS.md, lists
// them), and sits where the design puts it.

#include <QColor>
#include <QKeySequence>
#include <QPoint>
#include <QRect>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace korvaline {

template <class Control>
Control* Named(Control* control, const QString& name)
{
  control->setObjectName(name);
  return control;
}

// A line edit at `geometry`; `base`, when valid, colours its ground.
QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                    const QColor& base = QColor());

// A label sized to its text with its top left corner at `at`; `color`, when
// valid, colours its text.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at,
                  const QColor& color = QColor());

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect geometry);

// An action of `owner`, on `menu` when there is one. The owner holds it too,
// so that its shortcut answers even where the menu is hidden.
QAction* MakeAction(QWidget* owner, QMenu* menu, const QString& name, const QString& caption,
                    const QKeySequence& shortcut = {}, bool checkable = false, bool checked = false);

}  // namespace korvaline

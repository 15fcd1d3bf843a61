/*
 * Builds controls for the windows. Each helper creates a control with its parent or owner, names
 * it through Named, and sets its fixed position or geometry, so Qt's parent ownership frees it
 * with the window.
 */
#include "qt/shared/WidgetHelpers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "qt/shared/WidgetColors.h"

namespace korvaline {

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                    const QColor& base)
{
  auto* e = Named(new QLineEdit(text, parent), name);
  e->setGeometry(geometry);
  // The default QColor is invalid, which leaves the field's palette untouched.
  if (base.isValid()) SetBaseColor(e, base);
  return e;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at, const QColor& color)
{
  auto* l = Named(new QLabel(text, parent), name);
  l->move(at);
  // The label is sized after its text is set, so it fits that text.
  l->adjustSize();
  if (color.isValid()) SetTextColor(l, color);
  return l;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect geometry)
{
  auto* b = Named(new QPushButton(caption, parent), name);
  b->setGeometry(geometry);
  return b;
}

QAction* MakeAction(QWidget* owner, QMenu* menu, const QString& name, const QString& caption,
                    const QKeySequence& shortcut, bool checkable, bool checked)
{
  auto* a = Named(new QAction(caption, owner), name);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  // WindowShortcut makes the shortcut answer anywhere in the owner's window.
  a->setShortcutContext(Qt::WindowShortcut);
  a->setCheckable(checkable);
  // Checked state is set before the action goes on the menu, so the menu shows it from the start.
  a->setChecked(checked);
  if (menu) menu->addAction(a);
  owner->addAction(a);
  return a;
}

}  // namespace korvaline

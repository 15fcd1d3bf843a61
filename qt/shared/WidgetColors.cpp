#include "qt/shared/WidgetColors.h"

#include <QPalette>
#include <QWidget>

namespace korvaline {

void SetTextColor(QWidget* widget, const QColor& color)
{
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::ButtonText, color);
  p.setColor(QPalette::Text, color);
  widget->setPalette(p);
}

void SetBaseColor(QWidget* field, const QColor& color)
{
  QPalette p = field->palette();
  p.setColor(QPalette::Base, color);
  p.setColor(QPalette::Text, Qt::black);
  field->setPalette(p);
}

}  // namespace korvaline

#pragma once
// Small widgets of the main window that Qt has no ready equivalent for.

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace korvaline {

// Text colour of labels, buttons and fields.
void SetTextColor(QWidget* widget, const QColor& color);
// Background of an edit field, with black text on it.
void SetBaseColor(QWidget* field, const QColor& color);

// A filled circle (the run lamps).
class CircleShape : public QWidget {
 public:
  CircleShape(const QColor& brush, QWidget* parent);
  void setBrushColor(const QColor& color);
  QColor brushColor() const { return m_brush; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_brush;
};

// A label that reports double clicks (the Time label).
class DoubleClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onDoubleClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace korvaline

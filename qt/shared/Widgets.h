#pragma once
// Small widgets of the main window that Qt has no ready equivalent for.

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace korvaline {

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

// A label that reports double clicks (the pass count label). The callback
// runs inside the event handler: it must not throw (give it a guarded one).
class DoubleClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onDoubleClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace korvaline

#pragma once
// The 3-D View's drawing area: shows a picture drawn by the software
// renderer (view/viewer/SoftwareRenderer.h) as it stands, without copying
// it, and passes the mouse, the wheel and the keys on to the window. It
// draws nothing itself, so the picture is the same under any window system.

#include <QWidget>
#include <functional>

#include "view/viewer/RgbaImage.h"

namespace korvaline {

class ViewerWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ViewerWidget(QWidget* parent = nullptr);

  // The picture to show; it must live as long as it is shown. A picture of
  // another size than the widget's is shown from the top-left corner on
  // black.
  void setPicture(const viewer::RgbaImage* picture);
  const viewer::RgbaImage* picture() const { return m_picture; }

  // The callbacks run inside the widget's event handlers and must not throw:
  // give them guarded handlers (qt/shared/Guarded.h).
  std::function<void(QSize)> onResize;
  std::function<void(QMouseEvent*)> onMousePress, onMouseMove, onMouseRelease, onDoubleClick;
  // Wheel steps (positive away from the user) at a point of the picture.
  std::function<void(double steps, QPointF at)> onWheel;
  // A key; returns whether it was used.
  std::function<bool(QKeyEvent*)> onKey;
  // The milliseconds the last paint took, for the frame throttle.
  std::function<void(double ms)> onPainted;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const viewer::RgbaImage* m_picture = nullptr;
};

}  // namespace korvaline

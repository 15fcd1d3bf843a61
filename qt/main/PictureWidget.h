#pragma once
// The picture area of the main window: an image that the scene and figure
// drawing paint into, shown as it stands. Mouse presses and releases are
// passed on to the window's handlers.

#include <QImage>
#include <QWidget>
#include <functional>

namespace korvaline {

class PictureWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PictureWidget(QWidget* parent = nullptr);

  // The image to draw into; it always has the widget's size.
  QImage& image();
  // Marks the image as freshly drawn and schedules it to be shown. A paint
  // that finds no fresh image asks the window to redraw first (expose,
  // uncover), as the window's paint handler does.
  void present();

  // The callbacks run inside the widget's event handlers and must not throw:
  // give them guarded handlers (qt/shared/Guarded.h), the paint's one a paint guard.
  std::function<void()> onPaintNeeded;
  std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
  std::function<void(Qt::MouseButton, QPoint)> onMouseUp;
  // Wheel steps: positive away from the user, negative towards.
  std::function<void(int)> onWheel;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int m_wheelAngle = 0;  // eighths of a degree not yet a whole step
  QImage m_image;
  bool m_fresh = false;
};

}  // namespace korvaline

#pragma once
// The canvas of the window's picture: draws into a QImage (normally
// Format_RGB32, as PictureWidget keeps it). Pixels, lines and rectangles come
// from RasterCanvas, exactly as in the tests' RecordingCanvas; only text is
// drawn by QPainter, with the canvas's font.

#include <QFont>
#include <QImage>
#include <string>
#include <unordered_map>

#include "view/RasterCanvas.h"

namespace korvaline {

class QImageCanvas : public RasterCanvas {
 public:
  // Draws into `image`, which must outlive the canvas. The image may be
  // replaced or resized between calls; every call uses its current size.
  explicit QImageCanvas(QImage& image);

  int width() const override { return m_image->width(); }
  int height() const override { return m_image->height(); }

  void textOut(Coord x, Coord y, std::string_view text) override;

  void setFont(const QFont& font);
  const QFont& font() const { return m_font; }

  QImage& image() { return *m_image; }

 protected:
  void putPixel(int x, int y, Rgb color) override;
  void putRun(int y, int x0, int x1, Rgb color) override;
  void putRect(int left, int top, int right, int bottom, Rgb color) override;

 private:
  bool direct() const;
  const QImage& renderedText(std::string_view text);

  QImage* m_image;
  QFont m_font;
  // Each text is rendered once per font, font colour and brush colour and
  // then copied: the slot numbers are written at every redraw, and a
  // QPainter per number would cost more than the whole rest of the scene.
  std::unordered_map<std::string, QImage> m_texts;
};

}  // namespace korvaline

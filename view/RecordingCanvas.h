#pragma once
// A canvas in memory: it keeps every call made on it, in order, and paints
// pixels, lines and rectangles into its own picture exactly as the window's
// canvas does. Text is kept as a call only; its pixels depend on a font.
// Tests check the drawing code through it, both by its calls and by its
// pixels.

#include <cstddef>
#include <string>
#include <vector>

#include "view/RasterCanvas.h"

namespace korvaline {

struct CanvasCall {
  enum class Kind { PenColor, BrushColor, FontColor, Pixel, MoveTo, LineTo, FillRect, TextOut };
  Kind kind = Kind::Pixel;
  Coord x = 0, y = 0;          // Pixel, MoveTo, TextOut: the point; LineTo: the end point
  Coord fromX = 0, fromY = 0;  // LineTo: the pen position the line starts at
  Rgb color{};                 // the colour set; Pixel: its colour; LineTo: the pen;
                               // FillRect: the brush; TextOut: the font colour
  Rgb background{};            // TextOut: the brush colour of the box
  PixelRect rect{};            // FillRect
  std::string text;            // TextOut
};

class RecordingCanvas : public RasterCanvas {
 public:
  // A black picture of the given size (negative sizes count as 0).
  RecordingCanvas(int width, int height);

  int width() const override { return m_width; }
  int height() const override { return m_height; }

  void setPenColor(Rgb color) override;
  void setBrushColor(Rgb color) override;
  void setFontColor(Rgb color) override;
  void pixel(Coord x, Coord y, Rgb color) override;
  void moveTo(Coord x, Coord y) override;
  void lineTo(Coord x, Coord y) override;
  void fillRect(const PixelRect& rect) override;
  void textOut(Coord x, Coord y, std::string_view text) override;

  // The picture's pixel at (x, y); throws std::out_of_range off the picture.
  Rgb pixelAt(int x, int y) const;
  // How many pixels of the picture have `color`.
  std::size_t countPixels(Rgb color) const;
  const std::vector<Rgb>& pixels() const { return m_pixels; }

  const std::vector<CanvasCall>& calls() const { return m_calls; }
  std::size_t count(CanvasCall::Kind kind) const;
  void clearCalls() { m_calls.clear(); }
  // Keeping calls can be switched off where only the pixels matter.
  void setRecording(bool on) { m_recording = on; }

 protected:
  void putPixel(int x, int y, Rgb color) override;
  void putRun(int y, int x0, int x1, Rgb color) override;
  void putRect(int left, int top, int right, int bottom, Rgb color) override;

 private:
  void record(CanvasCall call);

  int m_width;
  int m_height;
  std::vector<Rgb> m_pixels;
  std::vector<CanvasCall> m_calls;
  bool m_recording = true;
};

}  // namespace korvaline

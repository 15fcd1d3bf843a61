/*
 * A test canvas that keeps an all-black in-memory picture and, while m_recording is set, a log of
 * the calls made on it. Each override logs first and then hands the call to RasterCanvas, which
 * updates the pixels and the pen and colour state. textOut only logs and draws no pixels. pixelAt,
 * countPixels and count let tests check the picture and the log.
 */
#include "view/RecordingCanvas.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace korvaline {

using Kind = CanvasCall::Kind;

// Negative sizes become 0, so the pixel count is never negative and an empty picture simply clips
// everything.
RecordingCanvas::RecordingCanvas(int width, int height)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), colors::Black)
{
}

void RecordingCanvas::record(CanvasCall call)
{
  if (m_recording) m_calls.push_back(std::move(call));
}

namespace {

CanvasCall Call(Kind kind, Coord x = 0, Coord y = 0, Rgb color = {})
{
  CanvasCall call;
  call.kind = kind;
  call.x = x;
  call.y = y;
  call.color = color;
  return call;
}

}  // namespace

void RecordingCanvas::setPenColor(Rgb color)
{
  record(Call(Kind::PenColor, 0, 0, color));
  RasterCanvas::setPenColor(color);
}

void RecordingCanvas::setBrushColor(Rgb color)
{
  record(Call(Kind::BrushColor, 0, 0, color));
  RasterCanvas::setBrushColor(color);
}

void RecordingCanvas::setFontColor(Rgb color)
{
  record(Call(Kind::FontColor, 0, 0, color));
  RasterCanvas::setFontColor(color);
}

void RecordingCanvas::pixel(Coord x, Coord y, Rgb color)
{
  record(Call(Kind::Pixel, x, y, color));
  RasterCanvas::pixel(x, y, color);
}

void RecordingCanvas::moveTo(Coord x, Coord y)
{
  record(Call(Kind::MoveTo, x, y));
  RasterCanvas::moveTo(x, y);
}

void RecordingCanvas::lineTo(Coord x, Coord y)
{
  // The start point and pen colour are read before RasterCanvas::lineTo moves the pen, so the log
  // holds both ends of the line.
  if (m_recording) {
    CanvasCall call = Call(Kind::LineTo, x, y, penColor());
    call.fromX = penX();
    call.fromY = penY();
    m_calls.push_back(std::move(call));
  }
  RasterCanvas::lineTo(x, y);
}

void RecordingCanvas::fillRect(const PixelRect& rect)
{
  if (m_recording) {
    CanvasCall call = Call(Kind::FillRect, 0, 0, brushColor());
    call.rect = rect;
    m_calls.push_back(std::move(call));
  }
  RasterCanvas::fillRect(rect);
}

void RecordingCanvas::textOut(Coord x, Coord y, std::string_view text)
{
  // Text is never rasterised, so countPixels and pixelAt never see it.
  if (!m_recording) return;
  CanvasCall call = Call(Kind::TextOut, x, y, fontColor());
  call.background = brushColor();
  call.text = std::string(text);
  m_calls.push_back(std::move(call));
}

Rgb RecordingCanvas::pixelAt(int x, int y) const
{
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
    throw std::out_of_range("pixel outside the picture");
  }
  // Row-major: pixel (x, y) is at y * width + x.
  return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

std::size_t RecordingCanvas::countPixels(Rgb color) const
{
  return static_cast<std::size_t>(std::count(m_pixels.begin(), m_pixels.end(), color));
}

std::size_t RecordingCanvas::count(Kind kind) const
{
  return static_cast<std::size_t>(
      std::count_if(m_calls.begin(), m_calls.end(), [kind](const CanvasCall& c) { return c.kind == kind; }));
}

void RecordingCanvas::putPixel(int x, int y, Rgb color)
{
  // No bounds check here, because RasterCanvas calls this only with clipped coordinates.
  m_pixels[static_cast<std::size_t>(y) * m_width + x] = color;
}

void RecordingCanvas::putRun(int y, int x0, int x1, Rgb color)
{
  const auto row = m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_width;
  std::fill(row + x0, row + x1, color);
}

void RecordingCanvas::putRect(int left, int top, int right, int bottom, Rgb color)
{
  // One row, then copies of it: far quicker than filling every row.
  putRun(top, left, right, color);
  const auto first = m_pixels.begin() + static_cast<std::ptrdiff_t>(top) * m_width;
  for (int y = top + 1; y < bottom; ++y) {
    std::copy(first + left, first + right,
              m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_width + left);
  }
}

}  // namespace korvaline

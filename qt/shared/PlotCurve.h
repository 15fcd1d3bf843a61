#pragma once
// What the plot windows share: a curve of many points drawn fast and true,
// and the text of an axis tick.

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <optional>

class QPainter;

namespace korvaline {

// Draws a curve point by point with the painter's pen. Of the points that
// fall into one pixel column only the first, the lowest, the highest and the
// last are drawn, in the order met, so that a long series costs no more than
// the plot's width and still shows every peak. A point without a value
// breaks the curve; a piece of one point is drawn as a dot.
class CurveTracer {
 public:
  explicit CurveTracer(QPainter& painter) : m_painter(painter) {}
  ~CurveTracer() { finish(); }
  CurveTracer(const CurveTracer&) = delete;
  CurveTracer& operator=(const CurveTracer&) = delete;

  // The next point in plot coordinates; nothing: a gap.
  void add(const std::optional<QPointF>& at);
  // Draws what is pending (also done at the end of the tracer's life).
  void finish();

 private:
  struct Column {
    long index = 0;
    QPointF first, low, high, last;
    int count = 0, lowAt = 0, highAt = 0;  // when low and high were met
  };
  void flush();

  QPainter& m_painter;
  QPolygonF m_line;
  std::optional<Column> m_column;
};

// A tick's text: as many decimals as the step needs, 'g' for very large
// values and very fine steps, and the user's decimal separator.
QString TickText(double value, double step);

}  // namespace korvaline

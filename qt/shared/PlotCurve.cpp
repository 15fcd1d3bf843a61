/*
 * Draws curves for the plots and formats axis tick labels. CurveTracer collects the points of one
 * pixel column in m_column. When the column changes, flush reduces it to first, extreme and last
 * points appended to m_line. finish draws m_line and starts a new piece.
 */
#include "qt/shared/PlotCurve.h"

#include <QPainter>
#include <cmath>

#include "qt/shared/NumberFields.h"

namespace korvaline {

void CurveTracer::flush()
{
  if (!m_column) return;
  m_line << m_column->first;
  // Low and high go in the order they were met, so the polyline keeps the data's path.
  if (m_column->lowAt <= m_column->highAt)
    m_line << m_column->low << m_column->high;
  else
    m_line << m_column->high << m_column->low;
  m_line << m_column->last;
  m_column.reset();
}

void CurveTracer::finish()
{
  flush();
  if (m_line.size() == 1)
    m_painter.drawPoint(m_line.front());
  else if (m_line.size() > 1)
    m_painter.drawPolyline(m_line);
  m_line.clear();
}

void CurveTracer::add(const std::optional<QPointF>& point)
{
  if (!point) {
    finish();
    return;
  }
  const QPointF at = *point;
  // The column is the floor of x: 3.0 and 3.9 share column 3, -0.5 is column -1.
  const long index = std::lround(std::floor(at.x()));
  if (m_column && m_column->index != index) flush();
  if (!m_column) {
    m_column = Column{index, at, at, at, at, 0, 0, 0};
    return;
  }
  ++m_column->count;
  // Strict comparisons keep the first of equal extremes.
  if (at.y() > m_column->low.y()) {  // lower on the screen: a smaller value
    m_column->low = at;
    m_column->lowAt = m_column->count;
  }
  if (at.y() < m_column->high.y()) {
    m_column->high = at;
    m_column->highAt = m_column->count;
  }
  m_column->last = at;
}

QString TickText(double value, double step)
{
  QString text;
  if (std::abs(value) >= 1e7 || step < 1e-5) {
    text = QString::number(value, 'g', 6);
  } else {
    // Example: a step of 0.01 gives 2 decimals. The 1e-9 stops a rounding error in log10 from
    // adding a decimal for steps like 0.1.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    text = QString::number(value, 'f', decimals);
  }
  // QString::number always writes '.'.
  return text.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

}  // namespace korvaline

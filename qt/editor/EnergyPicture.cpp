/*
 * Draws the editor's three-panel picture and samples the pair potential it plots. SamplePotential
 * turns the parameters into a PotentialCurve of evenly spaced samples with y limits. DrawPotential
 * converts that curve to doubles and hands it to the local Plot class, which maps data coordinates
 * onto a rectangle and draws clipped polylines with gaps. DrawDiagram uses the same Plot for the
 * two fixed Morse-type sketches held in Diagram. EnergyPicture::paint splits the widget height
 * among the panels and calls the drawers in turn on one painter.
 */
#include "qt/editor/EnergyPicture.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "qt/shared/Guarded.h"

namespace korvaline {

PotentialCurve SamplePotential(const PotentialParameters& p, int samples)
{
  PotentialCurve c;
  // Fewer than 2 samples would divide by zero in the spacing below. A request of 0 or 1 becomes 2,
  // which samples only r = 0 and r = rMax.
  samples = std::max(samples, 2);
  // The curve stays undefined, with no limits, as soon as one range fails; !(range > 0) also
  // catches NaN, which compares false. shells may then hold fewer than three entries, so callers
  // must check defined before reading them.
  for (const Extended range : {p.B3, p.C3, p.D3}) {
    if (!(range > 0) || !std::isfinite(range)) return c;
    c.shells.push_back(ShellRadius(range));
  }
  c.defined = true;
  // All three ranges passed, so shells has exactly three entries here and rMax can be placed 25%
  // past the largest.
  const Extended outer = *std::max_element(c.shells.begin(), c.shells.end());
  c.rMax = 1.25L * outer;
  // Multiplying a huge but finite radius by 1.25 can overflow to infinity; the outermost shell
  // itself then becomes the right edge.
  if (!std::isfinite(c.rMax)) c.rMax = outer;
  c.rMax = std::max(c.rMax, 0.25L);  // the short-range step lies at 1 / 9.45

  bool any = false;
  Extended lo = 0, hi = 0;
  c.r.reserve(samples);
  c.u.reserve(samples);
  for (int i = 0; i < samples; ++i) {
    // Evenly spaced from 0 to rMax inclusive: with 5 samples and rMax 2, r is 0, 0.5, 1, 1.5, 2.
    const Extended r = c.rMax * i / (samples - 1);
    const Extended u = PairPotential(r, p);
    c.r.push_back(r);
    c.u.push_back(u);
    // Non-finite values stay in u so the plot shows a gap, but they are left out of the limits.
    // The first finite sample seeds both lo and hi through any.
    if (!std::isfinite(u)) continue;
    lo = any ? std::min(lo, u) : u;
    hi = any ? std::max(hi, u) : u;
    any = true;
  }
  // Keep zero in view, and give a flat curve some room.
  lo = std::min(lo, Extended(0));
  hi = std::max(hi, Extended(0));
  // If no sample was finite, or all were 0, lo = hi = 0 here and the range becomes 0 to 1, so the
  // plot never divides by a zero span.
  if (hi - lo < 1e-12L) hi = lo + 1;
  c.uMin = lo;
  c.uMax = hi;
  return c;
}

namespace {

const QColor LevelColor(0, 0, 200);
const QColor WellColor(200, 0, 0);
const QColor KineticColor(0, 128, 0);
const QColor PotentialColor(128, 0, 128);

// The schematic well of the upper panels: a Morse-type curve in the base B
// with depth A, its minimum a quarter into the range.
struct Diagram {
  double span;    // the r axis runs from 0 to span
  double a1, b1;  // depth and base of the well PE
  double a2, b2;  // the level E = −A2 / B2
  // At r = r0 both powers are 1, so pe(r0) = a1·(1 − 2) = −a1, the bottom of the well. With b1
  // above 1, pe tends to 0 far to the right and rises steeply to the left. For span 14, r0 = 3.5
  // and w = 1.75.
  double pe(double r) const
  {
    const double r0 = span / 4, w = span / 8;
    return a1 * (std::pow(b1, -2 * (r - r0) / w) - 2 * std::pow(b1, -(r - r0) / w));
  }
  // With a2 = 1 and b2 = 2.718 the level is about −0.368, inside a well of depth 1.
  double e() const { return -a2 / b2; }
};

// Formats with the current locale's decimal separator in general notation, with at most digits
// significant digits; e.g. 1/3 with 4 digits gives "0.3333".
QString Num(double v, int digits = 4)
{
  return QLocale().toString(v, 'g', digits);
}

// Maps the data window x0..x1, y0..y1 onto area with y growing upward. It draws on the painter it
// refers to, which must outlive it.
class Plot {
 public:
  Plot(QPainter& painter, QRectF area, double x0, double x1, double y0, double y1)
      : m_p(painter), m_area(area), m_x0(x0), m_x1(x1), m_y0(y0), m_y1(y1)
  {
  }
  QPointF at(double x, double y) const
  {
    // x0 lands on the left edge and y0 on the bottom edge; e.g. with an area 100 wide and x from 0
    // to 14, x = 3.5 maps to 25 px in.
    return {m_area.left() + (x - m_x0) / (m_x1 - m_x0) * m_area.width(),
            m_area.bottom() - (y - m_y0) / (m_y1 - m_y0) * m_area.height()};
  }
  // Draws y(x) clipped to the area; `fn` returns NaN where undefined.
  template <class Fn>
  void curve(const QColor& color, int samples, Fn fn)
  {
    // A single sample would divide by zero. Two samples draw one straight segment, which is how
    // the constant level E is drawn.
    samples = std::max(samples, 2);
    std::vector<double> xs(samples), ys(samples);
    for (int i = 0; i < samples; ++i) {
      xs[i] = m_x0 + (m_x1 - m_x0) * i / (samples - 1);
      ys[i] = fn(xs[i]);
    }
    polyline(color, xs, ys);
  }
  // Joins the points in order; a non-finite y leaves a gap.
  void polyline(const QColor& color, const std::vector<double>& xs, const std::vector<double>& ys)
  {
    QPainterPath path;
    // open tells whether the path has a current subpath; after a gap the next finite point starts
    // a new one with moveTo.
    bool open = false;
    const double span = m_y1 - m_y0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (!std::isfinite(ys[i])) {
        open = false;
        continue;
      }
      // Far-off values are pulled to just outside the area; the clip cuts them.
      const QPointF pt = at(xs[i], std::clamp(ys[i], m_y0 - span, m_y1 + span));
      if (open) {
        path.lineTo(pt);
      } else {
        path.moveTo(pt);
        open = true;
      }
    }
    // Saved and restored so the clip and pen do not carry into the frame and labels drawn
    // afterwards.
    m_p.save();
    // The clip reaches one pixel above, below and to the right of area, so a curve lying along
    // those borders still shows.
    m_p.setClipRect(m_area.adjusted(0, -1, 1, 1));
    m_p.setPen(QPen(color, 1.5));
    m_p.drawPath(path);
    m_p.restore();
  }
  void frame(const QString& left, const QString& middle, const QString& right)
  {
    m_p.setPen(QColor(128, 128, 128));
    m_p.drawRect(m_area);
    // The dashed zero line is drawn only when 0 lies strictly inside the y range.
    if (m_y0 < 0 && m_y1 > 0) {
      m_p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
      m_p.drawLine(at(m_x0, 0), at(m_x1, 0));
    }
    m_p.setPen(Qt::black);
    const QFontMetricsF fm(m_p.font());
    // The three labels share one baseline just under the bottom border: left-aligned, centred and
    // right-aligned to the area.
    const double y = m_area.bottom() + fm.ascent() + 1;
    m_p.drawText(QPointF(m_area.left(), y), left);
    m_p.drawText(QPointF(m_area.center().x() - fm.horizontalAdvance(middle) / 2, y), middle);
    m_p.drawText(QPointF(m_area.right() - fm.horizontalAdvance(right), y), right);
  }
  void label(const QString& text, const QColor& color, QPointF pt)
  {
    m_p.setPen(color);
    m_p.drawText(pt, text);
  }
  const QRectF& area() const { return m_area; }

 private:
  QPainter& m_p;
  QRectF m_area;
  double m_x0, m_x1, m_y0, m_y1;
};

void DrawDiagram(QPainter& p, const QRectF& box, const Diagram& d, const QString& title)
{
  const QFontMetricsF fm(p.font());
  p.setPen(Qt::black);
  p.drawText(QPointF(box.left() + 2, box.top() + fm.ascent()), title);
  // The plot sits between a title line above and a row of axis labels below, 2 px in from each
  // side.
  const QRectF area(box.left() + 2, box.top() + fm.height() + 2, box.width() - 4,
                    box.height() - 2 * fm.height() - 4);
  if (area.width() < 8 || area.height() < 8) return;  // no room for a plot
  // Slightly taller than the well, so its bottom −a1 and the kinetic peak e + a1 both fall inside;
  // e.g. a1 = 10.3 gives −11.845 to 11.33.
  const double y0 = -1.15 * d.a1, y1 = 1.1 * d.a1;
  Plot plot(p, area, 0, d.span, y0, y1);
  plot.frame(QStringLiteral("0"), Num(d.span / 2), Num(d.span));
  // Two samples per pixel column of the plot.
  const int samples = static_cast<int>(area.width()) * 2;
  plot.curve(LevelColor, 2, [&](double) { return d.e(); });
  plot.curve(WellColor, samples, [&](double r) { return d.pe(r); });
  plot.curve(KineticColor, samples, [&](double r) { return d.e() - d.pe(r); });

  const double r0 = d.span / 4;
  const QPointF bottom = plot.at(r0, -d.a1);
  plot.label(QStringLiteral("PE"), WellColor, bottom + QPointF(6, fm.ascent() - 2));
  // Where E − PE peaks: since pe(r0) = −a1, the kinetic curve reaches e + a1 at r0.
  const QPointF top = plot.at(r0, d.e() + d.a1);
  plot.label(QStringLiteral("E \u2212 PE"), KineticColor, top + QPointF(8, 2));
  plot.label(QStringLiteral("E"), LevelColor, plot.at(0.02 * d.span, d.e()) + QPointF(0, -3));
}

void DrawPotential(QPainter& p, const QRectF& box, const PotentialParameters& params)
{
  const QFontMetricsF fm(p.font());
  p.setPen(Qt::black);
  // Any modeSign of 0 or below is labelled Gravoscope.
  const QString mode = params.modeSign > 0 ? QStringLiteral("Taoscope") : QStringLiteral("Gravoscope");
  p.drawText(QPointF(box.left() + 2, box.top() + fm.ascent()),
             QStringLiteral("Pair potential U(r), ") + mode);

  // The left margin holds the uMax and uMin labels drawn at box.left() + 1, sized for a label such
  // as "-0.000".
  const double margin = fm.horizontalAdvance(QStringLiteral("-0.000")) + 4;
  // Two lines above the area hold the title and the B, C and D shell names, which sit just above
  // area.top(). One line below holds the frame's labels.
  const QRectF area(box.left() + margin, box.top() + 2 * fm.height() + 2, box.width() - margin - 2,
                    box.height() - 3 * fm.height() - 4);
  if (area.width() < 8 || area.height() < 8) return;
  // Six samples per pixel.
  const PotentialCurve c = SamplePotential(params, static_cast<int>(area.width()) * 6);
  // An undefined curve gets an empty framed box with a message instead of a plot; its shells must
  // not be read.
  if (!c.defined) {
    p.setPen(QColor(128, 128, 128));
    p.drawRect(area);
    p.setPen(Qt::black);
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("B, C and D must be above 0"));
    return;
  }
  const double rMax = static_cast<double>(c.rMax);
  if (!std::isfinite(rMax)) {  // beyond what a double and the painter can place
    p.setPen(QColor(128, 128, 128));
    p.drawRect(area);
    p.setPen(Qt::black);
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("The ranges are too large to plot"));
    return;
  }
  // Pads the y range by 8% of uMax − uMin on each side; e.g. uMin −2 and uMax 0.5 give −2.2 to
  // 0.7.
  const double span = static_cast<double>(c.uMax - c.uMin);
  const double y0 = static_cast<double>(c.uMin) - 0.08 * span;
  const double y1 = static_cast<double>(c.uMax) + 0.08 * span;
  Plot plot(p, area, 0, rMax, y0, y1);
  plot.frame(QStringLiteral("0"), QStringLiteral("r"), Num(rMax, 3));

  // Shell radii, where each range potential reaches 1.
  const char* names[] = {"B", "C", "D"};
  // A defined curve has exactly three shells, matching the three names.
  for (int k = 0; k < 3; ++k) {
    // Only the x of the shell radius is used. Each shell gets a dotted line over the full height
    // with its name centred above.
    const double x = plot.at(static_cast<double>(c.shells[k]), 0).x();
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QPointF(x - fm.horizontalAdvance(QLatin1String(names[k])) / 2, area.top() - 2),
               QLatin1String(names[k]));
  }
  // Plot draws in double, and polyline leaves a gap at each non-finite u.
  std::vector<double> rs, us;
  for (const Extended r : c.r) rs.push_back(static_cast<double>(r));
  for (const Extended u : c.u) us.push_back(static_cast<double>(u));
  plot.polyline(PotentialColor, rs, us);
  p.setPen(Qt::black);
  // These labels give the data limits uMax and uMin, not the padded plot edges y0 and y1.
  p.drawText(QPointF(box.left() + 1, area.top() + fm.ascent()), Num(static_cast<double>(c.uMax), 3));
  p.drawText(QPointF(box.left() + 1, area.bottom()), Num(static_cast<double>(c.uMin), 3));
}

}  // namespace

EnergyPicture::EnergyPicture(QWidget* parent) : QWidget(parent)
{
  // paint fills the whole widget with white first, so Qt need not clear the background before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void EnergyPicture::setPotential(const PotentialParameters& p)
{
  m_potential = p;
  // update() only schedules a repaint; several calls before it runs give one paint.
  update();
}

void EnergyPicture::paintEvent(QPaintEvent*)
{
  guardedPaint([this] { paint(); });
}

void EnergyPicture::paint()
{
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f = font();
  f.setPixelSize(10);
  p.setFont(f);

  const double w = width();
  const double h = height();
  // The layout runs top to bottom: two diagram panels of floor(31%) of the height each, 4 px
  // apart, then a grey rule, then the potential panel in the rest. For h = 385 the panels start at
  // 0 and 123 and are 119 high, the rule lies at 248, and the potential panel starts at 252 and is
  // 133 high.
  const double panel = std::floor(h * 0.31);
  const QString b = Num(2.718);
  // These fixed values do not depend on m_potential.
  DrawDiagram(p, QRectF(0, 0, w, panel), Diagram{14, 1, 2.718, 1, 2.718},
              QStringLiteral("B1 = B2 = %1, A1 = A2 = 1").arg(b));
  DrawDiagram(p, QRectF(0, panel + 4, w, panel), Diagram{30, 10.3, 2.718, 1, 2.718},
              QStringLiteral("B1 = B2 = %1, A1 = %2, A2 = 1").arg(b, Num(10.3)));
  p.setPen(QColor(192, 192, 192));
  p.drawLine(QPointF(0, 2 * panel + 10), QPointF(w, 2 * panel + 10));
  DrawPotential(p, QRectF(0, 2 * panel + 14, w, h - 2 * panel - 14), m_potential);
  p.setPen(QColor(128, 128, 128));
  p.setBrush(Qt::NoBrush);
  // Half-pixel offsets put the 1 px border on whole pixels with antialiasing on. NoBrush keeps the
  // rectangle from filling over the panels.
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}

}  // namespace korvaline

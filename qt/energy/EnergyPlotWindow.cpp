/*
 * Shows an EnergySeries as three energy curves against the pass count, with a line of the latest
 * values, a Clear button and CSV export. EnergyPlotWindow owns the series and feeds it through
 * add, which skips passes the series does not want before any energies are computed.
 * EnergyPlotCanvas only holds a reference to the series and reads it when painting. Points from
 * passFinished and stepFinished reach the screen through a single-shot timer, while restart,
 * beginWith and clear repaint at once through repaintNow. The canvas autoscales both axes, lays
 * out ticks, legend and titles, and draws each curve of kCurves through a CurveTracer.
 */
#include "qt/energy/EnergyPlotWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/NumberText.h"
#include "files/AtomicFile.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/Placement.h"
#include "qt/shared/PlotCurve.h"

namespace korvaline {

// ---- The drawing ----

namespace {

// One plotted energy: its legend name, its pen, and the Energies field it reads through a pointer
// to member, so one drawCurve serves all three.
struct Curve {
  const char* name;
  QColor colour;
  qreal width;
  Qt::PenStyle style;
  Extended Energies::*member;
};

// The total is dashed: where the kinetic energy is small it lies on the
// potential, which must still show through.
const Curve kCurves[] = {
    {"kinetic", QColor(200, 40, 40), 1.5, Qt::SolidLine, &Energies::kinetic},
    {"potential", QColor(30, 100, 200), 1.5, Qt::SolidLine, &Energies::potential},
    {"total", QColor(20, 20, 20), 1.5, Qt::DashLine, &Energies::total},
};

// Values are painted as doubles; one beyond the double range is not finite
// there and is left out like a NaN.
std::optional<double> Plottable(Extended v)
{
  const double d = static_cast<double>(v);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

using Range = PlotAxis;

}  // namespace

class EnergyPlotCanvas : public QWidget {
 public:
  EnergyPlotCanvas(const EnergySeries& series, QWidget* parent) : QWidget(parent), m_series(series)
  {
    setMinimumSize(320, 200);
    // paint fills the whole widget white, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void paint();
  void drawCurve(QPainter& p, const Curve& curve, const QRectF& area, const Range& x, const Range& y) const;

  // Refers to the window's series, which must outlive the canvas. The canvas sees each change at
  // its next paint.
  const EnergySeries& m_series;
};

void EnergyPlotCanvas::paintEvent(QPaintEvent*)
{
  guardedPaint([this] { paint(); });
}

void EnergyPlotCanvas::paint()
{
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm = p.fontMetrics();

  // Autoscale over the finite values of all three curves.
  const PlotScale scale = AutoScale(m_series);
  const bool any = scale.any;
  const Range& x = scale.pass;
  const Range& y = scale.energy;
  const double yStep = y.step;
  const double xStep = x.step;

  // Room for the tick labels of the y axis, whatever their length.
  int labelWidth = 0;
  // Measures every y tick label first, so the plot area can start right of the widest one.
  for (double v = y.lo; v <= y.hi + yStep / 2; v += yStep)
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickText(std::abs(v) < yStep / 2 ? 0 : v, yStep)));
  const int lineHeight = fm.height();
  // The left margin holds the tick labels, the rotated "energy" title one line wide, and spacing.
  // The top holds the legend line, and the bottom holds the x tick labels and the "pass" title.
  const QRectF area(QPointF(labelWidth + lineHeight + 14, lineHeight + 16),
                    QPointF(width() - 16, height() - 2 * lineHeight - 14));
  // When the widget is too small for axes, only the white background is painted.
  if (area.width() < 20 || area.height() < 20) return;

  // toX and toY map data to pixels, with y growing upward.
  auto toX = [&](double pass) { return area.left() + (pass - x.lo) / x.span() * area.width(); };
  auto toY = [&](double v) { return area.bottom() - (v - y.lo) / y.span() * area.height(); };

  // Grid, ticks and their labels.
  const QPen gridPen(QColor(225, 225, 225), 1);
  const QPen axisPen(QColor(90, 90, 90), 1);
  for (double v = y.lo; v <= y.hi + yStep / 2; v += yStep) {
    // Ticks within half a step of 0 are drawn as exactly 0, so a residue left by repeated addition
    // is not printed as a tiny number. The y.hi + yStep / 2 bound tolerates the same drift, so the
    // top tick is not lost.
    const double tick = std::abs(v) < yStep / 2 ? 0 : v;
    const qreal py = toY(tick);
    p.setPen(gridPen);
    p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
    p.setPen(axisPen);
    p.drawLine(QPointF(area.left() - 4, py), QPointF(area.left(), py));
    const QString text = TickText(tick, yStep);
    p.drawText(QRectF(area.left() - 8 - labelWidth, py - lineHeight / 2.0, labelWidth, lineHeight),
               Qt::AlignRight | Qt::AlignVCenter, text);
  }
  // The x ticks start at the first multiple of xStep at or above x.lo; e.g. x.lo 12, xStep 50 and
  // x.hi 200 give 50, 100, 150 and 200. The xStep / 1000 slack keeps the last tick when rounding
  // puts it just past x.hi.
  for (double v = std::ceil(x.lo / xStep) * xStep; v <= x.hi + xStep / 1000; v += xStep) {
    const qreal px = toX(v);
    p.setPen(gridPen);
    p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    p.setPen(axisPen);
    p.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 4));
    p.drawText(QRectF(px - 60, area.bottom() + 5, 120, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
               TickText(v, xStep));
  }
  p.setPen(axisPen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(area);

  // Axis titles.
  p.setPen(Qt::black);
  p.drawText(QRectF(area.left(), height() - lineHeight - 4, area.width(), lineHeight), Qt::AlignHCenter,
             QStringLiteral("pass"));
  p.save();
  // After translating to the left edge at mid-height and turning by −90°, the rect's x runs up the
  // axis. A rect from −height/2 to +height/2 therefore centres the title along the plot.
  p.translate(4, area.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-area.height() / 2, 0, area.height(), lineHeight), Qt::AlignHCenter | Qt::AlignTop,
             QStringLiteral("energy"));
  p.restore();

  // The legend, above the plot where it never hides a curve.
  qreal lx = area.left();
  const qreal ly = 8 + lineHeight / 2.0;
  for (const Curve& c : kCurves) {
    p.setPen(QPen(c.colour, c.width + 0.5, c.style));
    p.drawLine(QPointF(lx, ly), QPointF(lx + 24, ly));
    p.setPen(Qt::black);
    const QString name = QString::fromLatin1(c.name);
    p.drawText(QRectF(lx + 30, ly - lineHeight / 2.0, fm.horizontalAdvance(name) + 4, lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, name);
    lx += 30 + fm.horizontalAdvance(name) + 22;
  }

  // With no points the axes and legend still show, with the message in place of curves.
  if (!any) {
    p.setPen(QColor(110, 110, 110));
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("No energies yet: they are taken after every pass while this window is open."));
    return;
  }
  // Clips to the area plus 1 px, so curves on the border are kept but never spread over the
  // labels.
  p.setClipRect(area.adjusted(-1, -1, 1, 1));
  for (const Curve& c : kCurves) drawCurve(p, c, area, x, y);
}

// Many passes fall on one pixel column in a long run: each column keeps its
// first, lowest, highest and last value, which draws the same picture as every
// point would, at a cost set by the width of the window.
void EnergyPlotCanvas::drawCurve(QPainter& p, const Curve& curve, const QRectF& area, const Range& x,
                                 const Range& y) const
{
  p.setPen(QPen(curve.colour, curve.width, curve.style, Qt::FlatCap, Qt::RoundJoin));
  CurveTracer tracer(p);
  for (const auto& point : m_series.points()) {
    // A gap where the value is not finite.
    const std::optional<double> v = Plottable(point.energies.*curve.member);
    // Uses the same mapping as toX and toY in paint. A nullopt tells the tracer to break the line.
    tracer.add(v ? std::optional<QPointF>({area.left() + (point.pass - x.lo) / x.span() * area.width(),
                                           area.bottom() - (*v - y.lo) / y.span() * area.height()})
                 : std::nullopt);
  }
}

// ---- The window ----

EnergyPlotWindow::EnergyPlotWindow(QWidget* parent, std::size_t maxPoints)
    : QWidget(parent, Qt::Window), m_series(maxPoints)
{
  setWindowTitle(QStringLiteral("Energy Plot"));
  // The main window alone decides when the program ends.
  setAttribute(Qt::WA_QuitOnClose, false);

  // m_series was built in the initialiser list, so the canvas gets a reference to a live series.
  m_canvas = new EnergyPlotCanvas(m_series, this);
  m_canvas->setObjectName(QStringLiteral("Plot"));
  m_valuesLabel = new QLabel(this);
  m_valuesLabel->setObjectName(QStringLiteral("Values"));
  m_valuesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_clearButton = new QPushButton(QStringLiteral("Clear"), this);
  m_clearButton->setObjectName(QStringLiteral("Clear"));
  m_exportCsvButton = new QPushButton(QString::fromUtf8("Export CSV\u2026"), this);
  m_exportCsvButton->setObjectName(QStringLiteral("ExportCsv"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_valuesLabel, 1);
  buttons->addWidget(m_clearButton);
  buttons->addWidget(m_exportCsvButton);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_canvas, 1);
  column->addLayout(buttons);
  resize(680, 440);
  KeepPlaceBesideMainWindow(*this, QStringLiteral("EnergyPlot"));

  // The first scheduled repaint fixes when the timer fires. This limits the canvas to about 25
  // repaints a second, whatever the pass rate.
  m_repaintTimer.setSingleShot(true);
  m_repaintTimer.setInterval(40);
  connectGuarded(&m_repaintTimer, &QTimer::timeout, this, &EnergyPlotWindow::repaintNow);
  connectGuarded(m_clearButton, &QPushButton::clicked, this, &EnergyPlotWindow::clear);
  connectGuarded(m_exportCsvButton, &QPushButton::clicked, this, &EnergyPlotWindow::exportCsv);
  // Sets the label to "No points" before anything is added.
  repaintNow();
}

QWidget* EnergyPlotWindow::canvas() const
{
  return m_canvas;
}

void EnergyPlotWindow::add(std::int32_t pass, const State& s, bool taoscope)
{
  // A pass at or below the last stored one means the count went back. Such a point bypasses the
  // thinning and is always handed to the series.
  const bool restarts = !m_series.points().empty() && pass <= m_series.points().back().pass;
  // When the series does not want the pass, ComputeEnergies is not called at all.
  if (!restarts && !m_series.wants(pass)) return;  // thinned out: not even computed
  m_series.add(pass, ComputeEnergies(s, taoscope));
}

void EnergyPlotWindow::passFinished(const State& s, bool taoscope)
{
  // The x value is s.passCount.
  add(s.passCount, s, taoscope);
  scheduleRepaint();
}

void EnergyPlotWindow::stepFinished(const State& s, std::int32_t step, bool taoscope)
{
  // The step, not the unchanged pass count, is the x value.
  add(step, s, taoscope);
  scheduleRepaint();
}

void EnergyPlotWindow::restart(const State& s, bool taoscope)
{
  m_series.clear();
  // Energies are computed only while the window is shown. A hidden window keeps an empty series
  // until beginWith.
  if (isVisible()) add(s.passCount, s, taoscope);
  repaintNow();
}

void EnergyPlotWindow::beginWith(const State& s, bool taoscope)
{
  // Adds only into an empty series, so showing the window again does not add the same state twice.
  if (m_series.points().empty()) add(s.passCount, s, taoscope);
  repaintNow();
}

void EnergyPlotWindow::scheduleRepaint()
{
  // Restarting an active timer would push the repaint back with every pass, and a fast run could
  // delay it indefinitely. Leaving the timer running keeps the deadline set by the first pass;
  // with passes every 5 ms, one repaint covers about 8 passes.
  if (!m_repaintTimer.isActive()) m_repaintTimer.start();
}

void EnergyPlotWindow::repaintNow()
{
  // Stopping the timer cancels a pending scheduled repaint, which would otherwise repeat this one.
  m_repaintTimer.stop();
  const auto& points = m_series.points();
  if (points.empty()) {
    m_valuesLabel->setText(QStringLiteral("No points"));
  } else {
    // Each energy is formatted by FormatGeneral with the separator from DecimalSeparator.
    const char sep = DecimalSeparator();
    const Energies& e = points.back().energies;
    m_valuesLabel->setText(QStringLiteral("Pass %1:  kinetic %2,  potential %3,  total %4")
                               .arg(points.back().pass)
                               .arg(QString::fromStdString(FormatGeneral(e.kinetic, sep)),
                                    QString::fromStdString(FormatGeneral(e.potential, sep)),
                                    QString::fromStdString(FormatGeneral(e.total, sep))));
  }
  // update() only schedules the canvas paint.
  m_canvas->update();
}

void EnergyPlotWindow::clear()
{
  // The window stays empty until the next pass is added.
  m_series.clear();
  repaintNow();
}

void EnergyPlotWindow::exportCsv()
{
  FileDialogOptions options;
  options.filter = QStringLiteral("CSV files (*.csv)");
  options.defaultSuffix = QStringLiteral("csv");
  options.title = QStringLiteral("Export Energies as CSV");
  const QString name = Dialogs().saveFileName(this, options);
  // An empty name means the dialog was cancelled, so nothing is written.
  if (name.isEmpty()) return;
  WriteFileAtomically(SystemFileName(name), m_series.csv());
}

}  // namespace korvaline

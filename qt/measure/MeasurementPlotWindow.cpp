/*
 * Plots the kept measures, and when Energies is ticked the kinetic, potential and total energies,
 * against the frames of the trajectory open in the 3-D View. restart rebuilds the series from the
 * kept measures and starts a zero-interval timer. Each measureSome turn reads frames for about 20
 * ms, so that the windows stay responsive, and stops when every frame is read, when the trajectory
 * changes or when a frame fails. showState sets the status text and the buttons and repaints. The
 * canvas reads the window's series by reference and draws one strip per measure, plus one for the
 * energies.
 */
#include "qt/measure/MeasurementPlotWindow.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "files/AtomicFile.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/Placement.h"
#include "qt/shared/PlotCurve.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/shared/WidgetHelpers.h"
#include "session/EnergySeries.h"

namespace korvaline {

// ---- The drawing ----

namespace {

// How long one turn of the measuring may hold up the windows.
constexpr int MeasuringSliceMs = 20;

// The plot's colours, from the desktop's palette: its ground and text, and
// curves light enough to read on a dark ground or dark enough on a light one.
struct PlotColours {
  QColor ground, text, grid, axis;
  std::array<QColor, 4> curves;
  QColor kinetic, potential, total;
};

// Blends each channel linearly and rounds the result; alpha is left opaque. For example, red 0
// towards 255 at 0.15 gives 38.25, rounded to 38.
QColor Mixed(const QColor& a, const QColor& b, double towardsB)
{
  const auto mix = [towardsB](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * towardsB)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

PlotColours ColoursFor(const QPalette& palette)
{
  PlotColours c;
  c.ground = palette.color(QPalette::Base);
  c.text = palette.color(QPalette::Text);
  // Grid lines lie 15% of the way from ground to text and the axis 60%, so both stay fainter than
  // the labels on a light palette and on a dark one.
  c.grid = Mixed(c.ground, c.text, 0.15);
  c.axis = Mixed(c.ground, c.text, 0.6);
  // A ground whose lightness is below 128 counts as dark and takes the lighter curve set. Kinetic
  // and potential reuse the second and first curve colours of that set.
  if (c.ground.lightness() < 128) {
    c.curves = {QColor(100, 170, 255), QColor(255, 120, 110), QColor(110, 220, 120), QColor(230, 150, 255)};
    c.kinetic = QColor(255, 120, 110);
    c.potential = QColor(100, 170, 255);
  } else {
    c.curves = {QColor(30, 100, 200), QColor(200, 40, 40), QColor(20, 140, 60), QColor(150, 60, 170)};
    c.kinetic = QColor(200, 40, 40);
    c.potential = QColor(30, 100, 200);
  }
  c.total = c.text;
  return c;
}

// The value axis of one strip over the values `each` gives: whole ticks
// around them, a flat range padded as the energy plot pads one.
template <class Each>
PlotAxis ValueAxis(Each each)
{
  PlotAxis axis;
  bool any = false;
  each([&](double v) {
    axis.lo = any ? std::min(axis.lo, v) : v;
    axis.hi = any ? std::max(axis.hi, v) : v;
    any = true;
  });
  // With no value at all, the axis runs from 0 to 1.
  if (!any) axis = {0, 1, 1};
  // A flat range is widened so that the span is not zero for NiceStep and for the divisions done
  // when drawing. For example, all values 5 become 4.95 to 5.05 (1% of the value), and all values
  // 0 become −1 to 1.
  if (axis.span() <= std::abs(axis.hi) * 1e-12) {
    const double pad = axis.hi != 0 ? std::abs(axis.hi) * 0.01 : 1.0;
    axis.lo -= pad;
    axis.hi += pad;
  }
  axis.step = NiceStep(axis.span(), 3);
  // The ends are rounded outwards to whole steps. For example, 0.3 to 2.7 with a step of 1 becomes
  // 0 to 3.
  axis.lo = std::floor(axis.lo / axis.step) * axis.step;
  axis.hi = std::ceil(axis.hi / axis.step) * axis.step;
  return axis;
}

// One curve of a strip: its colour and its value in a row, if any.
struct Curve {
  QString name;
  QColor colour;
  Qt::PenStyle style;
  std::function<std::optional<double>(std::size_t row)> value;
};

// One strip: a measure, or the three energies.
struct Strip {
  QString title;
  std::vector<Curve> curves;
};

}  // namespace

class MeasurementPlotCanvas : public QWidget {
 public:
  // The series is held by reference. The window reassigns it in restart, and the canvas reads
  // whatever it holds at each paint.
  MeasurementPlotCanvas(const MeasurementSeries& series, QWidget* parent) : QWidget(parent), m_series(series)
  {
    setMinimumSize(360, 220);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The frames of the trajectory being plotted, measured or not.
  void setFrameCount(int frames) { m_frameCount = frames; }
  // Shown instead of the strips when there are none.
  void setHint(const QString& hint) { m_hint = hint; }

 protected:
  void paintEvent(QPaintEvent*) override
  {
    guardedPaint([this] { paint(); });
  }

 private:
  std::vector<Strip> strips(const PlotColours& colours) const;
  void paint();
  void drawCurve(QPainter& p, const Curve& curve, const QRectF& area, const PlotAxis& x,
                 const PlotAxis& y) const;

  const MeasurementSeries& m_series;
  int m_frameCount = 0;
  QString m_hint;
};

std::vector<Strip> MeasurementPlotCanvas::strips(const PlotColours& colours) const
{
  std::vector<Strip> strips;
  const auto& measures = m_series.measures();
  for (std::size_t m = 0; m < measures.size(); ++m) {
    // Every kind other than Distance is treated as an angle, and its title gets a degree sign.
    const bool degrees = measures[m].kind != MeasureKind::Distance;
    const QString title = QString::fromStdString(MeasureColumnName(measures[m])) +
                          (degrees ? QString::fromUtf8(" (\u00B0)") : QString());
    strips.push_back({title,
                      {{title, colours.curves[m % colours.curves.size()], Qt::SolidLine,
                        [this, m](std::size_t row) { return m_series.plotted(row, m); }}}});
  }
  if (m_series.hasEnergies()) {
    // Turns a pointer to an Energies member into a function of the row. A non-finite value becomes
    // an empty optional, which drawCurve draws as a gap.
    const auto energy = [this](Extended Energies::*member) {
      return [this, member](std::size_t row) -> std::optional<double> {
        const double v = static_cast<double>(m_series.energies(row).*member);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
      };
    };
    // The total is dashed: where the kinetic energy is small it lies on the
    // potential, which must still show through.
    strips.push_back(
        {QStringLiteral("energies"),
         {{QStringLiteral("kinetic"), colours.kinetic, Qt::SolidLine, energy(&Energies::kinetic)},
          {QStringLiteral("potential"), colours.potential, Qt::SolidLine, energy(&Energies::potential)},
          {QStringLiteral("total"), colours.total, Qt::DashLine, energy(&Energies::total)}}});
  }
  return strips;
}

void MeasurementPlotCanvas::paint()
{
  const PlotColours colours = ColoursFor(palette());
  QPainter p(this);
  p.fillRect(rect(), colours.ground);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm = p.fontMetrics();
  const int lineHeight = fm.height();

  const std::vector<Strip> all = strips(colours);
  // With no measures and no energies, the canvas shows the hint text instead of axes.
  if (all.empty()) {
    p.setPen(colours.text);
    p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, m_hint);
    return;
  }

  std::vector<PlotAxis> axes;
  int labelWidth = 0;
  for (const Strip& strip : all) {
    // The axis of a strip spans the values of all its curves over every row, so the three energies
    // share one scale.
    axes.push_back(ValueAxis([&](const auto& take) {
      for (const Curve& c : strip.curves)
        for (std::size_t row = 0; row < m_series.rows(); ++row)
          if (const auto v = c.value(row)) take(*v);
    }));
    const PlotAxis& y = axes.back();
    // Every tick label is measured first, so that the left margin fits the widest one. A value
    // within half a step of zero is printed as 0, which hides leftovers of the repeated additions,
    // such as 1e-17.
    for (double v = y.lo; v <= y.hi + y.step / 2; v += y.step)
      labelWidth =
          std::max(labelWidth, fm.horizontalAdvance(TickText(std::abs(v) < y.step / 2 ? 0 : v, y.step)));
  }
  // The frame axis runs from 0 to the last frame and is at least 1 wide, so a single frame still
  // has a span. Ticks are at least one frame apart.
  PlotAxis x{0, std::max(1.0, static_cast<double>(m_frameCount - 1)), 1};
  x.step = std::max(1.0, NiceStep(x.span(), 6));

  // The strips one above the other, each with its title above it; the frame
  // axis under the last one.
  const double left = labelWidth + 14, right = width() - 16;
  const double top = 6, bottom = height() - 2 * lineHeight - 10;
  const double titleHeight = lineHeight + 4;
  // The height between the top and the frame axis is shared equally among the strips. For example,
  // 3 strips, 400 px and a 20 px title leave 400/3 − 20 − 6 ≈ 107 px for each strip.
  const double stripHeight = (bottom - top) / all.size() - titleHeight - 6;
  // A window too small for usable strips shows only the ground.
  if (right - left < 40 || stripHeight < 16) return;

  const auto toX = [&](double frame) { return left + (frame - x.lo) / x.span() * (right - left); };
  for (std::size_t s = 0; s < all.size(); ++s) {
    const Strip& strip = all[s];
    const PlotAxis& y = axes[s];
    // Strip s starts below the s earlier strips, each of which takes its plot height, its title
    // and a 6 px gap, plus its own title.
    const double stripTop = top + s * (stripHeight + titleHeight + 6) + titleHeight;
    const QRectF area(QPointF(left, stripTop), QPointF(right, stripTop + stripHeight));
    const auto toY = [&](double v) { return area.bottom() - (v - y.lo) / y.span() * area.height(); };

    // The title, each curve's name in its colour.
    double tx = area.left();
    for (const Curve& c : strip.curves) {
      p.setPen(c.colour);
      p.drawText(QPointF(tx, area.top() - fm.descent() - 3), c.name);
      tx += fm.horizontalAdvance(c.name) + 14;
    }

    for (double v = y.lo; v <= y.hi + y.step / 2; v += y.step) {
      // Uses the same snapping to zero as the width pass above, so the label drawn is the one that
      // was measured.
      const double tick = std::abs(v) < y.step / 2 ? 0 : v;
      const qreal py = toY(tick);
      p.setPen(QPen(colours.grid, 1));
      p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
      p.setPen(QPen(colours.axis, 1));
      p.drawLine(QPointF(area.left() - 4, py), QPointF(area.left(), py));
      p.setPen(colours.text);
      p.drawText(QRectF(area.left() - 8 - labelWidth, py - lineHeight / 2.0, labelWidth, lineHeight),
                 Qt::AlignRight | Qt::AlignVCenter, TickText(tick, y.step));
    }
    const bool last = s + 1 == all.size();
    // Ticks start at the first multiple of the step that is not below lo. The tolerance of a
    // thousandth of a step keeps the last tick when the repeated additions overshoot hi slightly.
    for (double v = std::ceil(x.lo / x.step) * x.step; v <= x.hi + x.step / 1000; v += x.step) {
      const qreal px = toX(v);
      p.setPen(QPen(colours.grid, 1));
      p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
      // Grid lines cross every strip, but tick marks and frame numbers are drawn only under the
      // last strip.
      if (!last) continue;
      p.setPen(QPen(colours.axis, 1));
      p.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 4));
      p.setPen(colours.text);
      p.drawText(QRectF(px - 60, area.bottom() + 5, 120, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                 TickText(v, x.step));
    }
    p.setPen(QPen(colours.axis, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    p.save();
    // Clipping one pixel outside the frame lets a curve that runs along the border show whole,
    // while keeping it out of the margins and the neighbouring strips.
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    for (const Curve& c : strip.curves) drawCurve(p, c, area, x, y);
    p.restore();
  }
  p.setPen(colours.text);
  p.drawText(QRectF(left, height() - lineHeight - 4, right - left, lineHeight), Qt::AlignHCenter,
             QStringLiteral("frame"));
}

// Many frames fall on one pixel column in a long trajectory: each column
// keeps its first, lowest, highest and last value, which draws the same
// picture as every point would, at a cost set by the width of the window.
void MeasurementPlotCanvas::drawCurve(QPainter& p, const Curve& curve, const QRectF& area, const PlotAxis& x,
                                      const PlotAxis& y) const
{
  p.setPen(QPen(curve.colour, 1.5, curve.style, Qt::FlatCap, Qt::RoundJoin));
  CurveTracer tracer(p);
  for (std::size_t row = 0; row < m_series.rows(); ++row) {
    // A gap where the frame has no value.
    const std::optional<double> v = curve.value(row);
    // x comes from the frame number stored in the row, not from the row index.
    tracer.add(
        v ? std::optional<QPointF>({area.left() + (m_series.frame(row) - x.lo) / x.span() * area.width(),
                                    area.bottom() - (*v - y.lo) / y.span() * area.height()})
          : std::nullopt);
  }
}

// ---- The window ----

MeasurementPlotWindow::MeasurementPlotWindow(TrajectorySource trajectory, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(std::move(trajectory)), m_series({}, false)
{
  setObjectName(QStringLiteral("MeasurementPlot"));
  setWindowTitle(QStringLiteral("Plot Over Time"));
  // The main window alone decides when the program ends.
  setAttribute(Qt::WA_QuitOnClose, false);

  // The canvas takes m_series by reference. The series is constructed in the initialiser list,
  // before this body runs.
  m_canvas = Named(new MeasurementPlotCanvas(m_series, this), "MeasurementCanvas");
  m_canvas->setHint(QStringLiteral(
      "Pick two, three or four gravons of a trajectory's frame in the 3-D View and choose View "
      "> Keep Measurement, or tick Energies: each is plotted here against the frames."));
  m_statusLabel = Named(new QLabel(this), "MeasurementStatus");
  m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_energiesCheck = Named(new QCheckBox(QStringLiteral("Energies"), this), "MeasurementEnergies");
  m_forgetButton = Named(new QPushButton(QStringLiteral("Forget All"), this), "ForgetMeasurements");
  m_forgetButton->setToolTip(QStringLiteral("Forget the kept measurements"));
  m_exportCsvButton = Named(new QPushButton(QString::fromUtf8("Export CSV\u2026"), this), "MeasurementCsv");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_statusLabel, 1);
  buttons->addWidget(m_energiesCheck);
  buttons->addWidget(m_forgetButton);
  buttons->addWidget(m_exportCsvButton);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_canvas, 1);
  column->addLayout(buttons);
  resize(680, 480);
  KeepPlaceBesideMainWindow(*this, QStringLiteral("MeasurementPlot"));

  // An interval of 0 makes the timer fire whenever the event loop is idle, so measuring goes on in
  // slices between other events.
  m_measureTimer.setInterval(0);
  connectGuarded(&m_measureTimer, &QTimer::timeout, this, &MeasurementPlotWindow::measureSome);
  // Ticking Energies rebuilds the series only while the window is shown. A hidden window picks up
  // the change at the restart in plotOverTime.
  connectGuarded(m_energiesCheck, &QCheckBox::toggled, this, [this] {
    if (isVisible()) restart();
  });
  connectGuarded(m_forgetButton, &QPushButton::clicked, this, &MeasurementPlotWindow::forgetAll);
  connectGuarded(m_exportCsvButton, &QPushButton::clicked, this, &MeasurementPlotWindow::exportCsv);
  showState();
}

MeasurementPlotWindow::~MeasurementPlotWindow() = default;

QWidget* MeasurementPlotWindow::canvas() const
{
  return m_canvas;
}

void MeasurementPlotWindow::keep(const Measure& measure)
{
  // Two measures are the same when their kinds match and their slot numbers match in order, so
  // keeping the same pick twice adds nothing.
  const auto same = [&](const Measure& m) {
    return m.kind == measure.kind && m.slotNumbers == measure.slotNumbers;
  };
  if (std::any_of(m_kept.begin(), m_kept.end(), same)) return;
  m_kept.push_back(measure);
  // A hidden window does not measure; it only updates its status and buttons.
  if (isVisible())
    restart();
  else
    showState();
}

void MeasurementPlotWindow::plotOverTime()
{
  show();
  raise();
  activateWindow();
  restart();
}

void MeasurementPlotWindow::forgetAll()
{
  m_kept.clear();
  restart();
}

void MeasurementPlotWindow::restart()
{
  // The timer is stopped before the series is replaced, so no turn adds a frame to the new series
  // from the earlier pass.
  m_measureTimer.stop();
  m_stopped.clear();
  m_series = MeasurementSeries(m_kept, m_energiesCheck->isChecked());
  m_nextFrame = 0;
  const XyzTrajectory* trajectory = m_source ? m_source() : nullptr;
  if (trajectory)
    m_measured = Measured{trajectory, trajectory->path(), trajectory->frameCount(), trajectory->fileSize()};
  else
    m_measured.reset();
  const bool anything = !m_kept.empty() || m_energiesCheck->isChecked();
  // Measuring starts only when there is a trajectory with frames and something to measure. The
  // status is shown in every case.
  if (m_measured && anything && m_measured->frameCount > 0) m_measureTimer.start();
  showState();
}

void MeasurementPlotWindow::stop()
{
  m_measureTimer.stop();
}

void MeasurementPlotWindow::measureSome()
{
  if (!m_measured) return stop();
  const XyzTrajectory* now = m_source ? m_source() : nullptr;
  const bool same = now && now == m_measured->trajectory && now->path() == m_measured->path &&
                    now->frameCount() == m_measured->frameCount && now->fileSize() == m_measured->fileSize;
  if (!same) {
    // The View closed the trajectory, or opened another in its place.
    if (now) return restart();
    stop();
    // A non-empty m_stopped takes first place in the status and keeps Export CSV disabled until
    // the next restart.
    m_stopped = QStringLiteral("The trajectory was closed after %1 of its %2 frames were measured.")
                    .arg(m_nextFrame)
                    .arg(m_measured->frameCount);
    showState();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  {
    // A frame that cannot be read (the file changed) ends the measuring.
    const auto halt = onFailure([this] {
      stop();
      m_stopped = QStringLiteral("Frame %1 could not be read.").arg(m_nextFrame);
      showState();
    });
    // The clock starts just before the loop, so a turn reads frames until 20 ms have passed. For
    // example, at 5 ms per frame, about four frames fit into one turn.
    while (m_nextFrame < m_measured->frameCount && clock.elapsed() < MeasuringSliceMs) {
      m_series.addFrame(*now, m_nextFrame);
      ++m_nextFrame;
    }
  }
  if (m_nextFrame >= m_measured->frameCount) stop();
  showState();
}

void MeasurementPlotWindow::showState()
{
  const bool anything = !m_kept.empty() || m_energiesCheck->isChecked();
  QString status;
  // Status order: a stop message first, then no trajectory, then progress, then the frame count
  // with the file's name.
  if (!m_stopped.isEmpty())
    status = m_stopped;
  else if (!m_measured)
    status = QStringLiteral("No trajectory is open in the 3-D View.");
  else if (measuring())
    status = QStringLiteral("Measuring frame %1 of %2\u2026").arg(m_nextFrame).arg(m_measured->frameCount);
  else
    status = QStringLiteral("%1 %2 of %3")
                 .arg(m_measured->frameCount)
                 .arg(m_measured->frameCount == 1 ? QStringLiteral("frame") : QStringLiteral("frames"))
                 .arg(ShownFileName(m_measured->path));
  m_statusLabel->setText(status);
  m_canvas->setFrameCount(m_measured ? m_measured->frameCount : 0);
  m_forgetButton->setEnabled(!m_kept.empty());
  // The table is written whole: once every frame is measured.
  m_exportCsvButton->setEnabled(anything && m_measured && !measuring() && m_stopped.isEmpty() &&
                                m_series.rows() == static_cast<std::size_t>(m_measured->frameCount));
  m_canvas->update();
}

void MeasurementPlotWindow::exportCsv()
{
  FileDialogOptions options;
  options.filter = QStringLiteral("CSV files (*.csv)");
  options.defaultSuffix = QStringLiteral("csv");
  options.title = QStringLiteral("Export Measurements as CSV");
  const QString name = Dialogs().saveFileName(this, options);
  if (name.isEmpty()) return;
  // Writes the whole table of the current series, which the button's state limits to a fully
  // measured trajectory.
  WriteFileAtomically(SystemFileName(name), m_series.csv());
}

}  // namespace korvaline

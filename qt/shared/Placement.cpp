/*
 * Decides where windows open and keeps the places they are left at. PlaceKeeper is an event filter
 * that is a child of the window it watches. On that window's first Show it restores the geometry
 * saved under its key or, when none was saved, moves the window to the spot PositionBeside picks
 * from the main window's frame and screen. On each later Hide it saves the geometry again.
 * RememberPlace and RestorePlace share one Settings key per window.
 */
#include "qt/shared/Placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "qt/shared/Settings.h"

namespace korvaline {
namespace {

// A key "Editor" is stored as "Editor/geometry".
QString GeometryKey(const QString& key)
{
  return key + QStringLiteral("/geometry");
}

// Places a tool window beside its main window once, then remembers where the
// user leaves it.
class PlaceKeeper : public QObject {
 public:
  // As the window's child the keeper is deleted with it, so the reference to the window stays
  // valid for the keeper's whole life.
  PlaceKeeper(QWidget& window, QString key) : QObject(&window), m_window(window), m_key(std::move(key)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // Every event, the window's own included, goes on unchanged: the keeper only watches.
    if (watched != &m_window) return false;
    // The show event comes before the window appears on the screen, so that
    // it appears where it belongs.
    if (event->type() == QEvent::Show && !m_placed) {
      // Set before placing, so a later Show after a Hide leaves the window where the user put it.
      m_placed = true;
      if (!RestorePlace(m_window, m_key)) placeBesideMainWindow();
    } else if (event->type() == QEvent::Hide && m_placed) {
      // A Hide before the first Show saves nothing.
      RememberPlace(m_window, m_key);
    }
    return false;
  }

 private:
  void placeBesideMainWindow()
  {
    const QWidget* main = m_window.parentWidget() ? m_window.parentWidget()->window() : nullptr;
    if (!main || !main->screen()) return;
    // A window never shown has no frame yet: it will have one like the main
    // window's.
    const QSize frame = main->frameGeometry().size() - main->geometry().size();
    // Example: a main frame of 1000x800 around a 990x770 client area gives a frame of 10x30, so a
    // never-shown 300x200 window counts as 310x230.
    const QSize size = m_window.isVisible() && m_window.frameGeometry().size() != m_window.size()
                           ? m_window.frameGeometry().size()
                           : m_window.size() + frame;
    m_window.move(PositionBeside(main->frameGeometry(), size, main->screen()->availableGeometry()));
  }

  QWidget& m_window;
  const QString m_key;
  bool m_placed = false;
};

}  // namespace

void CentreOnScreen(QWidget& window)
{
  const QScreen* screen = window.screen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

QPoint PositionBeside(const QRect& main, const QSize& size, const QRect& screen)
{
  constexpr int Gap = 8;
  auto inside = [&](QPoint at) {
    // The upper bound is at least the lower one, as std::clamp requires; a window wider than the
    // screen sits at its left edge.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return at;
  };
  // Example: main QRect(100,100,800,600), size 300x200, screen 1920x1080: the right candidate is
  // (908,100), covers nothing and wins.
  const QPoint candidates[] = {
      inside({main.right() + 1 + Gap, main.top()}),
      inside({main.left() - Gap - size.width(), main.top()}),
      inside({main.left(), main.bottom() + 1 + Gap}),
      inside({main.left(), main.top() - Gap - size.height()}),
  };
  auto covered = [&](QPoint at) {
    const QRect common = main.intersected(QRect(at, size));
    // The area is computed in long long so a product of two large ints cannot overflow.
    return common.isEmpty() ? 0LL : static_cast<long long>(common.width()) * common.height();
  };
  // min_element returns the first of equal minima, so ties go to right, left, below, above in that
  // order.
  return *std::min_element(std::begin(candidates), std::end(candidates),
                           [&](QPoint a, QPoint b) { return covered(a) < covered(b); });
}

void RememberPlace(const QWidget& window, const QString& key)
{
  Settings().setValue(GeometryKey(key), window.saveGeometry());
}

bool RestorePlace(QWidget& window, const QString& key)
{
  const QByteArray place = Settings().value(GeometryKey(key)).toByteArray();
  // An empty value means nothing was ever saved; data restoreGeometry rejects also returns false,
  // so the caller places the window beside the main window.
  return !place.isEmpty() && window.restoreGeometry(place);
}

void KeepPlaceBesideMainWindow(QWidget& window, const QString& key)
{
  window.installEventFilter(new PlaceKeeper(window, key));
}

}  // namespace korvaline

// The main window and the editor keep the design's colours on any desktop
// palette; the other windows follow the desktop's palette and stay readable
// on a dark one.

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTextBrowser>

#include "ExtrasFixture.h"
#include "qt/editor/EditorDialog.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/help/HelpWindow.h"
#include "qt/view/ViewWindow.h"

namespace korvaline::test {
namespace {

// A dark desktop, as a dark Fusion theme paints it.
QPalette DarkPalette()
{
  QPalette p;
  const QColor ground(53, 53, 53), text(230, 230, 230);
  p.setColor(QPalette::Window, ground);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(35, 35, 35));
  p.setColor(QPalette::AlternateBase, ground);
  p.setColor(QPalette::ToolTipBase, ground);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, ground);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Link, QColor(42, 130, 218));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::Light, ground.lighter(150));
  p.setColor(QPalette::Midlight, ground.lighter(120));
  p.setColor(QPalette::Mid, ground.darker(120));
  p.setColor(QPalette::Dark, ground.darker(150));
  p.setColor(QPalette::Shadow, Qt::black);
  p.setColor(QPalette::PlaceholderText, text.darker(150));
  return p;
}

// The application's palette for one scope, as a desktop theme would set it.
class DesktopPalette {
 public:
  explicit DesktopPalette(const QPalette& palette) : m_before(QApplication::palette())
  {
    QApplication::setPalette(palette);
    QApplication::processEvents();
  }
  ~DesktopPalette()
  {
    QApplication::setPalette(m_before);
    QApplication::processEvents();
  }
  DesktopPalette(const DesktopPalette&) = delete;
  DesktopPalette& operator=(const DesktopPalette&) = delete;

 private:
  QPalette m_before;
};

class AnyThemeTest : public ExtrasTest {};

TEST_F(AnyThemeTest, TheMainWindowAndTheEditorLookTheSameOnADarkDesktop)
{
  // The first start shows the figure, with Go and its icon greyed.
  MainWindow& figure = start();
  figure.show();
  QApplication::processEvents();
  const QImage figureLook = figure.grab().toImage();
  {
    DesktopPalette dark(DarkPalette());
    EXPECT_TRUE(figure.grab().toImage() == figureLook);
  }
  form.reset();

  MainWindow& f = startWith(Triple());
  f.show();
  QApplication::processEvents();
  auto* editor = f.findChild<EditorDialog*>();
  ASSERT_NE(editor, nullptr);
  const QImage window = f.grab().toImage();
  const QImage editorLook = editor->grab().toImage();
  {
    DesktopPalette dark(DarkPalette());
    EXPECT_TRUE(f.grab().toImage() == window);
    EXPECT_TRUE(editor->grab().toImage() == editorLook);
  }
  // Made on the dark desktop, they look the same too.
  DesktopPalette dark(DarkPalette());
  form.reset();
  MainWindow& again = startWith(Triple());
  again.show();
  QApplication::processEvents();
  EXPECT_TRUE(again.grab().toImage() == window);
  EXPECT_TRUE(again.findChild<EditorDialog*>()->grab().toImage() == editorLook);
}

TEST_F(AnyThemeTest, TheOtherWindowsFollowADarkDesktopAndStayReadable)
{
  DesktopPalette dark(DarkPalette());
  const QPalette desktop = QApplication::palette();
  startWith(Triple());
  trigger("View3D1");
  trigger("EnergyPlot1");
  for (QWidget* w : std::initializer_list<QWidget*>{form->viewWindow(), form->energyPlot()}) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->palette().color(QPalette::Window), desktop.color(QPalette::Window))
        << w->windowTitle().toStdString();
    EXPECT_EQ(w->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
  }
  // The help pages colour their headings for a light page: the page stays
  // light, around it the window follows the desktop.
  HelpWindow help;
  EXPECT_EQ(help.palette().color(QPalette::Window), desktop.color(QPalette::Window));
  const QPalette page = help.findChild<QTextBrowser*>(QStringLiteral("HelpText"))->palette();
  EXPECT_GT(page.color(QPalette::Base).lightness(), 200);
  EXPECT_LT(page.color(QPalette::Text).lightness(), 60);
}

}  // namespace
}  // namespace korvaline::test

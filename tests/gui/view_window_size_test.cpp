// The 3-D View keeps its size and its controls their places whatever its
// texts say: the status line elides a long measurement (all of it in the
// tooltip), and the frame text is as wide as the trajectory's widest.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "ExtrasFixture.h"
#include "files/ExtendedXyz.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"

namespace korvaline::test {
namespace {

class ViewWindowSizeTest : public ExtrasTest {
 protected:
  static void clickSlot(ViewWindow& v, int slot)
  {
    for (const auto& s : v.projectedScene().spheres) {
      if (s.slot != slot) continue;
      const QPointF at(static_cast<int>(s.x), static_cast<int>(s.y));
      for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, v.canvas()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v.canvas(), &e);
      }
      QApplication::processEvents();
      return;
    }
    throw std::logic_error("no sphere of slot " + std::to_string(slot));
  }
};

TEST_F(ViewWindowSizeTest, PicksLeaveTheWindowsWidthAndTheTooltipHoldsTheWholeText)
{
  ViewWindow& v = openView();
  const QSize size = v.size();
  auto* status = Control<QLabel>(v, "ViewStatus");
  for (int slot : {5, 2, 1}) {
    clickSlot(v, slot);
    EXPECT_EQ(v.size(), size) << "after picking " << slot;
    EXPECT_EQ(status->toolTip(), v.statusText());
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
  }
  ASSERT_TRUE(v.statusText().startsWith(QString::fromUtf8("Angle at 2 (5 \u2013 2 \u2013 1): ")));

  // Narrower than its text (the hint, once the picks are cleared), the line
  // ends in an ellipsis and is whole again when the room is there again.
  QTest::keyClick(v.canvas(), Qt::Key_Escape);
  ASSERT_TRUE(v.statusText().startsWith("Click a gravon"));
  v.resize(300, v.height());
  QApplication::processEvents();
  EXPECT_EQ(v.width(), 300);
  EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();
  EXPECT_TRUE(v.statusText().startsWith(status->text().chopped(1))) << "the text's beginning is shown";
  EXPECT_EQ(status->toolTip(), v.statusText());
  v.resize(size);
  QApplication::processEvents();
  EXPECT_EQ(status->text(), v.statusText()) << "the whole text fits the first width";
}

TEST_F(ViewWindowSizeTest, TheSliderKeepsItsPlaceAsTheFrameTextChanges)
{
  // Frames 0 to 11 of passes from 0 to a seven-digit one: the text grows by
  // a digit of frame and six of pass along the way.
  std::string text;
  const State s = Triple();
  for (int k = 0; k < 12; ++k) text += XyzFrame(s, XyzFrameInfo{k < 6 ? k : 1234560 + k, 0.001L, false});
  const std::string path = temp.file("long.xyz");
  WriteText(path, text);
  ViewWindow& v = openView();
  const QSize size = v.size();
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  QApplication::processEvents();
  auto* slider = Control<QSlider>(v, "FrameSlider");
  auto* label = Control<QLabel>(v, "FrameLabel");
  ASSERT_EQ(v.playback().frameCount(), 12);
  if (v.playback().playing()) Control<QToolButton>(v, "PlayPause")->click();
  const QRect place = slider->geometry();
  for (int frame : {0, 9, 11, 3}) {
    slider->setValue(frame);
    QApplication::processEvents();
    EXPECT_EQ(v.playback().frame(), frame);
    EXPECT_EQ(slider->geometry(), place) << "at frame " << frame;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << label->text().toStdString();
  }
  slider->setValue(11);
  EXPECT_EQ(label->text(), QString::fromUtf8("Frame 11 of 0\u201311, pass 1234571"));
  EXPECT_EQ(v.size(), size);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

}  // namespace
}  // namespace korvaline::test

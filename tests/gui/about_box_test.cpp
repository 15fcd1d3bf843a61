// The About box: every line whole, centred across its panel, none over
// another, and the box in the middle of the screen.

#include <QFrame>
#include <QLabel>
#include <QScreen>

#include "MainFormFixture.h"
#include "qt/main/AboutBox.h"

namespace korvaline::test {
namespace {

// The box is built alone, with no main window. Only the labels inside the frame named Panel1 are
// checked, by their geometry and size hints.
TEST(AboutBoxTest, EveryLineIsWholeCentredAndApart)
{
  AboutBox box;
  const QFrame* panel = box.findChild<QFrame*>(QStringLiteral("Panel1"));
  ASSERT_NE(panel, nullptr);
  std::vector<const QLabel*> lines;
  // Labels with empty text are not lines and are skipped; at least seven must remain.
  for (const QLabel* label : panel->findChildren<QLabel*>())
    if (!label->text().isEmpty()) lines.push_back(label);
  ASSERT_GE(lines.size(), 7u);
  for (const QLabel* line : lines) {
    SCOPED_TRACE(line->text().toStdString());
    const QRect g = line->geometry();
    EXPECT_GE(g.width(), line->sizeHint().width()) << "the text fits its label";
    EXPECT_GE(g.left(), panel->lineWidth());
    // Each line must stay inside the panel's frame, lineWidth pixels in from either side.
    EXPECT_LE(g.right(), panel->width() - 1 - panel->lineWidth());
    // Centring compares the label's left + right with the panel's width - 1, which avoids halving.
    // For a panel 301 wide, a label spanning 50..250 gives 300 against 300, and an odd difference
    // of one pixel still passes.
    EXPECT_LE(std::abs((g.left() + g.right()) - (panel->width() - 1)), 1) << "centred";
    for (const QLabel* other : lines)
      if (other != line) {
        EXPECT_FALSE(g.intersects(other->geometry())) << other->text().toStdString();
      }
  }
}

using AboutBoxPlacementTest = MainFormTest;

TEST_F(AboutBoxPlacementTest, OpensInTheMiddleOfTheScreen)
{
  start();
  // The scripted provider answers the box's modal exec with Accepted, so trigger returns; with no
  // answer queued the provider would fail the test as an unanswered modal dialog.
  dialogs->execResults = {QDialog::Accepted};
  trigger("About1");
  const auto* box = form->findChild<QDialog*>(QStringLiteral("AboutBox"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->screen(), nullptr);
  const QPoint middle = box->screen()->availableGeometry().center();
  // A Manhattan distance of at most 1 allows one pixel of rounding on one axis only.
  EXPECT_LE((box->frameGeometry().center() - middle).manhattanLength(), 1)
      << box->frameGeometry().x() << "," << box->frameGeometry().y() << " " << middle.x() << ","
      << middle.y();
}

}  // namespace
}  // namespace korvaline::test

// The numbers of the editor's grid as they are painted: a number too wide
// for its column loses digits of its fraction, never its sign, whole part or
// exponent, as in the main window's listing.

#include <gtest/gtest.h>

#include <QLocale>
#include <QMap>
#include <QPair>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <memory>

#include "Controls.h"
#include "ScriptedDialogs.h"
#include "qt/editor/EditorDialog.h"

namespace korvaline {
namespace {

// Keeps the text each grid cell was last painted with: what the item view
// hands the style after its delegate had its say, the text the user sees.
class PaintedTexts : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override
  {
    if (element == CE_ItemViewItem)
      if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
        texts[{item->index.row(), item->index.column()}] = item->text;
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  mutable QMap<QPair<int, int>, QString> texts;
};

class EditorGridNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QLocale::setDefault(QLocale::c());
    s.usedSlotCount = MaxSlots;
    s.dt = 0.01L;
    s.A3 = 1, s.B3 = 0.3L, s.C3 = 0.671L, s.D3 = 1.2L;
  }
  void TearDown() override
  {
    dlg.reset();
    QLocale::setDefault(m_locale);
  }

  // The text cell (column, row) of the grid is painted with, rows counted
  // from 1 as the editor's cellText counts them, the dialog at its design size.
  QString painted(int column, int row)
  {
    if (!dlg) {
      dlg = std::make_unique<EditorDialog>(s);
      grid = test::Control<QTableWidget>(*dlg, "DaonsTable");
      grid->setStyle(style.get());
      dlg->show();
    }
    style->texts.clear();
    grid->grab();
    return style->texts.value({row - 1, column}, QStringLiteral("(not painted)"));
  }

  State s;
  // Outlives the dialog whose grid paints through it.
  std::unique_ptr<PaintedTexts> style = std::make_unique<PaintedTexts>();
  std::unique_ptr<EditorDialog> dlg;
  QTableWidget* grid = nullptr;
  test::ScopedScriptedDialogs dialogs;

 private:
  QLocale m_locale;
};

TEST_F(EditorGridNumbersTest, ANumberTooWideKeepsItsSignWholePartAndExponent)
{
  struct Case {
    Extended value;
    const char* stored;  // the cell's text, which the calculators read
    const char* start;   // the painted text's start and end (UTF-8)
    const char* end;
  };
  // Each in a column of its own, in slots of their own.
  const Case cases[] = {
      {-8.62626837125634E-5L, "-8.62626837125634E-5", "-8.6", "E-5"},
      {1.23456789012345E20L, "1.23456789012345E20", "1.2", "E20"},
      {-123456.789012345L, "-123456.789012345", "-123456.", "…"},
  };
  for (int k = 0; k < 3; ++k) {
    const int slot = 5 + k;
    s.Present[slot] = 1;
    Extended* coordinate[3] = {&s.X[slot], &s.Y[slot], &s.Z[slot]};
    *coordinate[k] = cases[k].value;
  }
  for (int k = 0; k < 3; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.stored);
    const QString text = painted(1 + k, 5 + k);
    EXPECT_EQ(dlg->cellText(1 + k, 5 + k), QLatin1String(c.stored));
    EXPECT_TRUE(text.startsWith(QLatin1String(c.start))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.end))) << text.toStdString();
    // Shortened, since the whole number does not fit the column.
    EXPECT_TRUE(text.contains(QStringLiteral("…"))) << text.toStdString();
    EXPECT_LT(text.size(), QLatin1String(c.stored).size()) << text.toStdString();
  }
}

TEST_F(EditorGridNumbersTest, ANumberThatFitsIsPaintedAsItIs)
{
  s.Present[2] = 1;
  s.X[2] = 1e-5L, s.Y[2] = -1.25L, s.Z[2] = 2.5e20L;
  EXPECT_EQ(painted(1, 2), QStringLiteral("1E-5"));
  EXPECT_EQ(painted(2, 2), QStringLiteral("-1.25"));
  EXPECT_EQ(painted(3, 2), QStringLiteral("2.5E20"));
  EXPECT_EQ(painted(0, 2), QStringLiteral("2"));
}

}  // namespace
}  // namespace korvaline

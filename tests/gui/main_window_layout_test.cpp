// The main window at its design size and larger: at the design size every
// control sits where the design puts it; a larger window gives the listing
// more rows and keeps the picture's scale, centred in its area.

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

#include "ExtrasFixture.h"
#include "qt/main/PictureWidget.h"

namespace korvaline::test {
namespace {

class MainWindowLayoutTest : public ExtrasTest {
 protected:
  MainWindow& startShown()
  {
    MainWindow& f = startWith(Triple());
    f.show();
    QApplication::processEvents();
    return f;
  }

  void resizeTo(QSize size)
  {
    form->resize(size);
    QApplication::processEvents();
  }

  // Rows of the listing in full view.
  int rowsShown()
  {
    auto* listing = control<QTableView>("DaonsTable");
    return listing->viewport()->height() / listing->verticalHeader()->defaultSectionSize();
  }

  // The box around what the picture draws on its ground (the ground is the
  // colour of its top-left pixel).
  QRect drawnBox()
  {
    const QImage picture = control<PictureWidget>("Picture")->grab().toImage();
    const QRgb ground = picture.pixel(0, 0);
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixel(x, y) != ground) box |= QRect(x, y, 1, 1);
    return box;
  }
};

// Where the design puts each control, in the window's coordinates, at the
// design size (the picture as the figure at start shows it).
struct Placed {
  const char* name;
  QRect geometry;
};
const Placed DesignGeometry[] = {
    {"Picture", {0, 21, 703, 185}},
    {"Pan", {0, 206, 703, 192}},
    {"PageControl", {2, 214, 428, 161}},
    {"DaonsTable", {4, 241, 424, 132}},
    {"FName", {0, 375, 431, 21}},
    {"Gravoscope", {190, 212, 130, 22}},
    {"Taoscope", {322, 212, 104, 22}},
    {"Panel1", {433, 207, 270, 190}},
    {"Construction", {435, 208, 150, 24}},
    {"Diagonal", {589, 208, 110, 24}},
    {"DtLabel", {437, 237, 31, 16}},
    {"EditDT", {467, 234, 110, 22}},
    {"Label3", {583, 238, 21, 16}},
    {"EditA3", {600, 234, 42, 22}},
    {"Label10", {644, 238, 22, 16}},
    {"EditB3", {660, 234, 39, 22}},
    {"Label11", {583, 262, 22, 16}},
    {"EditC3", {600, 258, 42, 22}},
    {"Label13", {644, 262, 23, 16}},
    {"EditD3", {660, 258, 39, 22}},
    {"Null00", {437, 259, 33, 33}},
    {"ShowList", {473, 263, 108, 24}},
    {"Label1", {437, 297, 42, 16}},
    {"LTime", {477, 297, 100, 16}},
    {"TrackBar", {581, 287, 118, 33}},
    {"DaoBack", {435, 322, 33, 22}},
    {"DaoTeta", {469, 322, 23, 22}},
    {"DaoPsi", {493, 322, 23, 22}},
    {"DaoPhi", {445, 346, 23, 22}},
    {"DaoStop", {469, 346, 23, 22}},
    {"DaoPhi1", {493, 346, 23, 22}},
    {"DaoForvard", {435, 370, 33, 22}},
    {"DaoTeta1", {469, 370, 23, 22}},
    {"DaoPsi1", {493, 370, 23, 22}},
    {"ShapeLime", {527, 327, 27, 27}},
    {"ShapeRed", {561, 327, 25, 25}},
    {"Go", {521, 359, 92, 33}},
    {"Warm", {611, 337, 88, 25}},
    {"Cool", {611, 365, 88, 25}},
};

TEST_F(MainWindowLayoutTest, AtTheDesignSizeEveryControlIsWhereTheDesignPutsIt)
{
  MainWindow& f = startShown();
  EXPECT_EQ(f.size(), f.minimumSize());
  for (const Placed& p : DesignGeometry) {
    auto* w = control<QWidget>(p.name);
    EXPECT_EQ(QRect(w->mapTo(&f, QPoint(0, 0)), w->size()), p.geometry) << p.name;
  }
}

TEST_F(MainWindowLayoutTest, ALargerWindowShowsMoreRowsAndCentresThePictureAtItsScale)
{
  MainWindow& f = startShown();
  const int designRows = rowsShown();
  const QRect designBox = drawnBox();
  const QPoint designOffset = designBox.center() - control<PictureWidget>("Picture")->rect().center();
  const QSize designPanel = control<QWidget>("Panel1")->size();
  ASSERT_FALSE(designBox.isEmpty());
  for (const QSize size : {QSize(1000, 760), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size);
    ASSERT_EQ(f.size(), size);
    EXPECT_GT(rowsShown(), designRows);
    // The control panel keeps its design size, at the panel's right.
    const QRect panel = control<QWidget>("Panel1")->geometry();
    EXPECT_EQ(panel.size(), designPanel);
    EXPECT_EQ(panel.right(), control<QWidget>("Pan")->width() - 1);
    // The same drawing, as far from the middle of the larger picture as it
    // was from the middle of the smaller one.
    const QRect box = drawnBox();
    EXPECT_EQ(box.size(), designBox.size());
    const QPoint offset = box.center() - control<PictureWidget>("Picture")->rect().center();
    EXPECT_LE((offset - designOffset).manhattanLength(), 2);
  }
  resizeTo(f.minimumSize());
  EXPECT_EQ(rowsShown(), designRows);
  EXPECT_EQ(drawnBox(), designBox);
}

TEST_F(MainWindowLayoutTest, TheSplitterGivesTheListingTheRoomThePictureGivesUp)
{
  MainWindow& f = startShown();
  resizeTo({1000, 760});
  auto* splitter = control<QSplitter>("PanSplitter");
  const int rows = rowsShown();
  const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
  splitter->setSizes({200, total - 200});
  QApplication::processEvents();
  EXPECT_EQ(f.pictureArea().bottom, 200);
  EXPECT_GT(rowsShown(), rows);
  EXPECT_EQ(control<PictureWidget>("Picture")->height(), 200);
}

}  // namespace
}  // namespace korvaline::test

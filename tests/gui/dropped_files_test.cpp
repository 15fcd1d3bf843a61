// Files dropped on the windows: a configuration on the main window opens as
// Open opens it, an extended XYZ file there is imported as Import XYZ
// imports it, and one dropped on the 3-D View opens there as a trajectory.

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "ExtrasFixture.h"
#include "files/ExtendedXyz.h"
#include "qt/main/PictureWidget.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"

namespace korvaline::test {
namespace {

class DroppedFilesTest : public ExtrasTest {
 protected:
  // Drags `files` over `target` and drops them there, as a file manager
  // does; returns whether the window took the drop.
  static bool drop(QWidget* target, const QStringList& files)
  {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QApplication::processEvents();
    return dropped.isAccepted();
  }

  std::string trajectory(const std::string& name)
  {
    const std::string path = temp.file(name);
    State a = Triple(), b = Triple();
    b.X[2] = 0.5L;
    WriteText(path,
              XyzFrame(a, XyzFrameInfo{0, 0.001L, false}) + XyzFrame(b, XyzFrameInfo{10, 0.001L, false}));
    return path;
  }
};

TEST_F(DroppedFilesTest, AConfigurationDroppedOnTheWindowOpensAsOpenOpensIt)
{
  MainWindow& f = startWith(Triple());
  State other = Triple();
  other.X[1] = 0.125L;
  const std::string path = temp.file("dropped.VAR");
  WriteVarFile(other, path);
  EXPECT_TRUE(drop(control<PictureWidget>("Picture"), {QString::fromStdString(path)}));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  EXPECT_TRUE(dialogs->fileDialogs.isEmpty()) << "a dropped file needs no dialog";
  EXPECT_EQ(state.FileName, path);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(path));
  EXPECT_EQ(f.listingText(1, 1), "0.125");
}

TEST_F(DroppedFilesTest, AnXyzFileDroppedOnTheWindowIsImported)
{
  MainWindow& f = startWith(Triple());
  const std::string path = trajectory("dropped.xyz");
  EXPECT_TRUE(drop(&f, {QString::fromStdString(path)}));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  EXPECT_EQ(control<QLineEdit>("FName")->text(), "Untitled, imported from " + QString::fromStdString(path));
  EXPECT_EQ(f.listingText(1, 2), "0.3") << "the first frame";
  EXPECT_NE(state.FileName, path);
}

TEST_F(DroppedFilesTest, OtherFilesAndSeveralAtOnceAreRefused)
{
  MainWindow& f = startWith(Triple());
  const std::string before = state.FileName;
  const QString text = QString::fromStdString(temp.file("notes.txt"));
  WriteText(text.toStdString(), "not a configuration");
  const QString xyz = QString::fromStdString(trajectory("a.xyz"));
  const QStringList refused[] = {{text}, {xyz, xyz}, {}};
  for (const QStringList& files : refused) EXPECT_FALSE(drop(&f, files)) << files.join(' ').toStdString();
  EXPECT_EQ(state.FileName, before);
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(DroppedFilesTest, AnXyzFileDroppedOnTheViewOpensAsATrajectory)
{
  startWith(Triple());
  trigger("View3D1");
  ViewWindow* view = form->viewWindow();
  ASSERT_NE(view, nullptr);
  const std::string before = state.FileName;
  EXPECT_TRUE(drop(view->canvas(), {QString::fromStdString(trajectory("run.xyz"))}));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  ASSERT_TRUE(view->hasTrajectory());
  EXPECT_EQ(view->playback().frameCount(), 2);
  EXPECT_EQ(state.FileName, before) << "the configuration stays";

  // A bad one is reported as Open Trajectory reports it, and changes nothing.
  const std::string bad = temp.file("bad.xyz");
  WriteText(bad, "3\nnot a frame\n");
  EXPECT_TRUE(drop(view->canvas(), {QString::fromStdString(bad)}));
  EXPECT_EQ(dialogs->errors.size(), 1);
  EXPECT_EQ(view->playback().frameCount(), 2);
}

}  // namespace
}  // namespace korvaline::test

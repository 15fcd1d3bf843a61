// "Export Movie…" in the 3-D View: a trajectory's frames (every k-th) drawn
// as the View shows them and encoded into one MP4, WebM or GIF, counted in a
// progress dialog that can cancel; a cancelled export and a name of another
// kind leave the disk as it was, and a replaced movie stays until the new one
// is complete. The movies are read back
// with ffprobe.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/FilesFixture.h"
#include "qt/view/ViewWindow.h"
#include "support/MovieProbe.h"

namespace korvaline::test {
namespace {

class ViewMovieExportTest : public ExtrasTest {
 protected:
  // The View with a trajectory of five frames, one gravon moving along x.
  ViewWindow& viewWithTrajectory()
  {
    ViewWindow& v = openView();
    EXPECT_FALSE(Control<QAction>(v, "ExportMovie")->isEnabled()) << "nothing to export yet";
    State moving = Triple();
    std::string text;
    for (int k = 0; k < 5; ++k) {
      moving.X[1] = k / 10.0L;
      text += XyzFrame(moving, XyzFrameInfo{k, moving.dt, false});
    }
    const std::string path = temp.file("five.xyz");
    WriteText(path, text);
    EXPECT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
    EXPECT_TRUE(Control<QAction>(v, "ExportMovie")->isEnabled());
    std::filesystem::create_directory(movies());
    return v;
  }
  std::string movies() const { return temp.file("movies"); }
  std::string movie(const std::string& name) const { return movies() + "/" + name; }
  static void setBox(ViewWindow& v, const char* name, int value)
  {
    auto* box = v.findChild<QSpinBox*>(name);
    ASSERT_TRUE(box) << name;
    box->setValue(value);
  }
  // Answers the movie dialog and the file dialog with `name` and starts.
  void startExport(ViewWindow& v, const std::string& name)
  {
    dialogs->execResults = {QDialog::Accepted};
    dialogs->fileAnswers = {QString::fromStdString(movie(name))};
    Control<QAction>(v, "ExportMovie")->trigger();
  }
  static void waitForExport(ViewWindow& v)
  {
    QElapsedTimer t;
    t.start();
    while (v.exporting() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(v.exporting());
  }
};

TEST_F(ViewMovieExportTest, EveryKthFrameGoesIntoOneMovieOfTheChosenSizeAndRate)
{
  if (!HaveMoviePrograms()) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
  ViewWindow& v = viewWithTrajectory();
  struct Case {
    const char* name;
    int every, width, height, fps, supersample;
    const char* codec;
    const char* frames;
  };
  const Case cases[] = {
      {"all.mp4", 1, 0, 0, 10, 1, "h264", "5"},
      {"even.mp4", 2, 160, 120, 10, 1, "h264", "3"},
      {"smooth.webm", 2, 161, 121, 25, 2, "vp9", "3"},
      {"even.gif", 2, 160, 120, 20, 3, "gif", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setBox(v, "MovieEvery", c.every);
    setBox(v, "MovieWidth", c.width);
    setBox(v, "MovieHeight", c.height);
    setBox(v, "MovieFps", c.fps);
    // The movie's supersampling is offered as the picture settings have it.
    setBox(v, "PictureSupersample", c.supersample);
    startExport(v, c.name);
    ASSERT_TRUE(v.exporting());
    EXPECT_EQ(v.findChild<QSpinBox*>("MovieSupersample")->value(), c.supersample);
    EXPECT_FALSE(Control<QAction>(v, "ExportMovie")->isEnabled()) << "one export at a time";
    EXPECT_FALSE(std::filesystem::exists(movie(c.name))) << "nothing under the name before the end";
    waitForExport(v);
    auto probe = ProbeMovie(movie(c.name));
    EXPECT_EQ(probe["codec_name"], c.codec);
    EXPECT_EQ(probe["nb_read_frames"], c.frames);
    EXPECT_EQ(probe["r_frame_rate"], std::to_string(c.fps) + "/1");
    // The window's size, or the one asked for (made even for MP4 and WebM).
    const int width = c.width ? c.width : v.camera().width(),
              height = c.height ? c.height : v.camera().height();
    const bool even = c.codec != std::string("gif");
    EXPECT_EQ(probe["width"], std::to_string(even ? (width + 1) / 2 * 2 : width));
    EXPECT_EQ(probe["height"], std::to_string(even ? (height + 1) / 2 * 2 : height));
  }
  EXPECT_EQ(FolderEntries(movies()),
            (std::vector<std::string>{"all.mp4", "even.gif", "even.mp4", "smooth.webm"}))
      << "no temporary file is left";
  EXPECT_TRUE(Control<QAction>(v, "ExportMovie")->isEnabled());
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewMovieExportTest, CancelLeavesTheDiskAsItWasAndAReplacedMovieStaysUntilTheEnd)
{
  ViewWindow& v = viewWithTrajectory();
  startExport(v, "cancelled.mp4");
  ASSERT_TRUE(v.exporting());
  QApplication::processEvents();  // a frame or so
  auto* progress = v.findChild<QProgressDialog*>("ExportProgress");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->windowTitle(), "Export Movie");
  progress->findChild<QPushButton*>()->click();
  EXPECT_FALSE(v.exporting());
  EXPECT_TRUE(FolderEntries(movies()).empty()) << "neither the movie nor its temporary file";

  // The save dialog asks before a name is replaced; chosen there, the old
  // file stays until the movie is complete, and nothing asks twice.
  WriteText(movie("mine.gif"), "mine");
  startExport(v, "mine.gif");
  ASSERT_TRUE(v.exporting());
  EXPECT_EQ(ReadText(movie("mine.gif")), "mine");
  waitForExport(v);
  EXPECT_NE(ReadText(movie("mine.gif")), "mine");
  EXPECT_EQ(FolderEntries(movies()), std::vector<std::string>{"mine.gif"});
  EXPECT_TRUE(dialogs->confirmations.isEmpty());
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ViewMovieExportTest, ANameOfAnotherKindIsRefusedWithTheEndingsToUse)
{
  ViewWindow& v = viewWithTrajectory();
  startExport(v, "film.avi");
  EXPECT_FALSE(v.exporting());
  ASSERT_EQ(dialogs->errors.size(), 1);
  EXPECT_TRUE(dialogs->errors[0].contains(".mp4, .webm or .gif")) << dialogs->errors[0].toStdString();
  EXPECT_TRUE(FolderEntries(movies()).empty());
}

}  // namespace
}  // namespace korvaline::test

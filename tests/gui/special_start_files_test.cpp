// A pipe or a device where the program expects files: the window comes up
// promptly (after the error box, if any), without reading without end, and
// refuses to write into one instead of waiting for a reader that never
// comes.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ExtrasFixture.h"
#include "files/FileIo.h"
#include "qt/main/TrajectoryRecording.h"

namespace korvaline::test {
namespace {

// Ends the test program when the guarded code has not finished in time: a
// start-up that blocks would otherwise hang the test until CTest gives up.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : m_thread([this, limit] {
          std::unique_lock lock(m_mutex);
          if (!m_finished.wait_for(lock, limit, [this] { return m_done; })) {
            std::fprintf(stderr, "start-up blocked for %lld s\n", static_cast<long long>(limit.count()));
            std::_Exit(1);
          }
        })
  {
  }
  ~Watchdog()
  {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_finished.notify_one();
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_finished;
  bool m_done = false;
  std::thread m_thread;
};

long PeakMemoryMiB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

using SpecialStartFilesTest = MainFormTest;

TEST_F(SpecialStartFilesTest, ThePictureComesUpWhateverTheStartFileIs)
{
  const std::string pipe = temp.file("pipe.var");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::function<void()> make;
    QStringList errors;
    QString fileNameField;
  } cases[] = {
      {"a start file naming a pipe", [&] { WriteText(startFile, pipe); }, {}, "The easy square"},
      {"a start file that is a pipe",
       [&] { ASSERT_EQ(::mkfifo(startFile.c_str(), 0600), 0); },
       {"File access denied."},
       "File Name"},
      {"a start file linked to /dev/zero",
       [&] { std::filesystem::create_symlink("/dev/zero", startFile); },
       {"File access denied."},
       "File Name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(startFile);
    c.make();
    const auto kind = std::filesystem::symlink_status(startFile).type();
    {
      Watchdog watchdog(std::chrono::seconds(10));
      start();
    }
    EXPECT_EQ(dialogs->errors, c.errors);
    EXPECT_EQ(control<QLineEdit>("FName")->text(), c.fileNameField);
    EXPECT_EQ(std::filesystem::symlink_status(startFile).type(), kind) << "the start file is not replaced";
    dialogs->errors.clear();
    form.reset();
  }
  EXPECT_LT(PeakMemoryMiB(), 300);
}

bool IsPipe(const std::string& path)
{
  return std::filesystem::symlink_status(path).type() == std::filesystem::file_type::fifo;
}

using WindowWritesTest = ExtrasTest;

TEST_F(WindowWritesTest, APipeInPlaceOfAFileTheWindowWritesIsRefusedWithoutWaiting)
{
  // The start file, written when the window starts with a file named.
  ASSERT_EQ(::mkfifo(startFile.c_str(), 0600), 0);
  const std::string config = temp.file("a.var");
  State triple = Triple();
  WriteVarFile(triple, config);
  {
    Watchdog watchdog(std::chrono::seconds(10));
    form = std::make_unique<MainWindow>(state);
    form->startUpOpening(config);
    QApplication::processEvents();  // the error is reported over the window once it is up
  }
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(config))
      << "the file is shown all the same";
  EXPECT_TRUE(dialogs->errors.contains("File access denied.")) << dialogs->errors.join("|").toStdString();
  EXPECT_TRUE(IsPipe(startFile));
  form.reset();
  dialogs->errors.clear();
  std::filesystem::remove(startFile);

  // The list of recent files, written by Open.
  const std::string recent = temp.file("Recent.txt");
  ASSERT_EQ(::mkfifo(recent.c_str(), 0600), 0);
  start();
  dialogs->errors.clear();
  dialogs->fileAnswers = {QString::fromStdString(config)};
  {
    Watchdog watchdog(std::chrono::seconds(10));
    trigger("Open1");
  }
  EXPECT_EQ(dialogs->errors, QStringList{"File access denied."});
  EXPECT_TRUE(IsPipe(recent));
  dialogs->errors.clear();

  // The commentary, saved with Yes: still a change, asked about again.
  ASSERT_EQ(::mkfifo(temp.file("a.txt").c_str(), 0600), 0);
  auto* comment = control<QPlainTextEdit>("Comment");
  forgetCommentaryChange(comment);
  comment->setPlainText("typed");
  dialogs->confirmAnswers = {true};
  {
    Watchdog watchdog(std::chrono::seconds(10));
    leave(comment);
  }
  EXPECT_EQ(dialogs->errors, QStringList{"File access denied."});
  EXPECT_TRUE(IsPipe(temp.file("a.txt")));
  dialogs->confirmAnswers = {false};
  leave(comment);
  EXPECT_EQ(dialogs->confirmations.size(), 2) << "the text not saved is still a change";
  dialogs->errors.clear();

  // A trajectory recorded onto a pipe.
  ASSERT_EQ(::mkfifo(temp.file("run.xyz").c_str(), 0600), 0);
  dialogs->fileAnswers = {QString::fromStdString(temp.file("run.xyz"))};
  dialogs->numberAnswers = {1};
  {
    Watchdog watchdog(std::chrono::seconds(10));
    trigger("RecordTrajectory1");
  }
  EXPECT_EQ(dialogs->errors, QStringList{"File access denied."});
  EXPECT_FALSE(form->trajectoryRecording()->isRecording());
}

TEST_F(WindowWritesTest, AWriteThatFindsItsReaderGoneIsReportedAndTheRunGoesOn)
{
  struct sigaction pipeAction {};
  ::sigaction(SIGPIPE, nullptr, &pipeAction);
  EXPECT_EQ(pipeAction.sa_handler, SIG_IGN) << "a reader that quits must not end the program";

  startWith(Triple());
  dialogs->fileAnswers = {QString::fromStdString(temp.file("run.xyz"))};
  dialogs->numberAnswers = {1};
  trigger("RecordTrajectory1");
  ASSERT_TRUE(form->trajectoryRecording()->isRecording());
  // From now on every write finds the reader of its pipe gone.
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? EPIPE : 0; });
  const int passes = runPasses(5);
  SetFileFaultHookForTesting(nullptr);
  EXPECT_GE(passes, 5) << "the run goes on";
  EXPECT_EQ(dialogs->errors, QStringList{"I/O error 32."}) << "reported once";
  EXPECT_FALSE(form->trajectoryRecording()->isRecording());
}

}  // namespace
}  // namespace korvaline::test

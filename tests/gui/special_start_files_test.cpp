// Start-up with a pipe or a device where the program expects files: the
// window comes up promptly (after the error box, if any), without reading
// without end.

#include <sys/resource.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "MainFormFixture.h"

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

}  // namespace
}  // namespace korvaline::test

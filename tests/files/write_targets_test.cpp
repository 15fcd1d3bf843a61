// What the two writers do when the name they write is no regular file: a
// pipe, a device, a socket. The window writes no such thing, the command-line
// tool writes what its user named; neither ever waits in an open. A test
// that would block ends the test program by SIGALRM instead of hanging it.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FilesFixture.h"
#include "files/TextOutputFile.h"

namespace korvaline {
namespace {

using test::ReadText;
using test::WriteText;

// Each writer as one call: the content written to `path` whole.
const struct Writer {
  // The name is only used in trace output when a check fails.
  const char* name;
  std::function<void(const std::string&, const std::string&)> write;
} kWriters[] = {
    {"WriteFileAtomically",
     [](const std::string& path, const std::string& text) { WriteFileAtomically(path, text); }},
    {"TextOutputFile",
     [](const std::string& path, const std::string& text) {
       // Opening, writing and closing all happen inside the call, so a failure at any of these
       // steps is caught by codeOf.
       TextOutputFile out(path);
       out.write(text);
       out.close();
     }},
};

class WriteTargetsTest : public ::testing::Test {
 protected:
  // Broken-pipe signals are ignored so that writing to a pipe whose reader has gone fails with
  // EPIPE instead of ending the process; the alarm gives each test 20 seconds.
  void SetUp() override
  {
    IgnoreBrokenPipeSignal();
    ::alarm(20);
  }
  // Cancels the alarm and turns stream writing and the fault hook off, so each test starts from
  // the default.
  void TearDown() override
  {
    ::alarm(0);
    AllowStreamsForWriting(false);
    SetFileFaultHookForTesting(nullptr);
  }
  std::string fifo(const std::string& name)
  {
    const std::string path = dir.file(name);
    // The FIFO is created with mode 0600 inside the temporary directory.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  // The error code of writing, 0 when it succeeds.
  static int codeOf(const Writer& w, const std::string& path, const std::string& text)
  {
    // Only InOutError is turned into a code; any other exception leaves codeOf and fails the test.
    try {
      w.write(path, text);
    } catch (const InOutError& e) {
      return e.code();
    }
    return 0;
  }
  test::TempDir dir;
};

// A reader of a pipe that takes whatever is there without waiting.
class PipeReader {
 public:
  // Opening a FIFO read-only with O_NONBLOCK returns at once even without a writer, and while it
  // is open a writer can open the FIFO without blocking.
  explicit PipeReader(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
  ~PipeReader() { close(); }
  std::string drain()
  {
    // The descriptor is non-blocking, so read fails once the pipe is empty and the loop ends with
    // what had arrived.
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  void close()
  {
    // Marks the descriptor closed, so the destructor does not close it a second time after an
    // explicit close.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

TEST_F(WriteTargetsTest, WithoutStreamsAPipeADeviceAndASocketAreRefusedAtOnceAndLeftAsTheyWere)
{
  // One FIFO has no reader and the other has one, so both cases of refusal are covered.
  const std::string lonelyPipe = fifo("lonely.fifo");
  const std::string readPipe = fifo("read.fifo");
  PipeReader reader(readPipe);
  const std::string socketPath = dir.file("s.sock");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // address is zero-initialised and at most size - 1 bytes are copied, so the path stays
  // NUL-terminated.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  // bind creates the socket file at the path, giving the writers a socket as their target.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const Writer& w : kWriters) {
    for (const std::string& target : {lonelyPipe, readPipe, std::string("/dev/null"), socketPath}) {
      SCOPED_TRACE(std::string(w.name) + " onto " + target);
      // Without streams allowed, all four targets, /dev/null included, are refused with code 5.
      EXPECT_EQ(codeOf(w, target, "frame\n"), 5);
    }
    // Drained after each writer, so a write that reached the pipe would be charged to that writer.
    EXPECT_EQ(reader.drain(), "") << "nothing reaches a pipe that is refused";
  }
  struct stat st {};
  // lstat checks the path itself, which must still be the FIFO and not a regular file put in its
  // place.
  ASSERT_EQ(::lstat(lonelyPipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is not replaced by a file";
  ::close(sock);
}

TEST_F(WriteTargetsTest, WithStreamsAPipeThatIsReadAndADeviceAreWrittenInPlace)
{
  // With streams allowed, pipes and devices are written where they are.
  AllowStreamsForWriting(true);
  const std::string pipe = fifo("read.fifo");
  PipeReader reader(pipe);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(codeOf(w, pipe, "frame 1\n"), 0);
    // The reader gets exactly the bytes written, with nothing added.
    EXPECT_EQ(reader.drain(), "frame 1\n");
    EXPECT_EQ(codeOf(w, "/dev/null", "anything"), 0);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(WriteTargetsTest, WithStreamsAPipeThatNothingReadsFailsInsteadOfWaitingForEver)
{
  AllowStreamsForWriting(true);
  const std::string pipe = fifo("lonely.fifo");
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    // A FIFO opened for writing without blocking fails with ENXIO when no reader has it open.
    EXPECT_EQ(codeOf(w, pipe, "frame\n"), ENXIO);
  }
}

TEST_F(WriteTargetsTest, AReaderThatQuitsFailsTheNextWriteInsteadOfEndingTheProgram)
{
  AllowStreamsForWriting(true);
  const std::string pipe = fifo("quits.fifo");
  PipeReader reader(pipe);
  TextOutputFile out(pipe);
  out.write("frame 0\n");
  EXPECT_EQ(reader.drain(), "frame 0\n");
  // With the reader gone and the signal ignored, the next write fails with EPIPE.
  reader.close();
  try {
    out.write("frame 1\n");
    FAIL() << "the write went nowhere and succeeded";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), EPIPE);
  }
}

TEST_F(WriteTargetsTest, TheCommandLineToolSaysAFaultOfTheSystemInWords)
{
  // ExplainSystemErrors is a global switch; the texts are taken while it is on and it is turned
  // off before the checks, so the last check sees the plain form.
  InOutError::ExplainSystemErrors(true);
  const std::string epipe = InOutError(EPIPE).what();
  // Code 101 keeps its own "Disk full" text whether or not explaining is on.
  const std::string diskFull = InOutError(101).what();
  InOutError::ExplainSystemErrors(false);
  EXPECT_EQ(epipe, "I/O error 32 (the program reading it has quit)");
  EXPECT_EQ(diskFull, "Disk full") << "the runtime's own texts stay as they are";
  EXPECT_EQ(std::string(InOutError(EPIPE).what()), "I/O error 32") << "the window keeps the bare number";
}

TEST_F(WriteTargetsTest, ARegularFileIsEmptiedOnlyWhenItOpensForWriting)
{
  const std::string file = dir.file("old.xyz");
  WriteText(file, "old frames\n");
  TextOutputFile out(file);
  // The file is emptied as soon as the writer is constructed, before anything is written.
  EXPECT_EQ(ReadText(file), "");
  out.write("new\n");
  out.close();
  EXPECT_EQ(ReadText(file), "new\n");
}

}  // namespace
}  // namespace korvaline

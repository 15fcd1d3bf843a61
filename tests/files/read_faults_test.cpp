// Reading when the system fails. Every reader of a file (the configuration
// record, the start file, the commentary, the recent list, an XYZ import) runs
// with a failed read, a failed close, interrupted calls and data that arrives
// in pieces. A failure gives its InOutError and changes nothing; an
// interruption or a piecemeal arrival gives exactly what a clean read gives.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <thread>

#include "core/Errors.h"
#include "files/CommentFile.h"
#include "files/ExtendedXyz.h"
#include "files/FileIo.h"
#include "files/FilesFixture.h"
#include "files/RecentFilesList.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "support/States.h"

namespace korvaline {
namespace {

using test::ReadText;
using test::WriteText;

// The message of the InOutError `read` throws; empty when it throws none.
std::string InOutMessageOf(const std::function<void()>& read)
{
  try {
    read();
  } catch (const InOutError& e) {
    return e.what();
  }
  return {};
}

// What a reader left: the error it threw, what it delivered (or the object it
// reads into, as it was left) and the content of every regular file around.
struct Outcome {
  std::string error;
  std::string delivered;
  std::map<std::string, std::string> files;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
  out << "error '" << o.error << "', " << o.delivered.size() << " bytes delivered, files:";
  for (const auto& [name, content] : o.files) out << " " << name << " (" << content.size() << " bytes)";
  return out;
}

std::map<std::string, std::string> RegularFilesUnder(const std::filesystem::path& folder)
{
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), folder)] = ReadText(e.path());
  return files;
}

// How many descriptors the process has open: a failed read or close must not
// leave one behind.
int OpenDescriptors()
{
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The slots an import writes, bit for bit.
std::string SlotBytes(const State& s)
{
  std::string bytes;
  for (int i = 1; i <= MaxSlots; ++i) {
    bytes.push_back(static_cast<char>(s.Present[i]));
    for (const ExtSlots* a : {&s.X, &s.Y, &s.Z, &s.UX, &s.UY, &s.UZ, &s.XNew, &s.DisplayX}) {
      const auto bits = test::Bits((*a)[i]);
      bytes.append(bits.begin(), bits.end());
    }
  }
  return bytes;
}

// The state an import starts from: slot 5 present, everything else empty.
State ImportTarget()
{
  State s;
  s.usedSlotCount = MaxSlots;
  test::Place(s, 5, 9, 9, 9, 1, 1, 1);
  return s;
}

// One reader: the file it reads, what that file holds, what the reader
// delivers from it and what it delivers (or leaves) when it reads nothing.
struct Reader {
  const char* what;
  std::string path;
  std::string content;
  std::function<std::string(std::string& error)> read;
  std::string cleanDelivery;
  std::string untouched;
  bool reportsAFailedClose = true;
};

class ReadFaultsTest : public test::StartFileFixture {
 protected:
  void TearDown() override
  {
    SetFileFaultHookForTesting(nullptr);
    StartFileFixture::TearDown();
  }

  std::vector<Reader> readers()
  {
    std::vector<Reader> list;

    // A record and 16 bytes more, which the reader ignores.
    std::string record(VarRecSize + 16, '\0');
    for (std::size_t k = 0; k < record.size(); ++k) record[k] = static_cast<char>(k * 37 + 11);
    const std::string varPath = dir.file("a.var");
    list.push_back({"configuration record", varPath, record,
                    [varPath](std::string& error) {
                      VarRecBytes rec;
                      rec.fill(0xA5);
                      error = InOutMessageOf([&] { ReadVarRecord(rec, varPath, VarFileAccess::ReadOnly); });
                      return std::string(rec.begin(), rec.end());
                    },
                    record.substr(0, VarRecSize), std::string(VarRecSize, '\xA5')});

    // A first line longer than one chunk of the line reader.
    const std::string longName = "/home/u/" + std::string(700, 'n') + ".var";
    list.push_back({"start file", startPath(), longName + "\r\nnot read",
                    [](std::string& error) {
                      std::optional<std::string> line;
                      error = InOutMessageOf([&] { line = ReadStartFileName(); });
                      return line ? *line : "(nothing)";
                    },
                    longName, "(nothing)"});

    // Longer than the chunks ReadToEnd reads in.
    std::string memo;
    for (int i = 0; memo.size() < 20000; ++i) memo += "line " + std::to_string(i) + "\n";
    std::string commentary;
    for (const char c : memo) commentary += c == '\n' ? std::string("\r\n") : std::string(1, c);
    list.push_back({"commentary", dir.file("a.txt"), commentary,
                    [varPath](std::string& error) {
                      std::optional<Commentary> read;
                      error = InOutMessageOf(
                          [&] { read = LoadCommentary(varPath, LegacyCodePage::Windows1252); });
                      return read ? read->text : "(nothing)";
                    },
                    memo, "(nothing)"});

    const std::string recent = "/a.var\n/b.var\n/c.var\n";
    list.push_back({"recent list", RecentFilesPath(), recent,
                    [](std::string& error) {
                      RecentFilesList names;
                      error = InOutMessageOf([&] { names = ReadRecentFiles(); });
                      return names.toText();
                    },
                    recent, ""});
    // Remembering a file reads the list first; a list that could not be read
    // must not be replaced by one holding the new name alone.
    list.push_back({"recent list, remembering a file", RecentFilesPath(), recent,
                    [](std::string& error) {
                      error = InOutMessageOf([] { RememberRecentFile("/new.var"); });
                      return ReadText(RecentFilesPath());
                    },
                    "/new.var\n" + recent, recent});

    // Many frames, the last one imported (by its number: counting from the
    // end would seek, which a pipe cannot): more than one chunk of the reader.
    std::string xyz;
    for (int f = 0; f < 1500; ++f)
      xyz += "2\nProperties=species:S:1:pos:R:3:velo:R:3:slot:I:1 pass=" + std::to_string(f) +
             "\nAr 0.5 0.25 -1 0.125 0 0 1\nNe 2 0 " + std::to_string(f) + " 0 0 -0.5 3\n";
    State imported = ImportTarget();
    imported.Present[5] = 0;
    test::Place(imported, 1, 0.5L, 0.25L, -1, 0.125L, 0, 0);
    test::Place(imported, 3, 2, 0, 1499, 0, 0, -0.5L);
    const std::string xyzPath = dir.file("t.xyz");
    list.push_back({"XYZ import", xyzPath, xyz,
                    [xyzPath](std::string& error) {
                      State s = ImportTarget();
                      error = InOutMessageOf([&] { ImportXyzFrame(s, xyzPath, 1499); });
                      return SlotBytes(s);
                    },
                    SlotBytes(imported), SlotBytes(ImportTarget()),
                    // Its file is closed by the handle's destructor, which
                    // reports nothing: the close steps do not apply.
                    false});
    return list;
  }

  void prepare(const Reader& r)
  {
    std::filesystem::create_directories(std::filesystem::path(r.path).parent_path());
    WriteText(r.path, r.content);
  }

  Outcome run(const Reader& r)
  {
    Outcome o;
    o.delivered = r.read(o.error);
    o.files = RegularFilesUnder(dir.path());
    return o;
  }

  // Prepares the reader's file, runs it clean and returns the outcome and the
  // number of calls of each step it made.
  Outcome runClean(const Reader& r, std::map<FileStep, int>& calls)
  {
    prepare(r);
    SetFileFaultHookForTesting([&](FileStep step) { return ++calls[step], 0; });
    Outcome o = run(r);
    SetFileFaultHookForTesting(nullptr);
    return o;
  }
};

// The step to disturb, the error it gets, and which of its calls get it.
struct Fault {
  const char* what;
  FileStep step;
  int err;
  enum Calls { Every, Odd, First, Last } calls;
};

// Installs `f`; `cleanCalls` is how often a clean run makes the step, `hits`
// counts the calls that get the error.
void Inject(const Fault& f, int cleanCalls, int& hits)
{
  SetFileFaultHookForTesting([f, cleanCalls, &hits, n = 0](FileStep step) mutable {
    if (step != f.step) return 0;
    ++n;
    const bool hit = f.calls == Fault::Every || (f.calls == Fault::Odd && n % 2 == 1) ||
                     (f.calls == Fault::First && n == 1) || (f.calls == Fault::Last && n == cleanCalls);
    hits += hit;
    return hit ? f.err : 0;
  });
}

TEST_F(ReadFaultsTest, ACleanReadDeliversTheFile)
{
  for (const Reader& r : readers()) {
    SCOPED_TRACE(r.what);
    std::map<FileStep, int> calls;
    const Outcome clean = runClean(r, calls);
    EXPECT_EQ(clean.error, "");
    EXPECT_TRUE(clean.delivered == r.cleanDelivery);
    EXPECT_GE(calls[FileStep::Read], 1);
  }
}

TEST_F(ReadFaultsTest, AFailedReadOrCloseIsReportedAndChangesNothing)
{
  const Fault faults[] = {
      {"every read fails", FileStep::Read, EIO, Fault::Every},
      {"the first read fails", FileStep::Read, EIO, Fault::First},
      {"the last read fails, after data arrived", FileStep::Read, EIO, Fault::Last},
      {"the close fails", FileStep::Close, EIO, Fault::Every},
      {"the close fails for want of space", FileStep::Close, ENOSPC, Fault::Every},
  };
  for (const Reader& r : readers()) {
    for (const Fault& f : faults) {
      if (f.step == FileStep::Close && !r.reportsAFailedClose) continue;
      SCOPED_TRACE(std::string(r.what) + ": " + f.what);
      std::map<FileStep, int> calls;
      runClean(r, calls);
      prepare(r);
      Outcome expected{"I/O error 5", r.untouched, RegularFilesUnder(dir.path())};
      if (f.err == ENOSPC) expected.error = "Disk full";
      int hits = 0;
      const int descriptors = OpenDescriptors();
      Inject(f, calls[f.step], hits);
      EXPECT_EQ(run(r), expected);
      SetFileFaultHookForTesting(nullptr);
      EXPECT_GE(hits, 1);
      EXPECT_EQ(OpenDescriptors(), descriptors);
    }
  }
}

TEST_F(ReadFaultsTest, AnInterruptedCallGivesWhatACleanReadGives)
{
  const Fault faults[] = {
      {"every read is interrupted once", FileStep::Read, EINTR, Fault::Odd},
      {"the open is interrupted", FileStep::Open, EINTR, Fault::First},
      {"the close is interrupted", FileStep::Close, EINTR, Fault::Every},
  };
  for (const Reader& r : readers()) {
    for (const Fault& f : faults) {
      if (f.step == FileStep::Close && !r.reportsAFailedClose) continue;
      SCOPED_TRACE(std::string(r.what) + ": " + f.what);
      std::map<FileStep, int> calls;
      const Outcome clean = runClean(r, calls);
      ASSERT_EQ(clean.error, "");
      prepare(r);
      int hits = 0;
      Inject(f, calls[f.step], hits);
      EXPECT_EQ(run(r), clean);
      SetFileFaultHookForTesting(nullptr);
      if (f.calls == Fault::Odd)
        EXPECT_EQ(hits, calls[f.step]);  // each read was interrupted once
      else
        EXPECT_GE(hits, 1);
    }
  }
}

// A pipe hands data over as it is written: each read gets what has arrived.
// A writer that sends the file's content in pieces makes every reader see
// short reads; it must still deliver what a clean read of the file delivers.
TEST_F(ReadFaultsTest, DataArrivingInPiecesGivesWhatACleanReadGives)
{
  // Pipes are read only where streams are allowed (the command-line tool).
  struct StreamsAllowed {
    StreamsAllowed() { AllowStreamsForReading(true); }
    ~StreamsAllowed() { AllowStreamsForReading(false); }
  } streamsAllowed;
  for (const Reader& r : readers()) {
    if (std::string(r.what).find("remembering") != std::string::npos) continue;  // writes its file too
    SCOPED_TRACE(r.what);
    std::map<FileStep, int> calls;
    const Outcome clean = runClean(r, calls);
    std::filesystem::remove(r.path);
    ASSERT_EQ(::mkfifo(r.path.c_str(), 0600), 0) << std::strerror(errno);

    std::atomic<int> reads = 0;
    std::thread writer([&] {
      // A reader that stops early (a record, a first line) closes its end:
      // the write then fails with EPIPE instead of killing the process.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      // Open without blocking once the reader has opened its end; give up
      // after ten seconds rather than hang the test.
      int fd = -1;
      for (int tries = 0; fd < 0 && tries < 10000; ++tries) {
        fd = ::open(r.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, 0);
      const std::size_t pieces[] = {1, 2, 5, 300, 4000};
      std::size_t done = 0;
      for (std::size_t k = 0; done < r.content.size(); ++k) {
        const std::size_t size = std::min(pieces[k % std::size(pieces)], r.content.size() - done);
        if (::write(fd, r.content.data() + done, size) != static_cast<ssize_t>(size)) break;
        done += size;
        // The first piece waits for the reader's first read, so that the
        // reads do see the pieces apart however the threads are scheduled.
        for (int wait = 0; k == 0 && reads == 0 && wait < 2000; ++wait)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (k < 12) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ::close(fd);
    });
    SetFileFaultHookForTesting([&](FileStep step) {
      if (step == FileStep::Read) ++reads;
      return 0;
    });
    const Outcome piecemeal = run(r);
    SetFileFaultHookForTesting(nullptr);
    writer.join();

    EXPECT_EQ(piecemeal.error, clean.error);
    EXPECT_TRUE(piecemeal.delivered == clean.delivered);
    EXPECT_GT(reads, calls[FileStep::Read]);  // the pieces did arrive apart
    std::filesystem::remove(r.path);
  }
}

// In the window every file read is a regular file: a pipe without a writer, a
// device or a link to one is refused at once, as a folder always was.
TEST_F(ReadFaultsTest, PipesAndDevicesAreRefusedWithoutWaiting)
{
  for (const Reader& r : readers()) {
    if (std::string(r.what).find("remembering") != std::string::npos) continue;
    SCOPED_TRACE(r.what);
    std::filesystem::remove(r.path);
    const Outcome missing = run(r);
    for (const char* kind : {"pipe", "device"}) {
      SCOPED_TRACE(kind);
      std::filesystem::remove(r.path);
      std::filesystem::create_directories(std::filesystem::path(r.path).parent_path());
      if (std::string(kind) == "pipe") {
        ASSERT_EQ(::mkfifo(r.path.c_str(), 0600), 0) << std::strerror(errno);
      } else {
        std::filesystem::create_symlink("/dev/zero", r.path);
      }
      const Outcome refused = run(r);
      // Refused as a file that does not open, or with the error of a folder.
      EXPECT_TRUE(refused.error == "File access denied" || refused.delivered == missing.delivered)
          << refused.error << " / " << refused.delivered;
      std::filesystem::remove(r.path);
    }
  }
}

}  // namespace
}  // namespace korvaline

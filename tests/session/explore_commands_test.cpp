// Relax and Open Minima without the window: when a relaxation begins, that it
// is the command line's relaxation, how its end is told, the folder of a
// search read back (never more of it than a search writes), and the folder
// written whole under a claim.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "core/Errors.h"
#include "core/dynamics/Energy.h"
#include "dynamics/DynamicsTestSupport.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"
#include "files/FolderClaim.h"
#include "session/MinimaFolder.h"
#include "session/Relaxing.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::TempDir;
using test::WriteText;

// Three gravons off the nearest minimum, one of them moving.
State Triangle()
{
  State s = test::EmptyState();
  test::UsualLaw(s);
  s.dt = 0.001L;
  // The three positions are set off from any symmetric arrangement, so the relaxation has real
  // work to do.
  const Extended at[3][3] = {{0, 0, 0}, {0.7L, 0.05L, 0}, {0.3L, 0.62L, 0.04L}};
  for (int k = 0; k < 3; ++k) test::Place(s, k + 1, at[k][0], at[k][1], at[k][2]);
  // Both velocity copies of gravon 2 are nonzero so that a relaxation's zeroing of them can be
  // seen; running is false so the state is idle.
  s.UX[2] = s.UXNew[2] = 0.25L;
  s.running = false;
  return s;
}

TEST(Relaxing, BeginsOnlyWhenIdleInConfigurationView)
{
  // All four combinations of view and running: only a stopped state in configuration view gets a
  // relaxation.
  for (const bool figure : {false, true}) {
    for (const bool stopped : {false, true}) {
      State s = Triangle();
      s.FigureView = figure;
      s.running = !stopped;
      Shown out;
      const std::unique_ptr<Relaxation> r = BeginRelaxation(s, false, nullptr, out);
      EXPECT_EQ(r != nullptr, stopped && !figure) << "figure " << figure << ", stopped " << stopped;
      EXPECT_EQ(out.listing, r != nullptr);
      // Velocities are zeroed only when a relaxation is returned; a refused one leaves them at
      // 0.25.
      EXPECT_EQ(s.UX[2], r ? 0 : 0.25L) << "velocities are 0 once it begins, untouched otherwise";
    }
  }
}

TEST(Relaxing, IsTheCommandLinesRelaxationInTheModeChosen)
{
  for (const bool taoscope : {false, true}) {
    State window = Triangle(), commandLine = Triangle();
    Shown out;
    const std::unique_ptr<Relaxation> r = BeginRelaxation(window, taoscope, nullptr, out);
    ASSERT_TRUE(r);
    // advance is called until it returns false, which drives the relaxation to its end.
    while (r->advance()) {
    }
    RelaxSettings defaults;  // korvaline-cli relax without options
    defaults.taoscope = taoscope;
    // An identical copy is relaxed by Relax with default settings in the same mode, and the
    // window's steps and final positions must match it bit for bit in every slot.
    const RelaxResult expected = Relax(commandLine, defaults);
    EXPECT_EQ(r->result().stop, RelaxStop::Converged);
    EXPECT_EQ(r->result().steps, expected.steps);
    for (int i = 1; i <= MaxSlots; ++i) {
      EXPECT_SAME_BITS(window.X[i], commandLine.X[i]);
      EXPECT_SAME_BITS(window.Y[i], commandLine.Y[i]);
      EXPECT_SAME_BITS(window.Z[i], commandLine.Z[i]);
    }
  }
}

TEST(Relaxing, StopsAtTheNextTurnWhenAsked)
{
  State s = Triangle();
  bool stop = false;
  Shown out;
  const std::unique_ptr<Relaxation> r = BeginRelaxation(
      s, false, [&] { return stop; }, out);
  ASSERT_TRUE(r->advance() && r->advance());
  stop = true;
  // After two successful turns, setting the flag makes the third turn return false; the refused
  // turn is not counted, so steps stays 2.
  EXPECT_FALSE(r->advance());
  EXPECT_EQ(r->result().stop, RelaxStop::Stopped);
  EXPECT_EQ(r->result().steps, 2);
}

TEST(Relaxing, TellsHowItEnded)
{
  struct Case {
    RelaxStop stop;
    std::int64_t steps;
    Extended largestForce;
    const char *label, *sentence;
  };
  // Each case gives a short label and a full sentence; "step" is singular only for 1, and a NaN
  // force prints as NAN.
  const Case cases[] = {
      {RelaxStop::Converged, 57, 8.5e-11L, "done 57",
       "The relaxation converged after 57 steps; largest force 8.5E-11."},
      {RelaxStop::StepLimit, 100000, 2.5e-9L, "limit 100000",
       "The relaxation reached the step limit after 100000 steps; largest force 2.5E-9."},
      {RelaxStop::Stopped, 1, 0.125L, "stopped 1",
       "The relaxation was stopped after 1 step; largest force 0.125."},
      {RelaxStop::FloatError, 0, std::numeric_limits<Extended>::quiet_NaN(), "failed 0",
       "The relaxation ended with a floating-point error after 0 steps; largest force NAN."},
  };
  for (const Case& c : cases) {
    RelaxResult r;
    r.stop = c.stop;
    r.steps = c.steps;
    r.largestForce = c.largestForce;
    EXPECT_EQ(RelaxOutcomeLabel(r), c.label);
    EXPECT_EQ(RelaxOutcomeSentence(r), c.sentence);
  }
}

TEST(MinimaFolder, ReadsTheTableAndNamesTheFilesInTheFolder)
{
  TempDir dir;
  WriteText(dir.file("minima.csv"),
            "rank,energy,largest_force,walker,hop,file\n"
            "2,-1.5,2e-11,1,4,minimum-002.var\n"
            "1,-2.5,3e-11,0,7,minimum-001.var\n");
  // The rows are written in the file with rank 2 first, yet rows[0] has rank 1, so the rows come
  // back ordered by rank.
  const MinimaFolder folder = ReadMinimaFolder(dir.path().string());
  ASSERT_EQ(folder.rows.size(), 2u);
  EXPECT_EQ(folder.rows[0].rank, 1);
  // pathOf joins the table's folder with the row's file name.
  EXPECT_EQ(folder.pathOf(folder.rows[0]), dir.file("minimum-001.var"));
  EXPECT_EQ(folder.pathOf(folder.rows[1]), dir.file("minimum-002.var"));
}

TEST(MinimaFolder, AMissingOrBrokenTableNamesItself)
{
  TempDir dir;
  const std::string table = dir.file("minima.csv");
  // Every error message begins with the table's path.
  EXPECT_THROW_MSG(ReadMinimaFolder(dir.path().string()), InOutError, table + ": File not found");
  // A file name that climbs out of the folder is refused, with its line number.
  WriteText(table, "rank,energy,largest_force,walker,hop,file\n1,-2.5,3e-11,0,7,../minimum-001.var\n");
  EXPECT_THROW_MSG(
      ReadMinimaFolder(dir.path().string()), Error,
      table + ": line 2: file '../minimum-001.var' is not the name of a file in the folder of the table");
  std::filesystem::remove(table);
  std::filesystem::create_directory(table);
  // A folder at the table's path gives InOutError "File access denied".
  EXPECT_THROW_MSG(ReadMinimaFolder(dir.path().string()), InOutError, table + ": File access denied");
}

TEST(MinimaFolder, ATableLargerThanAnySearchWritesIsRefusedBeforeItIsRead)
{
  TempDir dir;
  const std::string table = dir.file("minima.csv");
  WriteText(table, "garbage\n");
  // 100 << 20 is 104,857,600 bytes; the expected message shows the table is refused by its size
  // alone, before its garbage text is parsed.
  std::filesystem::resize_file(table, 100 << 20);
  EXPECT_THROW_MSG(ReadMinimaFolder(dir.path().string()), Error,
                   table + ": larger than any table a search writes (more than " +
                       std::to_string(MaxMinimaTableSize) + " bytes)");

  // A byte that would end the message is shown, and the rest of it too.
  WriteText(table, std::string("rank,energy,largest_force,walker,hop,file\n1,-2\0,3e-11,0,7,a.var\n", 62));
  EXPECT_THROW_MSG(ReadMinimaFolder(dir.path().string()), Error,
                   table + ": line 2: energy '-2\\x00' is not a number");
}

TEST(MinimaFolder, AStreamIsReadNoFurtherThanATableGoes)
{
  // A pipe has no size to tell: the rows are counted as they arrive, and a
  // writer that never stops is cut off after the most a search writes.
  int ends[2];
  // ends[0] is the read end and ends[1] the write end.
  ASSERT_EQ(::pipe(ends), 0);
  // The writer finds the reader gone: a failed write, not the end of the tests.
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([fd = ends[1]] {
    std::string text = "rank,energy,largest_force,walker,hop,file\n";
    // Four times the row limit, so the writer always has more to send than the reader accepts.
    for (int k = 0; k < 4 * static_cast<int>(MaxMinimaTableRows); ++k) text += "1,-1.5,1e-11,0,0,a.var\n";
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n <= 0) break;  // the reader has gone
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  FileHandle reading(ends[0]);
  EXPECT_THROW_MSG(ReadMinimaTable(reading.fd()), Error,
                   "line 10002: more rows than any search keeps (at most 10000)");
  // Closing the read end before join makes a writer blocked on a full pipe fail its write with
  // EPIPE, with SIGPIPE ignored, so it leaves its loop; without this, join could wait forever.
  reading.close();
  writer.join();
  // The previous SIGPIPE handler is put back for the remaining tests.
  std::signal(SIGPIPE, oldPipe);

  // Read in small pieces, a table is the table its whole text is.
  const std::string text =
      "rank,energy,largest_force,walker,hop,file\r\n2,-1.5,2e-11,1,4,b.var\n1,-2.5,3e-11,0,7,a.var";
  // memfd_create gives an in-memory file with a descriptor, holding a text with a CRLF header and
  // no newline after the last row.
  const int fd = ::memfd_create("table", 0);
  ASSERT_GE(fd, 0);
  FileHandle file(fd);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::lseek(fd, 0, SEEK_SET);
  const std::vector<MinimaTableRow> rows = ReadMinimaTable(fd, 7);
  // The rows read from the descriptor must match, in rank and file, those parsed from the whole
  // string at once.
  const std::vector<MinimaTableRow> whole = ParseMinimaTable(text);
  ASSERT_EQ(rows.size(), 2u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].rank, whole[k].rank);
    EXPECT_EQ(rows[k].file, whole[k].file);
  }
}

// The temporary folders left beside `dir`.
std::vector<std::string> TemporaryFolders(const std::string& dir)
{
  const std::filesystem::path path(dir);
  std::vector<std::string> found;
  // Only entries of the parent folder are looked at; rfind with position 0 is a prefix test for
  // "." + folder name + ".korvaline-".
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
    if (entry.path().filename().string().rfind("." + path.filename().string() + ".korvaline-", 0) == 0)
      found.push_back(entry.path().string());
  return found;
}

// A search folder in small: its files written into the claim, then put in place.
const char* const FolderFiles[] = {"minimum-001.var", "walkers.rec", "walkers.csv", "minima.csv",
                                   "search.txt"};

void WriteFolderWhole(const std::string& dir)
{
  // Each file is written atomically into the claim's staging folder, and publish then puts the
  // staging folder in place of dir.
  FolderClaim claim(dir);
  for (const char* name : FolderFiles)
    WriteFileAtomically(claim.staging() + "/" + name, std::string(5000, 'x'));
  claim.publish();
}

TEST(FolderClaim, AWriteThatFailsPartWayLeavesTheFolderAsItWasAndClaimable)
{
  for (const bool existing : {false, true}) {
    // Each write in turn fails as on a full disk, the claim's own first, until
    // none is left to fail.
    for (int failing = 1;; ++failing) {
      SCOPED_TRACE((existing ? "an empty folder, write " : "a new folder, write ") + std::to_string(failing));
      TempDir dir;
      const std::string out = dir.file("out");
      if (existing) std::filesystem::create_directory(out);
      int writes = 0;
      // The hook counts only Write steps and returns ENOSPC on the one numbered failing; every
      // other step gets 0 and goes ahead.
      SetFileFaultHookForTesting(
          [&](FileStep step) { return step == FileStep::Write && ++writes == failing ? ENOSPC : 0; });
      bool failed = false;
      try {
        WriteFolderWhole(out);
      } catch (const Error& e) {
        failed = true;
        // A full disk must show up in the message as "Disk full".
        EXPECT_NE(std::string(e.what()).find("Disk full"), std::string::npos) << e.what();
      }
      // The hook is cleared before the checks, so the claim taken again at the end is not faulted.
      SetFileFaultHookForTesting({});
      // Neither a failed nor a finished write may leave a staging folder beside out.
      EXPECT_TRUE(TemporaryFolders(out).empty());
      if (!failed) {
        for (const char* name : FolderFiles) EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 5);
        // The claim's write and the five files make six writes, so failing = 7 is the first count
        // that no write reaches, and the loop ends there.
        EXPECT_EQ(failing, 7) << "the claim and five files are written";
        break;
      }
      // After a failure, out exists only if it existed before, and then it is empty again.
      EXPECT_EQ(std::filesystem::exists(out), existing);
      if (existing) {
        EXPECT_TRUE(std::filesystem::is_empty(out));
      }
      EXPECT_NO_THROW(FolderClaim{out}) << "claimable again";
      // The bound stops the loop if writes keep failing past the expected seven.
      ASSERT_LT(failing, 10);
    }
  }
}

TEST(FolderClaim, ARenameThatFailsKeepsTheCompleteFolderAndSaysWhere)
{
  TempDir dir;
  const std::string out = dir.file("out");
  std::string staging;
  try {
    FolderClaim claim(out);
    staging = claim.staging();
    WriteFileAtomically(staging + "/search.txt", "whole\n");
    // From here every rename fails with EIO, so publish cannot put the staging folder in place.
    SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Rename ? EIO : 0; });
    claim.publish();
    // Reaching this line means publish did not throw.
    ADD_FAILURE() << "the rename failed";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "'" + out + "' cannot be replaced by the complete folder (I/O error 5); that is left in '" +
                  staging + "'");
  }
  SetFileFaultHookForTesting({});
  // The staging folder, named in the message, keeps the complete content after the failed rename.
  EXPECT_EQ(test::ReadText(staging + "/search.txt"), "whole\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(FolderClaim, OneFolderHasOneOwnerAtATime)
{
  TempDir dir;
  const std::string out = dir.file("out");
  // The zeroed buffer and the size minus one keep the host name terminated even if gethostname
  // fills the buffer.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  {
    FolderClaim first(out);
    // The claim creates out and places a .korvaline-claim marker in it.
    EXPECT_TRUE(std::filesystem::exists(out + "/.korvaline-claim"));
    try {
      // A second claim on the same folder is refused even in the same process; the message names
      // this process's id and host, and only the part before ';' is compared.
      FolderClaim second(out);
      ADD_FAILURE() << "claimed twice";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(e.what()).find(';')),
                "'" + out + "' is claimed by another search or merge (process " + std::to_string(::getpid()) +
                    " on " + host + ")");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(out)) << "the folder the claim made goes with it";

  // An empty folder's permissions are the complete folder's.
  std::filesystem::create_directory(out);
  ::chmod(out.c_str(), 0750);
  {
    // The claim is taken on an existing empty folder whose mode is 0750, and the published folder
    // must keep that mode.
    FolderClaim claim(out);
    WriteFileAtomically(claim.staging() + "/search.txt", "x");
    claim.publish();
  }
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1) << "no claim left in it";

  test::WriteText(dir.file("file"), "");
  const struct {
    std::string dir, message;
  } refused[] = {
      {out, "'" + out + "' is not an empty folder"},
      {dir.file("file"), "'" + dir.file("file") + "' is not an empty folder"},
      {dir.file("no/out"),
       "'" + dir.file("no/out") + "' cannot be made: there is no folder '" + dir.file("no") + "'"},
  };
  // out now holds search.txt, so all three are refused: a non-empty folder, a plain file, and a
  // path whose parent folder is missing.
  for (const auto& c : refused) EXPECT_THROW_MSG(FolderClaim{c.dir}, Error, c.message);
}

}  // namespace
}  // namespace korvaline

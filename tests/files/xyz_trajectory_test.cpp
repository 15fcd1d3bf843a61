// Trajectories read a frame at a time: the index of frame starts, frames read
// from their place equal what the whole-file reader gives, the same checks
// and messages, and files that are odd or change underneath.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "files/XyzTrajectory.h"
#include "support/States.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::SameBits;

// An entry holds a frame's byte offset and the number of lines before it, as in the pairs compared
// below.
static_assert(sizeof(XyzFrameStart) == 16, "an index entry is meant to take 16 bytes");

// Every slot value and flag of two states alike in their bits.
::testing::AssertionResult SameSlots(const State& a, const State& b)
{
  // Compares the flags, then ten of the slot arrays at every index from 0 to MaxSlots, bit for bit
  // so that NaNs and signed zeros count.
  if (a.Present != b.Present) return ::testing::AssertionFailure() << "other slots present";
  const ExtSlots Configuration::*arrays[] = {
      &Configuration::X,        &Configuration::Y,       &Configuration::Z,    &Configuration::UX,
      &Configuration::UY,       &Configuration::UZ,      &Configuration::XNew, &Configuration::UZNew,
      &Configuration::DisplayX, &Configuration::DisplayZ};
  for (const auto member : arrays)
    for (int i = 0; i <= MaxSlots; ++i)
      if (!SameBits((a.*member)[i], (b.*member)[i]))
        return ::testing::AssertionFailure() << "slot " << i << " differs";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameHeader(const XyzFrameHeader& a, const XyzFrameHeader& b)
{
  // Every optional number must agree in presence and, when present, in its bits.
  if (a.hasPass != b.hasPass || a.pass != b.pass || a.hasMode != b.hasMode || a.taoscope != b.taoscope)
    return ::testing::AssertionFailure() << "pass or mode differ";
  for (std::size_t k = 0; k < a.numbers.size(); ++k)
    if (a.numbers[k].has_value() != b.numbers[k].has_value() ||
        (a.numbers[k] && !SameBits(*a.numbers[k], *b.numbers[k])))
      return ::testing::AssertionFailure() << "number " << k << " differs";
  return ::testing::AssertionSuccess();
}

Extended RandomReal(std::mt19937_64& rng)
{
  // The top bit is set so that each value is a normal number; the exponent lies within 20 of the
  // bias 16383 (scales from 2^-20 to 2^19), and the sign is random.
  std::uint64_t significand = rng() | (1ull << 63);
  const std::uint16_t exponent =
      static_cast<std::uint16_t>(16383 - 20 + rng() % 40) | (rng() & 1 ? 0x8000 : 0);
  return test::FromParts(significand, exponent);
}

State RandomConfiguration(std::mt19937_64& rng)
{
  State s = test::EmptyState();
  for (int i = 1; i <= MaxSlots; ++i) {
    // About a third of the slots are left absent.
    if (rng() % 3 == 0) continue;
    s.Present[i] = 1;
    s.X[i] = RandomReal(rng);
    s.Y[i] = RandomReal(rng);
    s.Z[i] = RandomReal(rng);
    s.UX[i] = RandomReal(rng);
  }
  s.A3 = RandomReal(rng);
  SyncWorkingAndDisplay(s);
  return s;
}

// Our own frames, then what other tools write: CR LF, blank lines between
// frames, an empty frame, other columns, and no line end at the very end.
std::string MixedTrajectory()
{
  std::mt19937_64 rng(7);
  std::string text;
  // Five frames in the program's own format, with the third header value alternating between false
  // and true.
  for (int k = 0; k < 5; ++k) text += XyzFrame(RandomConfiguration(rng), {k, 0.001L * k, k % 2 == 1});
  // A frame in another tool's style: blank CR LF lines before it, a lattice, velocities and an
  // extra integer column.
  text +=
      "\r\n\r\n2\r\nLattice=\"1 0 0 0 1 0 0 0 1\" Properties=species:S:1:pos:R:3:velocities:R:3:Z:I:1 "
      "pbc=\"F F "
      "F\"\r\nAr 0.1 0.2 0.3 1.5 0 0 18\r\nHe 1 2 3 -1 0 0 2\r\n";
  // A frame with a count of 0.
  text += "0\nProperties=species:S:1:pos:R:3\n";
  // A count line with spaces around it, a plain comment without Properties, and an atom line with
  // an extra column.
  text += "  3 \nplain comment with a ' quote\nO 0 0 0.5\nH 0.75 0 -0.25 extra\nH -1 -2 -3\n";
  // Columns in another order, a mode, and no line end at the end of the file: 5 + 4 = 9 frames in
  // all.
  text += "1\nProperties=pos:R:3:species:S:1 mode=Taoscope dt=0.5\n1 2 3 Ne";
  return text;
}

class XyzTrajectoryTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text)
  {
    const std::string path = dir.file(name);
    test::WriteText(path, text);
    return path;
  }

  test::TempDir dir;
};

TEST_F(XyzTrajectoryTest, EveryFrameEqualsTheWholeFileReadersFrame)
{
  const std::string text = MixedTrajectory();
  const std::string path = write("t.xyz", text);
  const XyzTrajectory t(path);
  ASSERT_EQ(t.frameCount(), CountXyzFrames(path));
  ASSERT_EQ(t.frameCount(), 9);
  std::mt19937_64 rng(11);
  const State before = RandomConfiguration(rng);
  // k runs from -9 to 8; negative numbers count back from the end.
  for (int k = -t.frameCount(); k < t.frameCount(); ++k) {
    State lazy = before, eager = before;
    XyzFrameHeader lazyHeader, eagerHeader;
    t.readFrame(lazy, k, lazyHeader);
    // The whole-file reader, given the same frame number, is the reference.
    ImportXyzFrameAndHeader(eager, path, k, eagerHeader);
    EXPECT_TRUE(SameSlots(lazy, eager)) << "frame " << k;
    EXPECT_TRUE(SameHeader(lazyHeader, eagerHeader)) << "frame " << k;
  }
  // In any order, and again: the same gravons at the same places (absent
  // slots keep what they held, as with any import).
  State a = before, b = before;
  XyzFrameHeader h;
  // a reads frame 8 and then frame 0, while b reads only frame 0, so only the present slots can be
  // compared.
  t.readFrame(a, 8, h);
  t.readFrame(a, 0, h);
  t.readFrame(b, 0, h);
  EXPECT_EQ(a.Present, b.Present);
  for (int i = 1; i <= MaxSlots; ++i) {
    if (a.isPresent(i)) {
      EXPECT_TRUE(SameBits(a.X[i], b.X[i]) && SameBits(a.UZ[i], b.UZ[i])) << i;
    }
  }
}

TEST_F(XyzTrajectoryTest, OffsetsAreThoseOfTheCountLines)
{
  // A byte-order mark, blank lines and CR LF: the frames start at bytes 0, 18
  // and 46, after 0, 5 and 9 lines.
  const std::string text =
      "\xEF\xBB\xBF"
      "1\nc\nAr 1 2 3\n\n\n 2 \r\nc\r\nAr 0 0 0\r\nNe 1 1 1\r\n0\n\n";
  const std::string path = write("o.xyz", text);
  // The 18 is the 3 bytes of the byte-order mark plus the 15 bytes of the first frame and the two
  // blank lines; the first start is 0, with the mark inside it.
  const std::vector<XyzFrameStart> want{{0, 0}, {18, 5}, {46, 9}};
  const XyzTrajectory t(path);
  ASSERT_EQ(t.frameCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.frameStart(k), want[k]) << k;
  // Whatever the chunks the file is read in.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Chunk sizes from 1 to past the end, so a chunk boundary falls inside the mark, every CR LF
  // pair and every line.
  for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk)
    EXPECT_EQ(IndexXyzFrames(fd, {}, chunk), want) << chunk;
  ::close(fd);
  State s = test::EmptyState();
  XyzFrameHeader h;
  // Frame 1 has two atoms, so only slots 1 and 2 become present, and the x of Ne (1) lands in
  // X[2].
  t.readFrame(s, 1, h);
  EXPECT_TRUE(s.isPresent(1) && s.isPresent(2) && !s.isPresent(3));
  EXPECT_EQ(s.X[2], 1);
}

// The index checks the whole file as counting its frames does, with the same
// messages, and a frame read from its place fails or succeeds exactly as the
// whole-file reader reading the same frame from the same text.
TEST_F(XyzTrajectoryTest, DamagedFilesAreJudgedAsByTheWholeFileReader)
{
  std::mt19937_64 rng(99);
  const std::string valid = XyzFrame(RandomConfiguration(rng), {3, 0.5L, true}) +
                            XyzFrame(test::EmptyState(), {4, 0.5L, false}) +
                            "2\nProperties=pos:R:3:species:S:1 x=\"a b\"\n1 2 3 H\n4 5 6 He\n";
  // Characters that mean something to the format, so that random edits mostly hit the parser; one
  // edit in eight uses an arbitrary byte instead.
  const std::string alphabet = " \t\n\r\"{}[]=:-+.eE0123456789naifSRIL";
  const State before = RandomConfiguration(rng);
  // Every chunk size is tried on a small file above; here a few.
  const std::size_t chunks[] = {5, 64, XyzIndexChunkSize};
  int indexed = 0, refused = 0, framesTaken = 0, framesRefused = 0;
  for (int round = 0; round < 500; ++round) {
    std::string text = valid;
    // One to four inserts or deletes of a single character at random places; a delete chosen at
    // the very end changes nothing.
    for (int e = 0, edits = 1 + static_cast<int>(rng() % 4); e < edits; ++e) {
      const std::size_t at = rng() % (text.size() + 1);
      const char c = rng() % 8 == 0 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
      if (rng() % 2 == 0)
        text.insert(at, 1, c);
      else if (at < text.size())
        text.erase(at, 1);
    }
    const std::string path = write("d.xyz", text);
    std::string countMessage;
    int counted = -1;
    try {
      counted = CountXyzFrames(path);
    } catch (const XyzError& e) {
      countMessage = e.what();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // For each chunk size the index must either give the same count as counting or fail with the
    // same message.
    for (const std::size_t chunk : chunks) {
      try {
        const auto starts = IndexXyzFrames(fd, {}, chunk);
        ASSERT_TRUE(countMessage.empty()) << "indexed what counting refuses: " << countMessage;
        ASSERT_EQ(static_cast<int>(starts->size()), counted);
      } catch (const XyzError& e) {
        ASSERT_EQ(std::string(e.what()), countMessage) << testing::PrintToString(text);
      }
    }
    ::close(fd);
    // A file that counting refuses has no frames to read, so it is only tallied.
    if (!countMessage.empty()) {
      ++refused;
      continue;
    }
    ++indexed;
    const XyzTrajectory t(path);
    for (int k = 0; k < t.frameCount(); ++k) {
      State lazy = before, eager = before;
      XyzFrameHeader lazyHeader, eagerHeader;
      std::string lazyError, eagerError;
      try {
        t.readFrame(lazy, k, lazyHeader);
      } catch (const XyzError& e) {
        lazyError = e.what();
      }
      try {
        // The whole-file reader works on the same text held in memory.
        ImportXyzFrameFromText(eager, text, k, eagerHeader);
      } catch (const XyzError& e) {
        eagerError = e.what();
      }
      ASSERT_EQ(lazyError, eagerError) << testing::PrintToString(text) << " frame " << k;
      // The states must match even when both reads fail, so a failed read leaves the state as the
      // whole-file reader leaves it.
      ASSERT_TRUE(SameSlots(lazy, eager)) << testing::PrintToString(text) << " frame " << k;
      ++(lazyError.empty() ? framesTaken : framesRefused);
    }
  }
  // These totals check that the random edits produced enough files and frames of each outcome for
  // the comparisons to mean something.
  EXPECT_GT(indexed, 100);
  EXPECT_GT(refused, 10);
  EXPECT_GT(framesTaken, 100);
  EXPECT_GT(framesRefused, 100);
}

TEST_F(XyzTrajectoryTest, CountsThatDisagreeWithTheAtomLinesAreRefusedInAnyFrame)
{
  struct Case {
    std::string text;
    std::string message;
  };
  // One character longer than allowed; the messages below show the limit is 1048576.
  const std::string long_line(MaxXyzLineLength + 1, 'x');
  // In order: an extra atom line, a missing one, a non-number after a full frame, an over-long
  // comment line, and an over-long last line with no line end.
  const Case cases[] = {
      {"1\n\nAr 0 0 0\n1\n\nAr 0 0 0\nNe 1 1 1\n",
       "Line 7: 'Ne 1 1 1' is not a number of atoms: the frame of line 4 has more atom lines than its count "
       "of 1"},
      {"1\n\nAr 0 0 0\n3\n\nAr 0 0 0\n2\n\nAr 1 1 1\nAr 1 1 1\n",
       "Line 7: an atom line is expected, not '2': the frame of line 4 has fewer atom lines than its count "
       "of 3"},
      {"1\n\nAr 0 0 0\nabc\n",
       "Line 4: 'abc' is not a number of atoms: the frame of line 1 has more atom lines "
       "than its count of 1"},
      {"1\n\nAr 0 0 0\n1\n" + long_line + "\nAr 0 0 0\n",
       "Line 5: longer than 1048576 characters; this is no extended XYZ file"},
      {"1\n\nAr 0 0 0\n1\n\n" + long_line,
       "Line 6: longer than 1048576 characters; this is no extended XYZ file"},
  };
  for (const Case& c : cases) {
    const std::string path = write("c.xyz", c.text);
    // The whole file is checked when the trajectory is opened, so the constructor throws.
    EXPECT_THROW_MSG(XyzTrajectory t(path), XyzError, c.message);
    // The whole-file reader says the same of the file.
    EXPECT_THROW_MSG(CountXyzFrames(path), XyzError, c.message);
  }
}

TEST_F(XyzTrajectoryTest, ALastFrameCutShortLeavesTheWholeFramesBeforeIt)
{
  // What a run killed while writing its third frame leaves.
  const std::string path = write("cut.xyz", "1\n\nAr 0 0 0\n1\n\nAr 2 0 0\n2\n\nAr 1 1 1\n");
  const XyzCutShort cut{2, 7, 2, 9};
  EXPECT_EQ(
      cut.text(),
      "frame 2 (line 7, 2 atoms) is cut short: the file ends after line 9; the 2 whole frames before it "
      "are read");

  const XyzTrajectory t(path);
  // Only the two whole frames are counted.
  EXPECT_EQ(t.frameCount(), 2);
  EXPECT_EQ(t.cutShort(), cut);
  State s = test::EmptyState();
  XyzFrameHeader h;
  // -1 is the last whole frame, frame 1, whose atom has x = 2.
  t.readFrame(s, -1, h);
  EXPECT_EQ(s.X[1], 2);

  // Counted from the end, the last whole frame; the header tells of the cut.
  State imported = test::EmptyState();
  ImportXyzFrameAndHeader(imported, path, -1, h);
  EXPECT_EQ(imported.X[1], 2);
  EXPECT_EQ(h.cutShort, cut);
  ImportXyzFrameAndHeader(imported, path, 0, h);
  EXPECT_EQ(h.cutShort, std::nullopt) << "counted from 0, the end is not read";
  // Asked for by its number, the cut frame is an error.
  EXPECT_THROW_MSG(ImportXyzFrame(imported, path, 2), XyzError,
                   "Line 7: the frame of 2 atoms is cut short: the file ends after line 9");

  std::optional<XyzCutShort> counted;
  // Given somewhere to report the cut, counting accepts the file; without it, counting throws.
  EXPECT_EQ(CountXyzFrames(path, &counted), 2);
  EXPECT_EQ(counted, cut);
  EXPECT_THROW_MSG(CountXyzFrames(path), XyzError,
                   "Line 7: the frame of 2 atoms is cut short: the file ends after line 9");
}

TEST_F(XyzTrajectoryTest, OddFiles)
{
  State s = test::EmptyState();
  XyzFrameHeader h;
  // An empty file opens with no frames, and any frame number is then out of range.
  const XyzTrajectory empty(write("empty.xyz", ""));
  EXPECT_EQ(empty.frameCount(), 0);
  EXPECT_THROW_MSG(empty.readFrame(s, 0, h), XyzError,
                   "There is no frame 0: the file holds 0 frames, counted from 0");
  // Whitespace-only lines make no frames.
  const XyzTrajectory blank(write("blank.xyz", "\n \r\n\t\n"));
  EXPECT_EQ(blank.frameCount(), 0);
  // A last frame without a final line end is still whole.
  const XyzTrajectory one(write("one.xyz", "1\n\nAr 1 2 3"));
  EXPECT_THROW_MSG(one.readFrame(s, 1, h), XyzError,
                   "There is no frame 1: the file holds 1 frame, counted from 0");
  // With one frame, -1 is frame 0 and -2 is out of range.
  EXPECT_THROW_MSG(one.readFrame(s, -2, h), XyzError,
                   "There is no frame -2: the file holds 1 frame, counted from 0");

  // Open failures are InOutErrors with the runtime's texts, while a FIFO is refused as an
  // XyzError.
  EXPECT_THROW_MSG(XyzTrajectory t(dir.file("missing.xyz")), InOutError, "File not found");
  EXPECT_THROW_MSG(XyzTrajectory t(dir.path().string()), InOutError, "File access denied");
  EXPECT_THROW_MSG(XyzTrajectory t(""), InOutError, "Invalid filename");
  // A pipe with no writer would block an ordinary open; it is refused at once.
  const std::string fifo = dir.file("pipe.xyz");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW_MSG(XyzTrajectory t(fifo), XyzError, "'" + fifo + "' is not a regular file");

  // A frame's content is checked when it is read, with its line number.
  const XyzTrajectory bad(write("bad.xyz", "1\n\nAr 0 0 0\n1\n\nAr 0 zero 0\n"));
  // The index does not parse coordinates, so "zero" is only found when frame 1 is read, and frame
  // 0 still reads.
  ASSERT_EQ(bad.frameCount(), 2);
  EXPECT_THROW_MSG(bad.readFrame(s, 1, h), XyzError,
                   "Line 6: 'zero' is not a valid floating point value (y of atom 1)");
  EXPECT_NO_THROW(bad.readFrame(s, 0, h));
}

TEST_F(XyzTrajectoryTest, AFileThatChangesAfterOpeningGivesErrorsAndChangesNothing)
{
  const std::string path = write("c.xyz", "1\n\nAr 0 0 0\n1\n\nAr 1 1 1\n2\n\nAr 2 2 2\nNe 3 3 3\n");
  const XyzTrajectory t(path);
  ASSERT_EQ(t.frameCount(), 3);
  std::mt19937_64 rng(1);
  const State before = RandomConfiguration(rng);
  struct Case {
    std::string text;
    int frame;
    std::string message;
  };
  // Frame 1 was at byte 12: the file now ends there, has a blank line there, or has an atom line
  // there; the last case drops frame 2's second atom line.
  const Case cases[] = {
      {"1\n\nAr 0 0 0\n", 1, "Line 4: no frame starts here any more; the file has changed since it was read"},
      {"1\n\nAr 0 0 0\n\n\n1\n\nAr 0 0 0\n", 1,
       "Line 4: no frame starts here any more; the file has changed since it was read"},
      {"1\n\nAr 0 0 0\nNe 0 0 0\n", 1, "Line 4: 'Ne 0 0 0' is not a number of atoms"},
      {"1\n\nAr 0 0 0\n1\n\nAr 1 1 1\n2\n\nAr 2 2 2\n", 2,
       "Line 7: the frame of 2 atoms is cut short: the file ends after line 9"},
  };
  for (const Case& c : cases) {
    // Written in place, as another program appending or truncating would.
    std::filesystem::resize_file(path, 0);
    test::WriteText(path, c.text);
    State s = before;
    XyzFrameHeader h;
    EXPECT_THROW_MSG(t.readFrame(s, c.frame, h), XyzError, c.message);
    // A read that fails leaves every slot as it was.
    EXPECT_TRUE(SameSlots(s, before)) << c.message;
  }
}

TEST_F(XyzTrajectoryTest, IndexingReportsProgressAndCanBeStopped)
{
  std::string text;
  // 40000 four-line frames make the file long enough for progress to be reported more than once.
  for (int k = 0; k < 40000; ++k) text += "2\npass=" + std::to_string(k) + "\nAr 1 2 3\nNe 4 5 6\n";
  const std::string path = write("p.xyz", text);
  std::vector<std::uint64_t> seen;
  // The callback gets the number of bytes indexed so far; returning true lets indexing go on.
  const auto t = XyzTrajectory::open(path, [&](std::uint64_t bytes) {
    seen.push_back(bytes);
    return true;
  });
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->frameCount(), 40000);
  EXPECT_GE(seen.size(), 2u);
  EXPECT_EQ(t->fileSize(), text.size());
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // The last report is the full file size.
  EXPECT_EQ(seen.back(), text.size());

  int calls = 0;
  // Returning false on the first call stops indexing, and open then returns no value instead of
  // throwing.
  const auto stopped = XyzTrajectory::open(path, [&](std::uint64_t) { return ++calls < 1; });
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace korvaline

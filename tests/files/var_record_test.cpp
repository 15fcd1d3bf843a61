/*
 * Checks the 3784-byte record of a .var file and how it moves between files and State.
 * StateToVarRec packs the values into s.recordBytes at fixed offsets, and VarRecToState unpacks
 * them and also fills the working (New) and display arrays. ReadVarFile and WriteVarFile move the
 * record between the buffer and the disk. Values are 10-byte x87 extended reals and must come back
 * bit for bit, including encodings that arithmetic would change. Short files, failed opens,
 * read-only files and failed saves must each report their code or message and leave the buffer or
 * old file as it was.
 */
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/VarRecord.h"
#include "support/States.h"

namespace korvaline {
namespace {

using test::FromParts;
using test::PutRaw;
using test::ReadAll;
using test::SameBits;
using test::WriteAll;

// Layout, as the offsets used below show: dt at 0 then padding 10 to 15, ten parameters at 16 to
// 115, padding 116 to 119, six arrays of 60 ten-byte values at 120, 720, 1320, 1920, 2520 and
// 3120, 60 flag bytes at 3720 to 3779, and padding 3780 to 3783.
constexpr std::size_t kRecord = 3784;

// x87 encodings a file may hold, the ones arithmetic would change included.
struct Encoding {
  const char* what;
  // All 64 significand bits, with the explicit integer bit at bit 63; signExponent holds the sign
  // in bit 15 and the 15-bit biased exponent below it.
  std::uint64_t significand;
  std::uint16_t signExponent;
};
// Several of these (pseudo-denormal, unnormal, pseudo-infinity, pseudo-NaN, signalling NaN) are
// encodings that a load or an arithmetic step could normalise or quiet, so only a raw byte copy
// keeps them.
const Encoding kEncodings[] = {
    {"all 64 significand bits", 0xFFFFFFFFFFFFFFFFull, 0x3FFF},
    {"one third", 0xAAAAAAAAAAAAAAABull, 0x3FFD},
    {"negative zero", 0, 0x8000},
    {"smallest denormal", 1, 0x0000},
    {"largest negative denormal", 0x7FFFFFFFFFFFFFFFull, 0x8000},
    {"pseudo-denormal", 0x8000000000000001ull, 0x0000},
    {"unnormal", 0x4000000000000000ull, 0x3FFF},
    {"pseudo-infinity", 0, 0x7FFF},
    {"pseudo-NaN", 0x4000000000000001ull, 0xFFFF},
    {"quiet NaN with payload", 0xC000000000001234ull, 0x7FFF},
    {"signalling NaN", 0x8000000000000001ull, 0xFFFF},
    {"minus infinity", 0x8000000000000000ull, 0xFFFF},
    {"largest finite", 0xFFFFFFFFFFFFFFFFull, 0x7FFE},
    {"smallest normal", 0x8000000000000000ull, 0x0001},
};

// TearDown clears the fault hook, so a test that fails before clearing it cannot affect the tests
// after it.
class VarFileTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir.file(name); }
  void TearDown() override { SetFileFaultHookForTesting(nullptr); }
  test::TempDir dir;
};

TEST(VarRecord, FieldsLieAtTheirOffsets)
{
  State s = test::EmptyState();
  s.dt = 1;  // 1.0 is stored as 00 00 00 00 00 00 00 80 FF 3F
  StateToVarRec(s);
  const std::uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // Checks only the first ten bytes, the dt field, after a first pack.
  EXPECT_TRUE(std::equal(one, one + 10, s.recordBytes.begin()));

  // Each field gets a value of its own; the record must hold exactly those
  // bytes at exactly the offsets of the file format.
  struct Field {
    std::size_t offset;
    Extended* value;
  };
  // Slot i of an array lies at its base plus 10 * (i - 1): X[60] is at 120 + 590 = 710, Z[18] at
  // 1320 + 170, and UZ[2] at 3120 + 10.
  const Field fields[] = {
      {0, &s.dt},
      {16, &s.A1},
      {26, &s.B1},
      {36, &s.A2},
      {46, &s.B2},
      {56, &s.C2},
      {66, &s.D2},
      {76, &s.A3},
      {86, &s.B3},
      {96, &s.C3},
      {106, &s.D3},
      {120, &s.X[1]},
      {710, &s.X[60]},
      {720, &s.Y[1]},
      {1320 + 170, &s.Z[18]},
      {1920, &s.UX[1]},
      {2520 + 590, &s.UY[60]},
      {3120 + 10, &s.UZ[2]},
  };
  std::vector<std::uint8_t> expected = test::EmptyRecord();
  // Adding 0x0101010101 changes the low five bytes for each field, so no two fields share a value,
  // while the top (integer) bit stays set.
  std::uint64_t tag = 0x8000000000000001ull;
  for (const Field& f : fields) {
    *f.value = FromParts(tag, 0x4000);
    PutRaw(expected, f.offset, tag, 0x4000);
    tag += 0x0101010101;
  }
  s.Present[1] = 1;
  s.Present[33] = 2;
  s.Present[60] = 255;
  // The flag of slot i is the byte at 3720 + i - 1, so slot 33 is 3752 and slot 60 is 3779, and
  // the value is stored without change.
  expected[3720] = 1;
  expected[3720 + 32] = 2;
  expected[3779] = 255;
  StateToVarRec(s);
  // The whole record is compared, so a byte written anywhere else would also fail the test.
  EXPECT_EQ(std::vector<std::uint8_t>(s.recordBytes.begin(), s.recordBytes.end()), expected);
}

TEST(VarRecord, ToStateCopiesAndSetsWorkingAndDisplayArrays)
{
  State s = test::EmptyState();
  std::vector<std::uint8_t> rec = test::EmptyRecord();
  PutRaw(rec, 0, 0xC000000000000000ull, 0x3FFF);               // dt 1.5
  PutRaw(rec, 106, 0x8000000000000000ull, 0x4000);             // D3 2
  // Slot 7 of X is at 120 + 10 * 6; significand 0xA0... is 1.25, and exponent 0xC001 is negative
  // with scale 4, giving -5.
  PutRaw(rec, 120 + 10 * 6, 0xA000000000000000ull, 0xC001);    // X[7] -5
  PutRaw(rec, 3120 + 10 * 59, 0xFFFFFFFFFFFFFFFFull, 0x7FFF);  // UZ[60] NaN
  rec[3720 + 6] = 2;
  std::copy(rec.begin(), rec.end(), s.recordBytes.begin());
  // passCount and FileName are not part of the record, so the unpack must leave them alone.
  s.passCount = 77;
  s.FileName = "kept";
  // The record's flag byte for slot 9 is zero, so this 1 must be overwritten.
  s.Present[9] = 1;

  VarRecToState(s);
  EXPECT_EQ(s.dt, 1.5L);
  EXPECT_EQ(s.D3, 2.0L);
  EXPECT_EQ(s.X[7], -5.0L);
  EXPECT_EQ(s.XNew[7], -5.0L);
  EXPECT_EQ(s.DisplayX[7], -5.0L);
  EXPECT_EQ(s.Present[7], 2);  // the flag byte as it was, not squeezed to 1
  EXPECT_EQ(s.Present[9], 0);  // every slot is taken from the record
  EXPECT_TRUE(SameBits(s.UZNew[60], FromParts(0xFFFFFFFFFFFFFFFFull, 0x7FFF)));
  EXPECT_EQ(s.passCount, 77);
  EXPECT_EQ(s.FileName, "kept");
  EXPECT_EQ(s.usedSlotCount, 60);
}

TEST_F(VarFileTest, SaveAndLoadRestoreEveryEncodingBitForBit)
{
  State s = test::EmptyState();
  std::vector<std::uint8_t> expected = test::EmptyRecord();
  const std::size_t n = std::size(kEncodings);
  // Writes each value into the state member and into the expected bytes in one call, so the two
  // cannot drift apart.
  auto put = [&](Extended& member, std::size_t offset, const Encoding& e) {
    member = FromParts(e.significand, e.signExponent);
    PutRaw(expected, offset, e.significand, e.signExponent);
  };
  put(s.dt, 0, kEncodings[0]);
  Extended* params[] = {&s.A1, &s.B1, &s.A2, &s.B2, &s.C2, &s.D2, &s.A3, &s.B3, &s.C3, &s.D3};
  // Parameter k lies at 16 + 10 * k, and the encoding index starts at 1 because dt took index 0.
  for (std::size_t k = 0; k < 10; ++k) put(*params[k], 16 + 10 * k, kEncodings[(k + 1) % n]);
  const std::pair<ExtSlots State::*, std::size_t> arrays[] = {{&State::X, 120},   {&State::Y, 720},
                                                              {&State::Z, 1320},  {&State::UX, 1920},
                                                              {&State::UY, 2520}, {&State::UZ, 3120}};
  for (int i = 1; i <= 60; ++i) {
    // With 14 encodings and a step of 5 that shares no factor with 14, the index (i * 5 + a * 3) %
    // n reaches every encoding in each array; flags cycle 0, 1, 2 so that slots with a zero flag
    // also carry values.
    for (std::size_t a = 0; a < 6; ++a)
      put((s.*arrays[a].first)[i], arrays[a].second + 10 * (i - 1), kEncodings[(i * 5 + a * 3) % n]);
    // Empty slots keep their values in the file as well.
    s.Present[i] = expected[3720 + i - 1] = static_cast<std::uint8_t>(i % 3);
  }

  WriteVarFile(s, file("a.var"));
  EXPECT_EQ(ReadAll(file("a.var")), expected);

  State t = test::EmptyState();
  // ReadVarFile returns 0 and fills only recordBytes, so VarRecToState is needed before the values
  // can be compared.
  ASSERT_EQ(ReadVarFile(t, file("a.var")), 0);
  VarRecToState(t);
  EXPECT_TRUE(SameBits(t.dt, s.dt));
  const Extended* loaded[] = {&t.A1, &t.B1, &t.A2, &t.B2, &t.C2, &t.D2, &t.A3, &t.B3, &t.C3, &t.D3};
  for (std::size_t k = 0; k < 10; ++k) EXPECT_TRUE(SameBits(*loaded[k], *params[k])) << "parameter " << k;
  for (int i = 1; i <= 60; ++i) {
    for (const auto& [member, offset] : arrays)
      EXPECT_TRUE(SameBits((t.*member)[i], (s.*member)[i])) << "slot " << i << " offset " << offset;
    EXPECT_EQ(t.Present[i], s.Present[i]);
    // The working and display copies must match the loaded values bit for bit too, NaN payloads
    // included.
    EXPECT_TRUE(SameBits(t.XNew[i], s.X[i]) && SameBits(t.DisplayX[i], s.X[i]));
    EXPECT_TRUE(SameBits(t.YNew[i], s.Y[i]) && SameBits(t.DisplayY[i], s.Y[i]));
    EXPECT_TRUE(SameBits(t.ZNew[i], s.Z[i]) && SameBits(t.DisplayZ[i], s.Z[i]));
    EXPECT_TRUE(SameBits(t.UXNew[i], s.UX[i]) && SameBits(t.UYNew[i], s.UY[i]) &&
                SameBits(t.UZNew[i], s.UZ[i]));
  }

  // A second save of the unchanged state gives the same bytes.
  WriteVarFile(t, file("b.var"));
  // Saving again from the loaded state, without changing it, must give the same bytes.
  EXPECT_EQ(ReadAll(file("b.var")), expected);
}

TEST_F(VarFileTest, AnyRecordComesBackByteForByteThroughTheState)
{
  // Random bytes: every value field an arbitrary 10-byte pattern, flags of
  // every size, padding that is not zero.
  std::mt19937 rng(20240611);
  std::vector<std::uint8_t> original(kRecord);
  for (auto& b : original) b = static_cast<std::uint8_t>(rng());
  // Flags at 0, 4, ..., 56 are zeroed so that empty slots with arbitrary values are covered too.
  for (int i = 0; i < 60; i += 4) original[3720 + i] = 0;
  WriteAll(file("in.var"), original);

  State s = test::EmptyState();
  ASSERT_EQ(ReadVarFile(s, file("in.var")), 0);
  VarRecToState(s);
  // Scribble over every data byte of the buffer so that what is written can
  // only come from the state (and the padding from the buffer).
  for (std::size_t k = 0; k < kRecord; ++k) {
    // These are the padding ranges; they are left as they are so the test shows that padding is
    // written from the buffer and everything else from the state.
    const bool padding = (k >= 10 && k < 16) || (k >= 116 && k < 120) || k >= 3780;
    if (!padding) s.recordBytes[k] = 0x5A;
  }
  WriteVarFile(s, file("out.var"));
  EXPECT_EQ(ReadAll(file("out.var")), original);
}

TEST_F(VarFileTest, ShortFilesFailWithReadBeyondEndOfFileAndChangeNothing)
{
  // Sizes 0, 1 and one byte short of a full record.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kRecord - 1}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size, 0x11);
    WriteAll(file("short.var"), bytes);
    State s = test::EmptyState();
    s.recordBytes.fill(0x22);
    s.dt = 3;
    EXPECT_THROW_MSG(ReadVarFile(s, file("short.var")), InOutError, "Read beyond end of file");
    // Neither the buffer nor the state is touched by a read that fails, so no part of a short file
    // is kept.
    EXPECT_EQ(s.recordBytes[0], 0x22);
    EXPECT_EQ(s.dt, 3);
    // Reads again to check the error's code, 100, as well as its message.
    try {
      ReadVarFile(s, file("short.var"));
    } catch (const InOutError& e) {
      EXPECT_EQ(e.code(), 100);
    }
  }
}

TEST_F(VarFileTest, ALongerFileLoadsItsFirstRecord)
{
  std::vector<std::uint8_t> bytes(kRecord + 1);
  // Bytes k * 7 make every position different, so a shifted or partial copy would show; the extra
  // byte at the end is ignored.
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 7);
  WriteAll(file("long.var"), bytes);
  State s = test::EmptyState();
  ASSERT_EQ(ReadVarFile(s, file("long.var")), 0);
  EXPECT_TRUE(std::equal(s.recordBytes.begin(), s.recordBytes.end(), bytes.begin()));
}

TEST_F(VarFileTest, AFailedOpenReturnsItsCodeAndLeavesTheBufferAlone)
{
  std::filesystem::create_directory(dir.path() / "folder.var");
  WriteAll(file("plain"), test::EmptyRecord());
  struct Case {
    std::string name;
    int code;
  };
  // A missing file or folder gives 2, a folder in place of the file gives 5, and a path through a
  // file, an empty name, or a name with an embedded NUL (three characters kept by the length
  // constructor) gives 3.
  const Case cases[] = {
      {file("missing.var"), 2},
      {file("nofolder/a.var"), 2},
      {file("folder.var"), 5},   // a folder in place of the file
      {file("plain/a.var"), 3},  // a path through a file
      {"", 3},
      {std::string("a\0b", 3), 3},
  };
  for (const Case& c : cases) {
    State s = test::EmptyState();
    s.recordBytes.fill(0x33);
    EXPECT_EQ(ReadVarFile(s, c.name), c.code) << c.name;
    // Failed opens return their code rather than throwing, and leave the buffer as it was.
    EXPECT_EQ(s.recordBytes[100], 0x33);
  }
}

TEST_F(VarFileTest, AReadOnlyFileDoesNotOpenForTheProgramButDoesForReadingOnly)
{
  if (test::RunningAsRoot()) GTEST_SKIP() << "root may write a read-only file";
  WriteAll(file("ro.var"), test::EmptyRecord());
  ::chmod(file("ro.var").c_str(), 0444);
  State s = test::EmptyState();
  // The program's own read fails with 5 on a read-only file, while ReadVarRecord with ReadOnly
  // access opens the same file.
  EXPECT_EQ(ReadVarFile(s, file("ro.var")), 5);
  VarRecBytes rec{};
  EXPECT_EQ(ReadVarRecord(rec, file("ro.var"), VarFileAccess::ReadOnly), 0);
}

TEST_F(VarFileTest, AFailedSaveReportsTheErrorAndKeepsTheOldFile)
{
  const std::vector<std::uint8_t> old(kRecord, 0x44);
  WriteAll(file("a.var"), old);
  State s = test::EmptyState();
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  // The old file keeps its content after the failed save.
  EXPECT_THROW_MSG(WriteVarFile(s, file("a.var")), InOutError, "Disk full");
  EXPECT_EQ(ReadAll(file("a.var")), old);
  SetFileFaultHookForTesting(nullptr);

  // An empty name and a directory each have their own message.
  EXPECT_THROW_MSG(WriteVarFile(s, ""), InOutError, "Invalid filename");
  EXPECT_THROW_MSG(WriteVarFile(s, dir.path().string()), InOutError, "File access denied");
}

}  // namespace
}  // namespace korvaline

// The recording of a run shared by korvaline-cli run and the window's
// Record Trajectory: which passes it records, the bytes it writes, and what
// its errors say.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "core/Errors.h"
#include "core/dynamics/Energy.h"
#include "files/FileIo.h"
#include "session/RunRecorder.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::ReadText;

// Builds the RecordingFiles from its four values in order: the energy CSV path, the trajectory
// path, the pass interval `every`, and whether error messages start with the file's path. An empty
// path means that file is not written, as RecordsOnlyTheFilesNamed shows.
RecordingFiles Files(const std::string& energyCsv, const std::string& trajectory, std::int32_t every = 1,
                     bool namesFileInErrors = false)
{
  return {energyCsv, trajectory, every, namesFileInErrors};
}

class RunRecorderTest : public ::testing::Test {
 protected:
  // Two gravons, slot 1 at the origin moving along y and slot 2 at x = 1.5, under the parameters
  // set here, so both the kinetic and the potential energy have something to record.
  RunRecorderTest()
  {
    s.usedSlotCount = MaxSlots;
    s.dt = 0.002L;
    s.A3 = 1, s.B3 = 0.3L, s.C3 = 0.671L, s.D3 = 1.2L;
    s.Present[1] = s.Present[2] = 1;
    s.X[2] = 1.5L;
    s.UY[1] = 0.25L;
  }
  // The fault hook is global, so clearing it after each test keeps an injected ENOSPC from failing
  // writes in the tests that follow.
  void TearDown() override { SetFileFaultHookForTesting(nullptr); }

  std::string csv() const { return dir.file("e.csv"); }
  std::string xyz() const { return dir.file("t.xyz"); }

  State s;
  test::TempDir dir;
};

TEST_F(RunRecorderTest, RecordsThePassesEveryDividesInBothFiles)
{
  RunRecorder recorder(Files(csv(), xyz(), 3));
  std::string csvText = EnergyCsvHeader() + "\n", xyzText;
  // With every = 3, passes 0, 3 and 6 of 0 to 7 are recorded, and record returns true only for
  // them. Alternating Taoscope mode checks that each pass's mode reaches both its energy line and
  // its frame.
  for (std::int32_t pass = 0; pass <= 7; ++pass) {
    s.X[1] = pass;  // each pass its own state
    const bool taoscope = pass % 2 == 1;
    const XyzFrameInfo info{pass, s.dt, taoscope};
    EXPECT_EQ(recorder.record(s, info), pass % 3 == 0) << pass;
    if (pass % 3 != 0) continue;
    csvText += EnergyCsvLine(pass, ComputeEnergies(s, taoscope)) + "\n";
    xyzText += XyzFrame(s, info);
  }
  // Written as it goes: the files hold every record before they are closed.
  EXPECT_EQ(ReadText(csv()), csvText);
  EXPECT_EQ(ReadText(xyz()), xyzText);
  // Closing must then leave both files exactly as they were read above.
  recorder.close();
  EXPECT_EQ(ReadText(csv()), csvText);
  EXPECT_EQ(ReadText(xyz()), xyzText);
}

TEST_F(RunRecorderTest, RecordsOnlyTheFilesNamed)
{
  {
    RunRecorder frames(Files("", xyz()));
    EXPECT_TRUE(frames.record(s, {5, s.dt, false}));
    frames.close();
  }
  EXPECT_EQ(ReadText(xyz()), XyzFrame(s, {5, s.dt, false}));
  EXPECT_FALSE(std::filesystem::exists(csv()));

  std::filesystem::remove(xyz());
  {
    RunRecorder energies(Files(csv(), ""));
    // A negative pass number is recorded too, and it is written as it is.
    EXPECT_TRUE(energies.record(s, {-4, s.dt, true}));
    energies.close();
  }
  EXPECT_EQ(ReadText(csv()), EnergyCsvHeader() + "\n" + EnergyCsvLine(-4, ComputeEnergies(s, true)) + "\n");
  EXPECT_FALSE(std::filesystem::exists(xyz()));
}

TEST_F(RunRecorderTest, ErrorsNameTheFileOnlyWhenAsked)
{
  const std::string missing = dir.file("no/e.csv");
  struct Case {
    const char* what;
    std::function<void(bool namesFile)> run;
    std::string file, message;
    bool headerLeft;  // the energy file made, with its header
  };
  // The first two cases throw from the constructor. In the second, the energy file already holds
  // its header when the trajectory fails. In the last two, the hook is installed after
  // construction, so only the writes made by record fail.
  const Case cases[] = {
      {"the energies cannot be created",
       [&](bool namesFile) { RunRecorder(Files(missing, xyz(), 1, namesFile)); }, missing, "File not found",
       false},
      {"the trajectory cannot be created",
       [&](bool namesFile) { RunRecorder(Files(csv(), dir.file("no/t.xyz"), 1, namesFile)); },
       dir.file("no/t.xyz"), "File not found", true},
      {"a frame cannot be written",
       [&](bool namesFile) {
         RunRecorder recorder(Files("", xyz(), 1, namesFile));
         SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
         recorder.record(s, {0, s.dt, false});
       },
       xyz(), "Disk full", false},
      {"a line of energies cannot be written",
       [&](bool namesFile) {
         RunRecorder recorder(Files(csv(), xyz(), 1, namesFile));
         SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
         recorder.record(s, {0, s.dt, false});
       },
       csv(), "Disk full", false},
  };
  for (const Case& c : cases) {
    for (bool namesFile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (namesFile ? ", named" : ""));
      // The energy file is removed before each run so that the headerLeft check sees only what
      // that run wrote.
      std::filesystem::remove(csv());
      // With namesFileInErrors the message is "path: message", and without it the message alone.
      EXPECT_THROW_MSG(c.run(namesFile), InOutError, namesFile ? c.file + ": " + c.message : c.message);
      // The hook is cleared before the files are read back and before the next case runs.
      SetFileFaultHookForTesting(nullptr);
      if (c.headerLeft) {
        EXPECT_EQ(ReadText(csv()), EnergyCsvHeader() + "\n");
      }
    }
  }
}

TEST_F(RunRecorderTest, AFailedLineOfEnergiesSkipsTheFrame)
{
  RunRecorder recorder(Files(csv(), xyz()));
  ASSERT_TRUE(recorder.record(s, {0, s.dt, false}));
  int writes = 0;
  // Only the first write after pass 0 fails. The checks below show that this is pass 1's line of
  // energies, and that its frame is then not written either.
  SetFileFaultHookForTesting(
      [&writes](FileStep step) { return step == FileStep::Write && ++writes == 1 ? ENOSPC : 0; });
  EXPECT_THROW(recorder.record(s, {1, s.dt, false}), InOutError);
  SetFileFaultHookForTesting(nullptr);
  // The files keep the whole record of pass 0, and no frame of pass 1.
  EXPECT_EQ(ReadText(csv()), EnergyCsvHeader() + "\n" + EnergyCsvLine(0, ComputeEnergies(s, false)) + "\n");
  EXPECT_EQ(ReadText(xyz()), XyzFrame(s, {0, s.dt, false}));
}

}  // namespace
}  // namespace korvaline

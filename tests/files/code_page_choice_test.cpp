// The remembered code page for commentaries that are not UTF-8.

#include <sys/stat.h>

#include <filesystem>

#include "core/Errors.h"
#include "files/CodePageChoice.h"
#include "files/FileIo.h"
#include "files/FilesFixture.h"

namespace korvaline::test {
namespace {

// Fixture for the stored code-page choice; its dir is the folder under which CodePageChoicePath
// puts the file.
class CodePageChoiceStore : public StartFileFixture {};

TEST_F(CodePageChoiceStore, LivesBesideTheStartFileAndPersists)
{
  EXPECT_EQ(CodePageChoicePath(), (dir.path() / "state" / "korvaline" / "CodePage.txt").string());
  // Before any write the file does not exist, and a missing file reads as no choice.
  EXPECT_EQ(ReadCodePageChoice(), std::nullopt) << "nothing chosen yet";
  WriteCodePageChoice(LegacyCodePage::Windows1251);  // creates the missing folders
  // The choice is stored as the page name followed by a single LF.
  EXPECT_EQ(ReadText(CodePageChoicePath()), "Windows-1251\n");
  EXPECT_EQ(ReadCodePageChoice(), LegacyCodePage::Windows1251);
  // A second write replaces the first choice rather than adding to it.
  WriteCodePageChoice(LegacyCodePage::Windows1250);
  EXPECT_EQ(ReadCodePageChoice(), LegacyCodePage::Windows1250);
}

TEST_F(CodePageChoiceStore, AFileThatNamesNoPageIsNoChoice)
{
  const std::string path = CodePageChoicePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Only an exact, case-sensitive page name counts, with a trailing LF, a trailing CRLF or nothing
  // after it. An empty file, a lowercase name, a page the program does not know or a leading space
  // all give nullopt.
  const struct {
    const char* content;
    std::optional<LegacyCodePage> page;
  } cases[] = {
      {"Windows-1252\r\n", LegacyCodePage::Windows1252},
      {"Windows-1250", LegacyCodePage::Windows1250},
      {"", std::nullopt},
      {"windows-1251\n", std::nullopt},
      {"Windows-1253\n", std::nullopt},
      {" Windows-1251\n", std::nullopt},
  };
  for (const auto& c : cases) {
    WriteText(path, c.content);
    EXPECT_EQ(ReadCodePageChoice(), c.page) << c.content;
  }
  // 1 << 20 is 1048576 bytes of 'W'. The read must give up on it rather than load it all.
  WriteText(path, std::string(1 << 20, 'W'));
  EXPECT_EQ(ReadCodePageChoice(), std::nullopt) << "a long file is read no further than a name";
}

TEST_F(CodePageChoiceStore, APipeInItsPlaceIsNoChoiceAndNeverBlocks)
{
  const std::string path = CodePageChoicePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // A FIFO opened for reading waits for a writer, so the read must get no choice from it without
  // hanging.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadCodePageChoice(), std::nullopt);
}

TEST_F(CodePageChoiceStore, AFailedSaveKeepsTheOldChoice)
{
  WriteCodePageChoice(LegacyCodePage::Windows1251);
  // The hook fails every Write step with ENOSPC and passes every other step. ENOSPC surfaces as
  // InOutError "Disk full".
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(WriteCodePageChoice(LegacyCodePage::Windows1250), InOutError, "Disk full");
  // The hook is cleared first so that the read that follows is not made to fail.
  SetFileFaultHookForTesting(nullptr);
  EXPECT_EQ(ReadCodePageChoice(), LegacyCodePage::Windows1251);
}

}  // namespace
}  // namespace korvaline::test

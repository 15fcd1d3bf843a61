/*
 * Sets the code page for commentaries that are not UTF-8 and picks the one to start with, saving
 * the choice before the state changes and reading the current file's commentary again only when
 * the memo still shows it unchanged.
 */
#include "session/CommentaryCodePage.h"

#include "files/CodePageChoice.h"
#include "files/LegacyText.h"

namespace korvaline {

std::optional<Commentary> ChooseCommentaryCodePage(FileState& s, const std::string& memoText,
                                                   LegacyCodePage page)
{
  WriteCodePageChoice(page);
  const LegacyCodePage previous = s.CommentCodePage;
  s.CommentCodePage = page;
  if (!s.HasFile || page == previous) return std::nullopt;
  const std::optional<Commentary> asRead = LoadCommentary(s.FileName, previous);
  // The memo must match the old-page reading exactly, so any edit, a UTF-8 file or a failed read
  // keeps the memo's text.
  if (!asRead || !asRead->legacy || asRead->text != memoText) return std::nullopt;
  return LoadCommentary(s.FileName, page);
}

LegacyCodePage StartingCommentaryCodePage(const std::string& locale)
{
  try {
    if (const auto chosen = ReadCodePageChoice()) return *chosen;
  } catch (const InOutError&) {
    // An unreadable choice is no reason to stop the program starting.
  }
  return DefaultCodePage(locale);
}

}  // namespace korvaline

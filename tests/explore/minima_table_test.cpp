// minima.csv read back: the table a search writes, and tables that are not
// to be trusted.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Errors.h"
#include "core/explore/MinimaTable.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

// Checks ParseMinimaTable and LineSplitter from outside: a good table comes back as rows sorted by
// energy with every column kept exactly, and every broken or oversized table throws an Error whose
// message names the line. Each table case starts from Header, and any other first line is refused,
// including an empty text. LineSplitter is also checked alone, fed in pieces of every size,
// because the parser's line numbers and length bound depend on it.
const std::string Header = "rank,energy,largest_force,walker,hop,file\n";

// Ranks 2 and 3 share an energy, so they must come back in rank order behind rank 1. The last row
// has no line end, so a final unterminated line still counts as a row.
TEST(MinimaTable, ReadsEveryColumnAndOrdersByEnergy)
{
  // Rows out of order, one with an equal energy, CRLF line ends on one line.
  const std::string text = Header +
                           "2,-3.4809111323,9.99e-11,1,17,minimum-002.var\n"
                           "1,-11.076121781272839006,5.977863316660397253e-11,0,3,minimum-001.var\r\n"
                           "3,-3.4809111323,nan,12,0,b.var\n"
                           "4,1e+20,inf,2,9223372036854775807,minimum 4.var";
  const std::vector<MinimaTableRow> rows = ParseMinimaTable(text);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rank, 1);
  // Compared bit for bit against a long double literal: the 20-digit text must parse at full
  // Extended precision, not merely to a nearby double.
  EXPECT_SAME_BITS(rows[0].energy, -11.076121781272839006L);
  EXPECT_SAME_BITS(rows[0].largestForce, 5.977863316660397253e-11L);
  EXPECT_EQ(rows[0].walker, 0);
  EXPECT_EQ(rows[0].hop, 3);
  EXPECT_EQ(rows[0].file, "minimum-001.var");
  EXPECT_EQ(rows[1].rank, 2) << "equal energies keep the order of their ranks";
  EXPECT_EQ(rows[1].hop, 17);
  EXPECT_EQ(rows[2].rank, 3);
  // nan is accepted for largest_force, though the broken-tables cases below refuse it for energy.
  EXPECT_TRUE(std::isnan(rows[2].largestForce));
  EXPECT_EQ(rows[2].walker, 12);
  EXPECT_SAME_BITS(rows[3].energy, 1e20L);
  EXPECT_TRUE(std::isinf(rows[3].largestForce));
  // The largest int64 value is accepted here; the broken-tables cases refuse one more than it.
  EXPECT_EQ(rows[3].hop, 9223372036854775807);
  // A space inside a file name is kept. Only names with a slash, the name '..' or an empty name
  // are refused.
  EXPECT_EQ(rows[3].file, "minimum 4.var");

  // A header with no rows gives an empty list, not an error.
  EXPECT_TRUE(ParseMinimaTable(Header).empty()) << "a search that kept no minimum";
}

TEST(MinimaTable, RefusesBrokenTablesNamingTheLine)
{
  struct Case {
    std::string text, message;
  };
  const std::string good = "1,-1.5,1e-11,0,0,minimum-001.var\n";
  // Each message must match exactly. A blank line after a good row counts as a one-field row, so
  // trailing empty lines are refused rather than skipped. ' -1.5' is refused, so fields are not
  // trimmed. 1e99999 is refused because it overflows rather than being clamped.
  const Case cases[] = {
      {"", "line 1: not the header rank,energy,largest_force,walker,hop,file"},
      {"rank,energy,walker,hop,file\n1,-1.5,0,0,a.var\n",
       "line 1: not the header rank,energy,largest_force,walker,hop,file"},
      {Header + good + "2,-1.4,1e-11,0,1\n", "line 3: 6 fields expected, found 5"},
      {Header + "1,-1.5,1e-11,0,0,a.var,extra\n", "line 2: 6 fields expected, found 7"},
      {Header + good + "\n", "line 3: 6 fields expected, found 1"},
      {Header + "1,-1.5x,1e-11,0,0,a.var\n", "line 2: energy '-1.5x' is not a number"},
      {Header + "1,nan,1e-11,0,0,a.var\n", "line 2: energy 'nan' is not a number"},
      {Header + "1,,1e-11,0,0,a.var\n", "line 2: energy '' is not a number"},
      {Header + "1, -1.5,1e-11,0,0,a.var\n", "line 2: energy ' -1.5' is not a number"},
      {Header + "1,1e99999,1e-11,0,0,a.var\n", "line 2: energy '1e99999' is not a number"},
      {Header + "1,-1.5,small,0,0,a.var\n", "line 2: largest_force 'small' is not a number"},
      {Header + "0,-1.5,1e-11,0,0,a.var\n", "line 2: rank '0' is not a whole number from 1"},
      {Header + "1.5,-1.5,1e-11,0,0,a.var\n", "line 2: rank '1.5' is not a whole number from 1"},
      {Header + "1,-1.5,1e-11,-1,0,a.var\n", "line 2: walker '-1' is not a whole number from 0"},
      {Header + "1,-1.5,1e-11,0,9223372036854775808,a.var\n",
       "line 2: hop '9223372036854775808' is not a whole number from 0"},
      {Header + "1,-1.5,1e-11,0,0,../x.var\n",
       "line 2: file '../x.var' is not the name of a file in the folder of the table"},
      {Header + "1,-1.5,1e-11,0,0,/etc/x.var\n",
       "line 2: file '/etc/x.var' is not the name of a file in the folder of the table"},
      {Header + "1,-1.5,1e-11,0,0,sub/x.var\n",
       "line 2: file 'sub/x.var' is not the name of a file in the folder of the table"},
      {Header + "1,-1.5,1e-11,0,0,..\n",
       "line 2: file '..' is not the name of a file in the folder of the table"},
      {Header + "1,-1.5,1e-11,0,0,\n",
       "line 2: file '' is not the name of a file in the folder of the table"},
      // Bytes that would end or garble the message are shown as escapes, and
      // the message goes on after them; a long field is cut.
      {Header + std::string("1,-1.5\0x,1e-11,0,0,a.var\n", 26),
       "line 2: energy '-1.5\\x00x' is not a number"},
      {Header + std::string("1,-1.5,1e-11,0,0,a\0.var\n", 25),
       "line 2: file 'a\\x00.var' is not the name of a file in the folder of the table"},
      {Header + "1,-1.5,1e-11,0\x1b[2J,0,a.var\n", "line 2: walker '0\\x1b[2J' is not a whole number from 0"},
      {Header + "1," + std::string(100, '7') + "x,1e-11,0,0,a.var\n",
       "line 2: energy '" + std::string(64, '7') + "…' is not a number"},
      // No search writes longer lines or more rows.
      {Header + "1,-1.5,1e-11,0,0," + std::string(MaxMinimaTableLine, 'a') + "\n",
       "line 2: longer than any line a search writes (more than 512 bytes)"},
  };
  for (const Case& c : cases) {
    // Prints the failing text, so a case that fails inside the loop can be told apart from the
    // others.
    SCOPED_TRACE(c.text);
    EXPECT_THROW_MSG(ParseMinimaTable(c.text), Error, c.message);
  }
}

TEST(MinimaTable, RefusesMoreThanAnySearchWritesBeforeHoldingIt)
{
  std::string rows = Header;
  // Ranks run from 1 upward so every row is valid. The rows all share one energy, which the parser
  // accepts.
  for (std::size_t k = 1; k <= MaxMinimaTableRows; ++k) rows += std::to_string(k) + ",-1.5,1e-11,0,0,a.var\n";
  EXPECT_EQ(ParseMinimaTable(rows).size(), MaxMinimaTableRows) << "the most rows a search writes";
  EXPECT_THROW_MSG(ParseMinimaTable(rows + "1,-1.5,1e-11,0,0,a.var\n"), Error,
                   "line 10002: more rows than any search keeps (at most 10000)");
  EXPECT_THROW_MSG(
      ParseMinimaTable(Header + std::string(MaxMinimaTableSize, ' ')), Error,
      "larger than any table a search writes (more than " + std::to_string(MaxMinimaTableSize) + " bytes)");
}

TEST(MinimaTable, LinesAreTheSameHoweverTheTextIsCut)
{
  // Cut into pieces of 1 byte, the CR and LF of the first line arrive in separate feeds, and the
  // CR must still be dropped. The empty line is kept. 'last' has no line end and comes out only
  // when finish is called.
  const std::string text = "a\r\nbc\n\nlast";
  const std::vector<std::string> whole = {"a", "bc", "", "last"};
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    std::vector<std::string> lines;
    LineSplitter splitter(8, [&](std::string_view line) { lines.emplace_back(line); });
    for (std::size_t at = 0; at < text.size(); at += piece)
      splitter.feed(std::string_view(text).substr(at, piece));
    splitter.finish();
    EXPECT_EQ(lines, whole) << "pieces of " << piece;
  }
  // A line past the bound is refused as soon as it passes it, in whatever pieces.
  std::vector<std::string> lines;
  // 'abcd' is exactly at the bound of 4, and its CR does not count toward it. 'abc' followed by
  // 'def' passes 4 bytes inside the second feed, so that feed throws, and the lines already handed
  // out stay.
  LineSplitter splitter(4, [&](std::string_view line) { lines.emplace_back(line); });
  splitter.feed("ok\nabcd\r\nabc");
  EXPECT_THROW_MSG(splitter.feed("def"), Error,
                   "line 3: longer than any line a search writes (more than 4 bytes)");
  EXPECT_EQ(lines, (std::vector<std::string>{"ok", "abcd"}));
  // Here feed takes all five bytes without throwing. The refusal comes from finish, which ends the
  // line without a line end.
  LineSplitter last(4, [](std::string_view) {});
  last.feed("abcde");
  EXPECT_THROW_MSG(last.finish(), Error, "line 1: longer than any line a search writes (more than 4 bytes)");
}

}  // namespace
}  // namespace korvaline

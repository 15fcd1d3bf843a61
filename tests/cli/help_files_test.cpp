// The in-program help against korvaline-cli itself: each language's guide
// must name, in its command-line part, every command the program lists, every
// long option each command's --help gives (in that command's own part) and
// every exit status. What the program prints is the reference, so a new
// option or command fails here until the three guides document it.

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/CliTestSupport.h"

#ifndef KORVALINE_SOURCE_DIR
#error "KORVALINE_SOURCE_DIR must name the source folder"
#endif

namespace korvaline {
namespace {

using test::CliResult;

const char* const kHelpFiles[] = {"HlpArtEn.hlp", "HlpArtRu.hlp", "HlpArtPl.hlp"};

// The statuses the overview must give for the guides to be held to them;
// without this a help text reworded past the reader below would check none.
const int kExitStatuses[] = {0, 1, 2, 3, 130, 143};

// Where a part of a guide lies: the command-line section is anchored "cli",
// each command's part "cli-<command>" and the exit statuses' part "cli-exit".
// A part runs from its anchor to the next heading (the section: to the next
// section's). Empty when the anchor is missing.
struct Span {
  std::size_t begin = 0, end = 0;
  bool empty() const { return begin == end; }
};

Span Locate(const std::string& html, const std::string& anchor)
{
  const std::size_t begin = html.find("<a name=\"" + anchor + "\">");
  if (begin == std::string::npos) return {};
  std::size_t end = html.find("<h2", begin);
  if (anchor != "cli") end = std::min(end, html.find("<h3", begin));
  return {begin, std::min(end, html.size())};
}

std::string Part(const std::string& html, const std::string& anchor)
{
  const Span s = Locate(html, anchor);
  return html.substr(s.begin, s.end - s.begin);
}

// Every "--name" in `text`, in order of first appearance.
std::vector<std::string> LongOptions(const std::string& text)
{
  static const std::regex option("--[a-z][a-z0-9-]*");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    if (std::find(found.begin(), found.end(), it->str()) == found.end()) found.push_back(it->str());
  return found;
}

// Whether `text` holds `option` whole: "--frame" is not found in "--frames".
bool HasOption(const std::string& text, const std::string& option)
{
  return std::regex_search(text, std::regex("(^|[^a-z0-9-])" + option + "($|[^a-z0-9-])"));
}

// Whether `text` holds `number` as a number of its own, not as digits of
// another one ("3" is not found in "130" or "0.3").
bool HasNumber(const std::string& text, int number)
{
  return std::regex_search(text, std::regex("(^|[^0-9.])" + std::to_string(number) + "($|[^0-9])"));
}

// The statuses a help's paragraph "Exit status: 0 done, 1 wrong usage, ...;
// 130 stopped ..." gives: the numbers that open its clauses.
std::set<int> ExitStatuses(const std::string& help)
{
  const std::size_t begin = help.find("Exit status:");
  if (begin == std::string::npos) return {};
  std::string paragraph = help.substr(begin, help.find("\n\n", begin) - begin);
  std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
  static const std::regex clause("[:,;] +([0-9]+) ");
  std::set<int> statuses;
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), clause);
       it != std::sregex_iterator(); ++it)
    statuses.insert(std::stoi((*it)[1].str()));
  return statuses;
}

// The commands the overview lists: the lines "  name ARGUMENTS" under
// "Commands:" (their summaries, when wrapped, are indented further).
std::vector<std::string> Commands(const std::string& overview)
{
  const std::size_t begin = overview.find("Commands:\n");
  if (begin == std::string::npos) return {};
  const std::string list = overview.substr(begin, overview.find("\n\n", begin) - begin);
  static const std::regex command("\n  ([a-z]+)");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(list.begin(), list.end(), command); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str());
  return names;
}

// What one command's --help gives the guides to document.
struct CommandHelp {
  std::string name;
  std::vector<std::string> options;
  std::set<int> statuses;
};

class HelpFilesTest : public test::CliFixture {
 protected:
  void SetUp() override
  {
    const CliResult top = Cli({"--help"});
    ASSERT_EQ(top.status, 0) << top.err;
    overview = top.out;
    for (const std::string& name : Commands(overview)) {
      const CliResult r = Cli({name, "--help"});
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      ASSERT_EQ(r.out.rfind("Usage: korvaline-cli " + name, 0), 0u) << r.out;
      CommandHelp c{name, LongOptions(r.out), ExitStatuses(r.out)};
      // Every command takes --help; the guides say so once, for all.
      std::erase(c.options, "--help");
      commands.push_back(c);
    }
    ASSERT_FALSE(commands.empty()) << overview;
  }

  static std::string Guide(const char* file)
  {
    return test::ReadText(std::string(KORVALINE_SOURCE_DIR) + "/help/" + file);
  }

  // What the command-line section of the guide `html` leaves out, one line
  // each.
  std::vector<std::string> Missing(const std::string& html) const
  {
    const std::string section = Part(html, "cli");
    if (section.empty()) return {"the section anchored \"cli\""};
    std::vector<std::string> missing;
    for (const std::string& option : LongOptions(overview))
      if (!HasOption(section, option)) missing.push_back(option + " (korvaline-cli --help)");
    for (const CommandHelp& c : commands) {
      const std::string part = Part(section, "cli-" + c.name);
      if (part.empty()) {
        missing.push_back("the part of " + c.name + " (anchor \"cli-" + c.name + "\")");
        continue;
      }
      if (part.find("korvaline-cli " + c.name) == std::string::npos)
        missing.push_back(c.name + ": its call \"korvaline-cli " + c.name + "\"");
      for (const std::string& option : c.options)
        if (!HasOption(part, option)) missing.push_back(c.name + ": " + option);
      for (int status : c.statuses)
        if (!HasNumber(part, status)) missing.push_back(c.name + ": exit status " + std::to_string(status));
    }
    const std::string exits = Part(section, "cli-exit");
    if (exits.empty()) missing.push_back("the exit statuses' part (anchor \"cli-exit\")");
    for (int status : ExitStatuses(overview))
      if (!exits.empty() && !HasNumber(exits, status))
        missing.push_back("exit status " + std::to_string(status));
    return missing;
  }

  std::string overview;
  std::vector<CommandHelp> commands;
};

// The readers above on the text they are meant for: a fault in them would
// let the guides pass unchecked.
TEST_F(HelpFilesTest, TheProgramsHelpIsReadAsExpected)
{
  const std::set<int> statuses = ExitStatuses(overview);
  for (int status : kExitStatuses) EXPECT_TRUE(statuses.count(status)) << status << " in\n" << overview;
  for (const char* name : {"info", "run", "import", "export", "render", "relax", "search", "merge"})
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [&](auto& c) { return c.name == name; }))
        << name;
  const auto relax =
      std::find_if(commands.begin(), commands.end(), [](auto& c) { return c.name == "relax"; });
  ASSERT_NE(relax, commands.end());
  for (const char* option : {"--fmax", "--max-steps", "--method", "--output"})
    EXPECT_NE(std::find(relax->options.begin(), relax->options.end(), option), relax->options.end())
        << option;
  EXPECT_EQ(relax->statuses, statuses);
  for (const char* option : {"--help", "--version"}) EXPECT_TRUE(HasOption(overview, option)) << option;
}

TEST_F(HelpFilesTest, EachGuideDocumentsEveryCommandOptionAndExitStatus)
{
  for (const char* file : kHelpFiles) {
    const std::vector<std::string> missing = Missing(Guide(file));
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << file << " leaves out of its command-line part:" << list;
  }
}

// A guide that leaves one thing out of one part is caught, and told as such.
TEST_F(HelpFilesTest, AGuideThatLeavesSomethingOutIsCaught)
{
  struct Cut {
    const char* anchor;  // the part changed
    const char* from;    // each of these in it becomes `to`
    const char* to;
    const char* told;
  };
  const Cut cuts[] = {
      {"cli-relax", "--max-steps", "", "relax: --max-steps"},
      // "--frame" stays in render's part; it does not stand for "--frames".
      {"cli-render", "--frames", "", "render: --frames"},
      {"cli-run", "130", "", "run: exit status 130"},
      {"cli-exit", "143", "", "exit status 143"},
      {"cli", "--version", "", "--version (korvaline-cli --help)"},
      {"cli-merge", "\"cli-merge\"", "\"merge\"", "the part of merge (anchor \"cli-merge\")"},
  };
  const std::string guide = Guide(kHelpFiles[0]);
  ASSERT_TRUE(Missing(guide).empty());
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.from);
    const Span span = Locate(guide, c.anchor);
    ASSERT_FALSE(span.empty());
    std::string part = guide.substr(span.begin, span.end - span.begin);
    const std::string from = c.from, to = c.to;
    for (std::size_t at = part.find(from); at != std::string::npos; at = part.find(from, at + to.size()))
      part.replace(at, from.size(), to);
    std::string html = guide;
    html.replace(span.begin, span.end - span.begin, part);
    EXPECT_EQ(Missing(html), std::vector<std::string>{c.told});
  }
}

}  // namespace
}  // namespace korvaline

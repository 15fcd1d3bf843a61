// korvaline-cli merge: the folders of the shards of one search put together
// into the folder the whole search writes (cli/SearchFolder.h).

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/NumberArgs.h"
#include "cli/Options.h"
#include "cli/SearchFolder.h"
#include "core/Errors.h"
#include "files/FolderClaim.h"

namespace korvaline::cli {
namespace {

struct MergeOptions {
  std::vector<std::string> inputs;
  std::string output;
};

// What makes two names one folder: the folder itself when it exists (a link
// or another spelling reaches the same), else the name made absolute.
std::string FolderIdentity(const std::string& path)
{
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::error_code ec;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec).string();
}

void DeclareMergeOptions(CommandLine& line, MergeOptions& o)
{
  line.fileName(
      "-o,--output", "DIR", "output", o.output,
      "the folder to write: new or empty. It is claimed before anything is read, so a second merge or "
      "search into it is refused at once, and the result is put together in a temporary folder beside "
      "it that takes its place when it is complete: DIR is empty or complete, never a part. A merge "
      "that fails or is stopped (Ctrl-C) leaves DIR as it was.");
}

Problem ParseMergeArgs(const std::vector<std::string>& args, MergeOptions& o)
{
  CommandLine line;
  DeclareMergeOptions(line, o);
  if (const Problem p = line.parse(args)) return p;
  o.inputs = line.operands();
  if (o.inputs.empty()) return std::string("no shard folder given");
  if (o.output.empty()) return std::string("-o DIR is required");
  std::map<std::string, std::string> named;  // identity -> the name first given
  for (const std::string& in : o.inputs) {
    const auto [it, first] = named.emplace(FolderIdentity(in), in);
    if (!first)
      return "'" + in + "' is named twice" + (it->second == in ? "" : " (also as '" + it->second + "')") +
             ": give each shard folder once";
  }
  std::vector<NamedFile> files;
  for (const std::string& in : o.inputs) files.push_back({"a shard folder", in});
  files.push_back({"the output (-o)", o.output});
  return DistinctFiles(files);
}

// The shards of one search, each once, all complete; returns their walkers'
// minima in walker order. Throws Error naming the folder at fault.
std::vector<FoundMinimum> Combine(const std::vector<std::string>& dirs, std::vector<SearchFolder>& shards)
{
  const SearchDescription& first = shards.front().description;
  std::vector<bool> seen(static_cast<std::size_t>(first.shards), false);
  for (std::size_t k = 0; k < shards.size(); ++k) {
    const SearchDescription& d = shards[k].description;
    InContext(dirs[k], [&] {
      if (d.settings != first.settings || d.shards != first.shards)
        throw Error("not a shard of the same search as " + dirs.front());
      if (!d.complete) throw Error("the search of this shard was interrupted; run it again");
      if (seen[d.shard - 1]) throw Error("shard " + std::to_string(d.shard) + " is given twice");
      seen[d.shard - 1] = true;
    });
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (!seen[i])
      throw Error("shard " + std::to_string(i + 1) + "/" + std::to_string(first.shards) + " is missing");

  std::vector<FoundMinimum> all;
  for (SearchFolder& shard : shards) {
    // Each shard's walkers are checked as its own (ReadSearchFolder).
    all.insert(all.end(), shard.walkerMinima.begin(), shard.walkerMinima.end());
    shard.walkerMinima = {};
  }
  // Walker by walker; each walker's list keeps its own order.
  std::stable_sort(all.begin(), all.end(),
                   [](const FoundMinimum& a, const FoundMinimum& b) { return a.walker < b.walker; });
  return all;
}

// What the shards did, added up line by line; every shard has the same lines.
std::vector<std::pair<std::string, std::int64_t>> SumCounts(const std::vector<std::string>& dirs,
                                                            const std::vector<SearchFolder>& shards)
{
  std::vector<std::pair<std::string, std::int64_t>> sum = shards.front().description.counts;
  for (auto& [key, value] : sum) value = 0;
  for (std::size_t k = 0; k < shards.size(); ++k) {
    const auto& counts = shards[k].description.counts;
    InContext(dirs[k], [&] {
      if (counts.size() != sum.size()) throw Error("search.txt does not count the same as " + dirs.front());
      for (std::size_t i = 0; i < sum.size(); ++i) {
        if (counts[i].first != sum[i].first)
          throw Error("search.txt does not count the same as " + dirs.front());
        if (counts[i].second > INT64_MAX - sum[i].second)
          throw Error("search.txt counts more " + sum[i].first + " than any search makes");
        sum[i].second += counts[i].second;
      }
    });
  }
  return sum;
}

int RunMerge(const std::vector<std::string>& args)
{
  MergeOptions o;
  if (const Problem problem = ParseMergeArgs(args, o)) return UsageError(MergeCommand, *problem);
  // Ctrl-C stops the merge between two steps, and the claim is given up.
  InterruptGuard interruptible;
  std::optional<FolderClaim> claim;
  try {
    claim.emplace(o.output);
  } catch (const Error& e) {
    return UsageError(MergeCommand, e.what());
  }

  std::vector<SearchFolder> shards;
  std::vector<FoundMinimum> all;
  SearchDescription whole;
  std::int64_t keep = 0;
  try {
    for (const std::string& dir : o.inputs) {
      if (const int signal = InterruptSignal()) return ExitForSignal(signal);
      shards.push_back(ReadSearchFolder(dir));
    }
    all = Combine(o.inputs, shards);
    whole = shards.front().description;
    whole.shard = whole.shards = 1;
    whole.counts = SumCounts(o.inputs, shards);
    keep = whole.number("keep", 1, MaxKeep);
  } catch (const ShardDisagreement& e) {
    // A shard changed since its search wrote it.
    PrintError(e.what());
    return ExitUsage;
  } catch (const Error& e) {
    // A folder that does not read, or shards that are not the complete
    // shards of one search.
    PrintError(e.what());
    return ExitError;
  }
  if (const int signal = InterruptSignal()) return ExitForSignal(signal);
  try {
    WriteSearchFolder(claim->staging(), whole, all, whole.setting("mode") == "taoscope",
                      static_cast<std::size_t>(keep));
    claim->publish();
  } catch (const Error& e) {
    PrintError(e.what());
    return ExitError;
  }
  // A signal while the folder was written finds it complete all the same.
  return ExitOk;
}

}  // namespace

const CommandInfo MergeCommand = {
    "merge",
    "DIR... -o DIR",
    "put the shards of one search together",
    "Reads the folders that 'korvaline-cli search --shard I/N' wrote for I = 1..N\n"
    "(each once, in any order, every one complete) and writes the folder the whole\n"
    "search, without --shard, would have written: the same files, byte for byte\n"
    "(the counts of search.txt added up).\n"
    "It needs walkers.csv, walkers.rec and search.txt of each shard, and checks them\n"
    "before it uses them: the digests search.txt holds of the other two and of\n"
    "itself, every minimum's energy computed again from its record, bit for bit,\n"
    "and every walker, hop and list length within what search.txt says. A shard\n"
    "written before the digests existed is checked without them. A file larger\n"
    "than any search writes is refused before it is read.\n\n",
    "Exit status: 0 done; 1 wrong usage, an output folder that is taken, not empty\n"
    "or cannot be made, or a shard changed since its search wrote it (a digest, an\n"
    "energy, a walker, a hop or keep that disagrees: the message names the file);\n"
    "2 a folder could not be read, is not a shard of the same search, a shard is\n"
    "missing, twice or interrupted, or the output could not be written; 130\n"
    "stopped by Ctrl-C, 143 by SIGTERM.\n",
    DeclareForHelp<MergeOptions, DeclareMergeOptions>,
    RunMerge,
};

}  // namespace korvaline::cli

#pragma once
// The recently used configuration files: the last ten opened or saved, most
// recent first, kept in "Recent.txt" beside the start file.
//
// The file holds one name per line, each ended by '\n'. Every change reads
// the file afresh, changes the list and saves it atomically, so that two
// windows of the program running at once lose at most each other's latest
// entry, never the whole list.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvaline {

class RecentFilesList {
 public:
  static constexpr std::size_t MaxEntries = 10;

  RecentFilesList() = default;
  // Takes `names` in order, most recent first, under the rules of add():
  // duplicates after the first, names that cannot be stored and everything
  // past the tenth are left out.
  explicit RecentFilesList(const std::vector<std::string>& names);

  // Puts `name` first; an earlier entry of the same name goes, and the list
  // keeps at most ten names. An empty name, or one holding a line end (which
  // one line of the file cannot hold), is not remembered.
  void add(const std::string& name);

  // Drops every name for which `exists` is false, keeping the order of the
  // others. Returns whether anything was dropped.
  bool dropMissing(const std::function<bool(const std::string&)>& exists);

  const std::vector<std::string>& names() const { return m_names; }

  // The file's content, and the list a content gives (CR before a line end
  // is ignored, so that a file edited elsewhere still reads).
  std::string toText() const;
  static RecentFilesList fromText(std::string_view text);

 private:
  std::vector<std::string> m_names;
};

// "Recent.txt" in the folder of StartFilePath().
std::string RecentFilesPath();

// Whether `name` is an existing regular file (a folder of that name is not a
// configuration file).
bool ConfigurationFileExists(const std::string& name);

// The stored list; an empty one when the file does not exist or cannot be
// opened. Throws InOutError when an opened file cannot be read.
RecentFilesList ReadRecentFiles();

// Saves the list (atomically; the folder is created, mode 0700, when
// missing). Throws InOutError.
void WriteRecentFiles(const RecentFilesList& list);

// Reads the stored list, puts `name` first and saves it. Throws InOutError.
void RememberRecentFile(const std::string& name);

}  // namespace korvaline

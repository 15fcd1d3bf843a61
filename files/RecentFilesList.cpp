/*
 * Keeps the recent-files list in memory, most recent first, and moves it to and from the text file
 * beside the start file. RememberRecentFile ties the steps together: ReadRecentFiles parses the
 * stored text with fromText, add puts the name first, and WriteRecentFiles saves toText
 * atomically. Both the constructor and fromText pass every name through add, so the limit of ten,
 * the single copy of each name and the refusal of unstorable names hold however a list was built.
 */
#include "files/RecentFilesList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "files/AtomicFile.h"
#include "files/FileIo.h"
#include "files/Folders.h"
#include "files/StartFile.h"

namespace korvaline {

namespace {

bool Storable(const std::string& name)
{
  // toText ends each entry with '\n' and fromText splits on it and trims a CR, so a name holding
  // either character would not read back as itself.
  return !name.empty() && name.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

RecentFilesList::RecentFilesList(const std::vector<std::string>& names)
{
  // Adding from the oldest keeps the order and lets the first of two equal
  // names win.
  for (auto it = names.rbegin(); it != names.rend(); ++it) add(*it);
}

void RecentFilesList::add(const std::string& name)
{
  if (!Storable(name)) return;
  // The old copy goes before the new one is inserted, so each name appears once: [a, b, c] with
  // add("b") gives [b, a, c].
  m_names.erase(std::remove(m_names.begin(), m_names.end(), name), m_names.end());
  m_names.insert(m_names.begin(), name);
  // Trimming after the insert drops the oldest entry: with ten names, an eleventh new one pushes
  // out the one that was tenth.
  if (m_names.size() > MaxEntries) m_names.resize(MaxEntries);
}

bool RecentFilesList::dropMissing(const std::function<bool(const std::string&)>& exists)
{
  const auto size = m_names.size();
  m_names.erase(
      std::remove_if(m_names.begin(), m_names.end(), [&](const std::string& n) { return !exists(n); }),
      m_names.end());
  return m_names.size() != size;
}

std::string RecentFilesList::toText() const
{
  std::string text;
  // Every name, the last included, gets its '\n'; an empty list gives empty text.
  for (const std::string& name : m_names) text += name + '\n';
  return text;
}

RecentFilesList RecentFilesList::fromText(std::string_view text)
{
  std::vector<std::string> names;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // "a\r\nb" gives "a" and "b". A last line without '\n' is still taken, and an empty line
    // becomes an empty name that the constructor's add leaves out.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    names.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // The constructor applies add's rules, so duplicates and entries past the tenth in an edited
  // file are dropped.
  return RecentFilesList(names);
}

std::string RecentFilesPath()
{
  return FileBesideStartFile("Recent.txt");
}

bool ConfigurationFileExists(const std::string& name)
{
  std::error_code ec;
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  return std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

RecentFilesList ReadRecentFiles()
{
  int code = 0;
  FileHandle file = OpenExistingFile(RecentFilesPath(), OpenAccess::ReadOnly, code);
  // The open's code is ignored: any open failure reads as an empty list.
  if (!file) return {};
  const std::string text = ReadToEnd(file.fd());
  file.close();
  return RecentFilesList::fromText(text);
}

void WriteRecentFiles(const RecentFilesList& list)
{
  // The state folder normally exists once the start file has been written; a
  // list saved before that (or after the folder was removed) creates it.
  const std::string path = RecentFilesPath();
  EnsureParentFolder(path);
  WriteFileAtomically(path, list.toText());
}

void RememberRecentFile(const std::string& name)
{
  RecentFilesList list = ReadRecentFiles();
  list.add(name);
  WriteRecentFiles(list);
}

}  // namespace korvaline

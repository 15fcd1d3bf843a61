#pragma once
// The folder a command fills with many files (korvaline-cli search and
// merge), owned from the start and written whole: nobody ever sees half of
// one, or two commands' files mixed.

#include <string>

namespace korvaline {

// A search folder owned from the start and written whole.
//
// Taking the claim makes the folder DIR (or takes an empty one) and links the
// claim file DIR/.korvaline-claim into it, written whole beforehand (a link
// fails when the name is taken, as O_EXCL does): of two commands that name
// one folder, exactly one gets it; the other is refused at once, with the
// process and machine that hold the claim. The files are then written
// into a temporary folder beside DIR (".DIR.korvaline-XXXXXX", with DIR's
// permissions) and publish() renames it over DIR: a reader sees the old empty
// DIR or the complete folder, never a part. Until then the destructor undoes
// everything: the temporary folder and the claim go, and a DIR the claim made
// goes too, so a failed command leaves things as they were and the folder can
// be claimed again.
//
// Only a process that dies without unwinding (kill -9, a crash, a power cut)
// leaves a claim behind; the refusal then says which file to delete.
class FolderClaim {
 public:
  // The claim file's name inside the claimed folder.
  static constexpr const char* ClaimFile = ".korvaline-claim";

  // Claims `dir` (named in every message as given). Throws Error:
  //   "'DIR' is not an empty folder" (a file, or a folder with anything in
  //   it), "'DIR' is claimed by another search or merge (process P on HOST)
  //   …; if none is running …, delete 'DIR/.korvaline-claim' …",
  //   "'DIR' cannot be made: …" (no such parent folder, not writable),
  //   "'DIR' cannot be written: …", and "no temporary folder can be made
  //   beside 'DIR': …".
  explicit FolderClaim(const std::string& dir);
  ~FolderClaim();
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  // The folder as named.
  const std::string& folder() const { return m_dir; }
  // Where the files go until publish().
  const std::string& staging() const { return m_staging; }

  // Moves the temporary folder into place of DIR and gives up the claim.
  // Throws InOutError (with DIR before the message) when the rename fails;
  // the complete folder is then left where it was written and the message
  // says where.
  void publish();

 private:
  void takeClaim(const std::string& claimPath);
  void release() noexcept;

  std::string m_dir;      // as named
  std::string m_path;     // absolute, links resolved
  std::string m_staging;  // the temporary folder
  bool m_made = false;    // the claim made DIR
  bool m_held = false;    // the claim file is ours and in DIR
};

}  // namespace korvaline

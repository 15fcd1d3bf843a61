#pragma once
// Saving without risking the old file. Every file the program saves (the
// configuration, the start file, the commentary) goes through here: the new
// content is written to a temporary file in the target's folder, flushed to
// the disk, and only then renamed over the target. A save that fails at any
// step removes the temporary file and leaves the old file exactly as it was.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "files/FileIo.h"

namespace korvaline {

// Writes `content` as the whole new content of `path`.
//
// Behaves towards the user like opening the file for writing would: a folder
// in place of the file and an existing file that may not be written are
// refused with code 5 "File access denied"; an empty name gives 3 "Invalid
// filename". A replaced file keeps its permission bits (and, where the system
// allows it, its owner); a new one gets the usual 0666 less the umask. When
// `path` is a symbolic link the file it points to is replaced, not the link.
// Something that is not a regular file (a device, a pipe) is refused with
// code 5, as reading it is, unless the program writes streams
// (AllowStreamsForWriting): then it is written in place, as no rename can
// replace it. Nothing here waits for a pipe's reader.
//
// Throws InOutError with the code of the failing step (101 "Disk full" for a
// full disk, 5 for a folder that cannot be written, ...).
void WriteFileAtomically(const std::string& path, std::string_view content);

// Tests make a step of a save fail through the file layer's one seam
// (FileIo.h): the steps CreateTemp, Write, Sync, Close and Rename. These are
// the names that seam had while it served saves alone.
using AtomicStep = FileStep;
inline void SetAtomicFaultHookForTesting(std::function<int(FileStep)> hook)
{
  SetFileFaultHookForTesting(std::move(hook));
}

}  // namespace korvaline

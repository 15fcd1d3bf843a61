/*
 * Opens an extended-XYZ trajectory once, records where each frame starts through IndexXyzFrames,
 * and later parses single frames from those offsets with ImportXyzFrameAt. The public constructor
 * indexes at once. open() uses the private constructor so that indexing stopped by `progress`
 * gives nullopt instead of an object. The descriptor stays in m_file for every later read, and
 * m_starts is the only index readFrame consults.
 */
#include "files/XyzTrajectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace korvaline {
namespace {

// Opens `path` for reading without ever blocking on a pipe that has no
// writer, and refuses what cannot be read at any place.
FileHandle OpenSeekable(const std::string& path, std::uint64_t& size)
{
  if (IsInvalidFileName(path)) throw InOutError(3);
  int fd;
  // The open is retried when a signal interrupts it.
  do {
    // O_NONBLOCK lets opening a pipe with no writer return at once; the type check below then
    // refuses it.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowIoFromErrno(errno);
  FileHandle file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowIoFromErrno(errno);
  // A folder is reported as an I/O error from EISDIR, not as an XyzError.
  if (S_ISDIR(st.st_mode)) ThrowIoFromErrno(EISDIR);
  if (!S_ISREG(st.st_mode)) throw XyzError("'" + path + "' is not a regular file");
  // Reads of a regular file never wait anyway; the flag only served the open.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = static_cast<std::uint64_t>(st.st_size);
  return file;
}

}  // namespace

XyzTrajectory::XyzTrajectory(std::string path, FileHandle file)
    : m_path(std::move(path)), m_file(std::move(file))
{
}

XyzTrajectory::XyzTrajectory(const std::string& path) : m_path(path)
{
  m_file = OpenSeekable(path, m_fileSize);
  index({});
}

std::optional<XyzTrajectory> XyzTrajectory::open(const std::string& path, const XyzIndexProgress& progress)
{
  std::uint64_t size = 0;
  XyzTrajectory t(path, OpenSeekable(path, size));
  // The private constructor does not take the size, so it is stored here.
  t.m_fileSize = size;
  if (!t.index(progress)) return std::nullopt;
  return t;
}

bool XyzTrajectory::index(const XyzIndexProgress& progress)
{
  auto starts = IndexXyzFrames(m_file.fd(), progress, XyzIndexChunkSize, &m_cutShort);
  if (!starts) return false;
  // Frame counts and indices are int, so an index longer than INT_MAX entries is refused.
  if (starts->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw XyzError("the file holds more than " + std::to_string(std::numeric_limits<int>::max()) + " frames");
  m_starts = std::move(*starts);
  return true;
}

void XyzTrajectory::readFrame(Configuration& s, int frameIndex, XyzFrameHeader& header) const
{
  const int frames = frameCount();
  // A negative index counts from the end: with 5 frames, -1 gives 4; -6 and 5 are both out of
  // range.
  const std::int64_t wanted = frameIndex < 0 ? std::int64_t{frames} + frameIndex : frameIndex;
  if (wanted < 0 || wanted >= frames)
    throw XyzError("There is no frame " + std::to_string(frameIndex) + ": the file holds " +
                   std::to_string(frames) + (frames == 1 ? " frame" : " frames") + ", counted from 0");
  ImportXyzFrameAt(s, m_file.fd(), m_starts[static_cast<std::size_t>(wanted)], header);
}

}  // namespace korvaline

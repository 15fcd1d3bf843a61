#pragma once
// Trajectories and single configurations in the extended XYZ format that
// atomistic viewers and libraries read.
//
// A frame is
//   line 1: the number of present gravons
//   line 2: Properties=species:S:1:pos:R:3:velo:R:3:slot:I:1 pass=N dt=… mode=Gravoscope|Taoscope
//           followed by the ten parameters A1=… B1=… A2=… B2=… C2=… D2=… A3=… B3=… C3=… D3=…
//   then one line per present gravon of slots 1..usedSlotCount, in slot order:
//           an element symbol ("Ar" for odd slots, "Ne" for even ones, as the
//           Taoscope colours alternate), x y z, ux uy uz, the slot number.
// Every real is written as the shortest text that reads back as the same
// 80-bit value (at most 21 significant digits, '.' as separator, whatever the
// C locale). Non-finite values are written "nan", "inf" and "-inf"; a NaN
// comes back as the default quiet NaN, so its sign and payload are lost.
//
// The reader takes what common tools write as well: the columns in the order
// the Properties key gives (species anywhere, any further columns skipped),
// "pos"/"positions" for positions, "velo"/"vel"/"velocities" for velocities
// (zero when there are none), the slot column optional, quoted values and
// other keys in the comment line, plain XYZ with no Properties at all
// ("species x y z ..."), CR LF line ends and blank lines between frames.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigurationNumbers.h"
#include "core/Errors.h"
#include "core/Extended.h"
#include "core/State.h"
#include "files/TextOutputFile.h"

namespace korvaline {

struct XyzFrameInfo {
  std::int32_t pass = 0;
  Extended dt = 0;
  bool taoscope = false;
};

// The element symbol a slot is written with.
const char* XyzSpecies(int slot);

// One frame of the present gravons of slots 1..usedSlotCount, each line ended by
// '\n'. The parameters come from `s`; pass, dt and mode from `info`.
std::string XyzFrame(const Configuration& s, const XyzFrameInfo& info);

// Writes frames one after the other into a file. The constructor creates (or
// truncates) the file; every frame is handed to the system as soon as it is
// written, so a run that stops or fails leaves only whole frames behind.
// Every operation throws InOutError when the file cannot be created or
// written; writing after close() throws InOutError too.
class XyzTrajectoryWriter {
 public:
  explicit XyzTrajectoryWriter(const std::string& path);
  void write(const Configuration& s, const XyzFrameInfo& info);
  void close();
  int framesWritten() const { return m_frames; }

 private:
  TextOutputFile m_file;
  int m_frames = 0;
};

// A malformed extended-XYZ text or a frame that is not there. The message
// names the line (counted from 1) and quotes the offending text, e.g.
//   "Line 7: 'x1' is not a valid floating point value (y of gravon 2)".
struct XyzError : Error {
  using Error::Error;
};

// The longest line the reader takes: far beyond any real file's, short enough
// that a file without line ends is refused before it fills the memory.
constexpr std::size_t MaxXyzLineLength = 1 << 20;

// A file's last frame that ends before its count of atom lines: what a run
// stopped in the middle of writing a frame leaves (killed, the disk full).
// The whole frames before it are read as usual.
struct XyzCutShort {
  int frame = 0;       // counted from 0: the number of whole frames before it
  long countLine = 0;  // where its count stands
  std::int32_t count = 0;
  long lastLine = 0;  // the file's last line

  // "frame K (line L, N atoms) is cut short: the file ends after line M; the
  // K whole frames before it are read".
  std::string text() const;
  friend bool operator==(const XyzCutShort&, const XyzCutShort&) = default;
};

// What the comment line of the imported frame said about the run.
struct XyzFrameHeader {
  bool hasPass = false;
  std::int32_t pass = 0;
  bool hasMode = false;
  bool taoscope = false;
  // dt and the ten parameters, in the order of ConfigurationNumbers, each
  // only when the comment line names it.
  std::array<std::optional<Extended>, ConfigurationNumbers.size()> numbers{};

  // The value of the number called `name` ("dt", "A1", ...), if named.
  const std::optional<Extended>& number(std::string_view name) const;

  // Not of the comment line: the file's last frame when it is cut short and
  // the frames were counted to the end (a frame counted from the end).
  std::optional<XyzCutShort> cutShort;
};

// Sets dt and the parameters that `header` names; keeps the others.
void TakeNumbers(const XyzFrameHeader& header, Configuration& c);

// Reads frame `frameIndex` of the extended-XYZ file `path` into the slots of
// `s`: frames count from 0, a negative index counts from the end (−1 the last
// whole frame: a last frame cut short is left out and told in the header). A
// frame counted from the end needs a file that can be read twice; a pipe is
// refused with an XyzError that says so. Each atom's position and velocity go to the slot of the slot column
// when there is one, else to slots 1, 2, … in the order of the lines; those
// slots become present and every other slot of 1..usedSlotCount absent, keeping
// its old values as an absent slot does. Then the working arrays and display
// coordinates of slots 1..usedSlotCount are set from the committed values. dt,
// the parameters, usedSlotCount and passCount are not touched.
//
// Throws XyzError for malformed input, a slot outside 1..usedSlotCount or given
// twice, more atoms than slots, or a missing frame; InOutError when the file
// cannot be read. On any error `s` is left exactly as it was.
void ImportXyzFrame(Configuration& s, const std::string& path, int frameIndex);

// The same, also returning what the frame's comment line said.
void ImportXyzFrameAndHeader(Configuration& s, const std::string& path, int frameIndex,
                             XyzFrameHeader& header);

// The same, reading from text in memory.
void ImportXyzFrameFromText(Configuration& s, const std::string& text, int frameIndex,
                            XyzFrameHeader& header);

// The number of frames in the extended-XYZ file `path`, checking only the
// atom counts and that no frame is cut short; with `cut`, a last frame cut
// short after a whole one is no error but left out of the count and
// described there. Throws
// XyzError or InOutError.
int CountXyzFrames(const std::string& path, std::optional<XyzCutShort>* cut = nullptr);

// ---- frames in any order (files/XyzTrajectory.h builds on these) -----------

// Where a frame starts in a file: the byte offset of its count line and the
// number of lines before that line. 16 bytes, so that an index of a long
// trajectory stays small.
struct XyzFrameStart {
  std::uint64_t offset = 0;
  std::int64_t linesBefore = 0;
  friend bool operator==(const XyzFrameStart&, const XyzFrameStart&) = default;
};

// Told the number of bytes read so far while an index is built; returning
// false stops the indexing.
using XyzIndexProgress = std::function<bool(std::uint64_t bytesRead)>;

// How much an index reads at a time.
constexpr std::size_t XyzIndexChunkSize = std::size_t{1} << 20;

// Reads the open file `fd` once from its start, in chunks of `chunkSize`
// bytes, and returns where every frame starts. No frame is parsed, but the
// file is checked exactly as CountXyzFrames checks it, with the same
// messages: every count, that no frame has more or fewer atom lines than its
// count, and the line length cap; with `cut`, a last frame cut short after
// a whole one is no error but left out of the index and described there.
// Nothing when `progress` stopped
// it. Throws XyzError or InOutError.
std::optional<std::vector<XyzFrameStart>> IndexXyzFrames(int fd, const XyzIndexProgress& progress = {},
                                                         std::size_t chunkSize = XyzIndexChunkSize,
                                                         std::optional<XyzCutShort>* cut = nullptr);

// Reads the frame that starts at `start` in the open file `fd` into `s` and
// its comment line into `header`, as ImportXyzFrameAndHeader does with the
// same frame: the same checks and messages, lines numbered from the start of
// the file. Throws XyzError (also when no frame starts there any more: the
// file changed since it was indexed) or InOutError; on any error `s` and
// `header` are left as they were.
void ImportXyzFrameAt(Configuration& s, int fd, const XyzFrameStart& start, XyzFrameHeader& header);

}  // namespace korvaline

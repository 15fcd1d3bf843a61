#include "files/ExtendedXyz.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "files/FileIo.h"

namespace korvaline {

namespace {

// ---- writing ------------------------------------------------------------------

void AppendReal(std::string& out, Extended v)
{
  if (std::isnan(v)) {
    out += "nan";  // "-nan" and payloads are read by too few tools
    return;
  }
  // Shortest round trip: the text reads back as exactly this 80-bit value.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// ---- reading: lines ---------------------------------------------------------

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void FailLongLine(long line)
{
  throw XyzError("Line " + std::to_string(line) + ": longer than " + std::to_string(MaxXyzLineLength) +
                 " characters; this is no extended XYZ file");
}

// The lines of a text in memory or of a file read in chunks, so that a long
// trajectory is never held whole. Line ends are LF or CR LF; the last line may
// lack its end.
class LineSource {
 public:
  explicit LineSource(const std::string& text) : m_text(&text) {}
  explicit LineSource(FileHandle file) : m_file(std::move(file)) { m_fd = m_file.fd(); }
  // The lines of the open file `fd` from byte `offset` on, numbered as if
  // `linesBefore` lines came before them; the file stays open. Throws
  // InOutError when the file cannot seek.
  LineSource(int fd, std::uint64_t offset, long linesBefore) : m_fd(fd), m_line(linesBefore)
  {
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) ThrowIoFromErrno(errno);
  }

  // The next line without its end; false when the text is used up. A UTF-8
  // byte-order mark before the first line is dropped. Throws XyzError for a
  // line longer than MaxXyzLineLength, which no real file has (a file of
  // zeros would otherwise be read into memory whole).
  bool next(std::string& line)
  {
    for (std::size_t searched = m_pos;;) {
      const std::size_t nl = m_buffer.find('\n', searched);
      if (nl != std::string::npos) {
        checkLength(nl - m_pos);
        line.assign(m_buffer, m_pos, nl - m_pos);
        m_pos = nl + 1;
        break;
      }
      checkLength(m_buffer.size() - m_pos);
      searched = m_buffer.size() - m_pos;
      if (!fill()) {
        if (m_pos >= m_buffer.size()) return false;
        line.assign(m_buffer, m_pos, std::string::npos);
        m_pos = m_buffer.size();
        break;
      }
      searched += m_pos;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (m_line == 0 && line.starts_with(ByteOrderMark)) line.erase(0, 3);
    ++m_line;
    return true;
  }

  // The number of the line last returned (0 before the first).
  long lineNumber() const { return m_line; }

  // Back to the first line. Throws InOutError when the file cannot seek.
  void rewind()
  {
    if (m_fd >= 0 && ::lseek(m_fd, 0, SEEK_SET) < 0) ThrowIoFromErrno(errno);
    m_buffer.clear();
    m_pos = 0;
    m_line = 0;
    m_textDone = false;
  }

 private:
  void checkLength(std::size_t length) const
  {
    if (length > MaxXyzLineLength) FailLongLine(m_line + 1);
  }

  // Appends more text to the buffer; false when there is none.
  bool fill()
  {
    if (m_text) {
      if (m_textDone) return false;
      m_buffer = *m_text;
      m_pos = 0;
      m_textDone = true;
      return true;
    }
    m_buffer.erase(0, m_pos);
    m_pos = 0;
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + ChunkSize);
    const std::size_t n = ReadUpTo(m_fd, m_buffer.data() + old, ChunkSize);
    m_buffer.resize(old + n);
    return n > 0;
  }

  static constexpr std::size_t ChunkSize = 1 << 16;
  const std::string* m_text = nullptr;
  bool m_textDone = false;
  FileHandle m_file;
  int m_fd = -1;  // m_file's, or a file the source does not own
  std::string m_buffer;
  std::size_t m_pos = 0;
  long m_line = 0;
};

// ---- reading: messages ----------------------------------------------------------

// The offending text as a message quotes it: control bytes shown as '?', long
// texts cut.
std::string Shown(std::string_view text)
{
  constexpr std::size_t Max = 60;
  std::string out;
  for (const char c : text.substr(0, Max)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  if (text.size() > Max) out += "...";
  return "'" + out + "'";
}

[[noreturn]] void Fail(long line, const std::string& what)
{
  throw XyzError("Line " + std::to_string(line) + ": " + what);
}

// ---- reading: tokens ----------------------------------------------------------------

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view t)
{
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

std::string Lower(std::string_view t)
{
  std::string out(t);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A value in double quotes, starting at t[i] == '"'; \" and \\ stand for the
// character, \n for a line end. Returns false when the quote is not closed.
bool ReadQuoted(std::string_view t, std::size_t& i, std::string& out)
{
  for (++i; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < t.size()) {
      const char e = t[++i];
      if (e == 'n')
        out += '\n';
      else if (e == '"' || e == '\\')
        out += e;
      else
        out.append({'\\', e});
      continue;
    }
    out += c;
  }
  return false;
}

// The whitespace-separated columns of an atom line; a column in double
// quotes may hold blanks. Returns false for an unclosed quote.
bool SplitColumns(std::string_view t, std::vector<std::string>& cols)
{
  cols.clear();
  std::size_t i = 0;
  for (;;) {
    while (i < t.size() && IsBlank(t[i])) ++i;
    if (i >= t.size()) return true;
    std::string col;
    if (t[i] == '"') {
      if (!ReadQuoted(t, i, col)) return false;
    } else {
      while (i < t.size() && !IsBlank(t[i])) col += t[i++];
    }
    cols.push_back(std::move(col));
  }
}

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// The key=value pairs of a comment line: keys and values bare or in double
// quotes, values also in {} or [] (arrays), blanks allowed around '='; a key
// without '=' is a flag with the value "T". Returns nothing when a quote or
// bracket is not closed.
std::optional<KeyValues> ParseKeyValues(std::string_view t)
{
  KeyValues kv;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < t.size() && IsBlank(t[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    if (i >= t.size()) return kv;
    std::string key;
    if (t[i] == '"') {
      if (!ReadQuoted(t, i, key)) return std::nullopt;
    } else {
      while (i < t.size() && !IsBlank(t[i]) && t[i] != '=') key += t[i++];
    }
    skipBlanks();
    if (i >= t.size() || t[i] != '=') {
      kv.emplace_back(std::move(key), "T");
      continue;
    }
    ++i;
    skipBlanks();
    std::string value;
    if (i < t.size() && t[i] == '"') {
      if (!ReadQuoted(t, i, value)) return std::nullopt;
    } else if (i < t.size() && (t[i] == '{' || t[i] == '[')) {
      const char close = t[i] == '{' ? '}' : ']';
      const std::size_t end = t.find(close, i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      value = std::string(t.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      while (i < t.size() && !IsBlank(t[i])) value += t[i++];
    }
    kv.emplace_back(std::move(key), std::move(value));
  }
}

// A real as the writer gives it, or as other tools do: decimal text, "nan",
// "inf", "infinity" in any case and with a sign.
bool ParseReal(std::string_view text, Extended& out)
{
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const std::string word = Lower(body);
  if (word == "nan" || (word.rfind("nan(", 0) == 0 && word.back() == ')')) {
    out = std::numeric_limits<Extended>::quiet_NaN();
    return true;
  }
  if (word == "inf" || word == "infinity") {
    out = negative ? -std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::infinity();
    return true;
  }
  // Blanks are column separators here, never part of a number.
  if (text.empty() || text.find_first_of(" \t") != std::string_view::npos) return false;
  return TryParseExtended(text, '.', out);
}

bool ParseInt(std::string_view text, std::int32_t& out)
{
  if (text.empty() || text.front() == ' ') return false;
  try {
    out = ParseInteger(text);
    return true;
  } catch (const ConvertError&) {
    return false;
  }
}

// ---- reading: frames ------------------------------------------------------------------

// Where the columns this program uses sit in an atom line.
struct Layout {
  std::size_t columns = 4;  // how many an atom line has
  bool exact = false;       // false: more are allowed (plain XYZ)
  std::size_t pos = 1;
  std::optional<std::size_t> velo;
  std::optional<std::size_t> slot;
};

Layout ParseProperties(const std::string& value, long line)
{
  const std::string shown = "Properties " + Shown(value);
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = value.find(':', start);
    parts.push_back(value.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() % 3 != 0) Fail(line, shown + " is not a list of name:type:columns");

  Layout layout;
  layout.columns = 0;
  layout.exact = true;
  bool hasPos = false;
  for (std::size_t k = 0; k < parts.size(); k += 3) {
    const std::string& name = parts[k];
    const std::string type = Lower(parts[k + 1]);
    std::int32_t count = 0;
    if (name.empty()) Fail(line, shown + " has a column without a name");
    if (type != "s" && type != "r" && type != "i" && type != "l")
      Fail(line, shown + ": '" + parts[k + 1] + "' is not a column type (S, R, I or L)");
    if (!ParseInt(parts[k + 2], count) || count < 1 || count > 1000)
      Fail(line, shown + ": '" + parts[k + 2] + "' is not a number of columns");

    const std::string lname = Lower(name);
    const bool isPos = lname == "pos" || lname == "positions";
    const bool isVelo = lname == "velo" || lname == "vel" || lname == "velocities";
    const bool isSlot = lname == "slot";
    if ((isPos || isVelo) && (type != "r" || count != 3)) Fail(line, shown + ": " + name + " must be R:3");
    if (isSlot && (type != "i" || count != 1)) Fail(line, shown + ": slot must be I:1");
    if (isPos && !hasPos) {
      layout.pos = layout.columns;
      hasPos = true;
    }
    if (isVelo && !layout.velo) layout.velo = layout.columns;
    if (isSlot && !layout.slot) layout.slot = layout.columns;
    layout.columns += static_cast<std::size_t>(count);
  }
  if (!hasPos) Fail(line, shown + " has no pos column");
  return layout;
}

// What the comment line says: the layout and our own keys.
Layout ParseComment(const std::string& text, long line, XyzFrameHeader& header)
{
  const auto kv = ParseKeyValues(text);
  if (!kv) {
    // A free-text comment of plain XYZ may hold a lone quote; an extended
    // XYZ line with a broken quote is an error.
    if (Lower(text).find("properties") != std::string::npos)
      Fail(line, "a quote or bracket is not closed in " + Shown(text));
    return Layout{};
  }
  Layout layout;
  for (const auto& [key, value] : *kv) {
    if (Lower(key) == "properties") {
      layout = ParseProperties(value, line);
    } else if (key == "pass") {
      if (!ParseInt(value, header.pass)) Fail(line, "pass " + Shown(value) + " is not a valid integer value");
      header.hasPass = true;
    } else if (key == "mode") {
      if (value != "Gravoscope" && value != "Taoscope")
        Fail(line, "mode " + Shown(value) + " is neither Gravoscope nor Taoscope");
      header.taoscope = value == "Taoscope";
      header.hasMode = true;
    } else {
      for (std::size_t k = 0; k < ConfigurationNumbers.size(); ++k) {
        if (key != ConfigurationNumbers[k].name) continue;
        Extended number = 0;
        if (!ParseReal(value, number))
          Fail(line, key + " " + Shown(value) + " is not a valid floating point value");
        header.numbers[k] = number;
      }
    }
  }
  return layout;
}

struct ParsedAtom {
  int slot = 0;
  Extended pos[3] = {}, velo[3] = {};
};

struct ParsedFrame {
  XyzFrameHeader header;
  std::vector<ParsedAtom> atoms;
};

// Reads the atom count of the next frame, skipping blank lines; false at the
// end of the text.
// The frame just read, for the messages about the line after it.
struct PreviousFrame {
  long countLine = 0;  // 0: none
  std::int32_t count = 0;
};

// The text `t` on `line` where a frame's count is expected is none.
[[noreturn]] void FailCount(long line, std::string_view t, const PreviousFrame& previous)
{
  if (previous.countLine == 0) Fail(line, Shown(t) + " is not a number of atoms");
  Fail(line, Shown(t) + " is not a number of atoms: the frame of line " + std::to_string(previous.countLine) +
                 " has more atom lines than its count of " + std::to_string(previous.count));
}

// The file ends after `lastLine` inside the frame whose count stood on
// `countLine`.
[[noreturn]] void FailCutShort(long countLine, std::int32_t count, long lastLine)
{
  Fail(countLine, "the frame of " + std::to_string(count) + " atoms is cut short: the file ends after line " +
                      std::to_string(lastLine));
}

bool NextFrameCount(LineSource& src, std::int32_t& count, const PreviousFrame& previous = {})
{
  std::string text;
  do {
    if (!src.next(text)) return false;
  } while (Trimmed(text).empty());
  const std::string_view t = Trimmed(text);
  if (!ParseInt(t, count) || count < 0) FailCount(src.lineNumber(), t, previous);
  return true;
}

// The next line of a frame whose count stood on `countLine`.
void FrameLine(LineSource& src, std::string& text, std::int32_t count, long countLine)
{
  if (!src.next(text)) FailCutShort(countLine, count, src.lineNumber());
}

// An atom line that is a lone whole number: the next frame's count, reached
// because the frame has fewer atom lines than its count says.
void CheckNotACount(std::string_view text, long line, std::int32_t count, long countLine)
{
  const std::string_view t = Trimmed(text);
  std::int32_t lone = 0;
  if (t.empty() || t.find_first_of(" \t") != std::string_view::npos || !ParseInt(t, lone)) return;
  Fail(line, "an atom line is expected, not " + Shown(t) + ": the frame of line " +
                 std::to_string(countLine) + " has fewer atom lines than its count of " +
                 std::to_string(count));
}

// Skips the frame whose count was just read; returns it for the next count.
PreviousFrame SkipFrame(LineSource& src, std::int32_t count)
{
  const long countLine = src.lineNumber();
  std::string text;
  FrameLine(src, text, count, countLine);  // the comment line may hold anything
  for (std::int64_t k = 1; k <= count; ++k) {
    FrameLine(src, text, count, countLine);
    CheckNotACount(text, src.lineNumber(), count, countLine);
  }
  return PreviousFrame{countLine, count};
}

ParsedFrame ParseFrame(LineSource& src, std::int32_t count, int slots)
{
  const long countLine = src.lineNumber();
  if (count > slots)
    Fail(countLine, std::to_string(count) + " atoms, more than the " + std::to_string(slots) + " slots");

  ParsedFrame frame;
  std::string text;
  FrameLine(src, text, count, countLine);
  const Layout layout = ParseComment(text, src.lineNumber(), frame.header);

  static const char* const Axis[3] = {"x", "y", "z"};
  std::vector<std::string> cols;
  std::vector<long> slotLine(MaxSlots + 1, 0);
  for (int a = 1; a <= count; ++a) {
    FrameLine(src, text, count, countLine);
    const long line = src.lineNumber();
    const std::string atom = " (atom " + std::to_string(a) + ")";
    CheckNotACount(text, line, count, countLine);
    if (!SplitColumns(text, cols)) Fail(line, "a quote is not closed in " + Shown(text));
    if (cols.size() < layout.columns || (layout.exact && cols.size() > layout.columns))
      Fail(line, std::to_string(cols.size()) + " columns where " + std::to_string(layout.columns) +
                     (layout.exact ? "" : " or more") + " are expected: " + Shown(text));

    ParsedAtom p;
    p.slot = a;
    if (layout.slot) {
      const std::string& t = cols[*layout.slot];
      std::int32_t slot = 0;
      if (!ParseInt(t, slot)) Fail(line, Shown(t) + " is not a valid slot number" + atom);
      if (slot < 1 || slot > slots)
        Fail(line, "slot " + std::to_string(slot) + " is outside 1.." + std::to_string(slots) + atom);
      if (slotLine[slot])
        Fail(line, "slot " + std::to_string(slot) + " is given twice, first on line " +
                       std::to_string(slotLine[slot]) + atom);
      p.slot = slot;
    }
    slotLine[p.slot] = line;
    for (int k = 0; k < 3; ++k) {
      const std::string& t = cols[layout.pos + k];
      if (!ParseReal(t, p.pos[k]))
        Fail(line, Shown(t) + " is not a valid floating point value (" + Axis[k] + " of atom " +
                       std::to_string(a) + ")");
      if (!layout.velo) continue;
      const std::string& v = cols[*layout.velo + k];
      if (!ParseReal(v, p.velo[k]))
        Fail(line, Shown(v) + " is not a valid floating point value (u" + Axis[k] + " of atom " +
                       std::to_string(a) + ")");
    }
    frame.atoms.push_back(p);
  }
  return frame;
}

// Parses the frame whose count was just read. It is checked as the ones
// before it: what follows must be the next frame's count or the end.
ParsedFrame ParseCheckedFrame(LineSource& src, std::int32_t count, int slots)
{
  const long countLine = src.lineNumber();
  ParsedFrame frame = ParseFrame(src, count, slots);
  std::int32_t next = 0;
  NextFrameCount(src, next, PreviousFrame{countLine, count});
  return frame;
}

// Skips the frame whose count was just read, as SkipFrame does, unless the
// text ends inside it: then the frame is described in `cut` and false is
// returned.
bool SkipFrameUnlessCut(LineSource& src, std::int32_t count, int frame, PreviousFrame& previous,
                        std::optional<XyzCutShort>& cut)
{
  const long countLine = src.lineNumber();
  std::string text;
  for (std::int64_t k = 0; k <= count; ++k) {
    if (!src.next(text)) {
      cut = XyzCutShort{frame, countLine, count, src.lineNumber()};
      return false;
    }
    if (k > 0)
      CheckNotACount(text, src.lineNumber(), count, countLine);  // the comment line may hold anything
  }
  previous = PreviousFrame{countLine, count};
  return true;
}

// The number of frames; with `cut`, a last frame cut short is left out and
// described there instead of being an error.
int CountFrames(LineSource& src, std::optional<XyzCutShort>* cut = nullptr)
{
  int frames = 0;
  std::int32_t count = 0;
  PreviousFrame previous;
  while (NextFrameCount(src, count, previous)) {
    if (cut && frames > 0) {
      // Without a whole frame before it, a cut frame is the file's fault.
      if (!SkipFrameUnlessCut(src, count, frames, previous, *cut)) break;
    } else {
      previous = SkipFrame(src, count);
    }
    ++frames;
  }
  return frames;
}

ParsedFrame ReadFrame(LineSource& src, int frameIndex, int slots)
{
  int wanted = frameIndex;
  int frames = -1;
  std::optional<XyzCutShort> cut;
  if (frameIndex < 0) {
    frames = CountFrames(src, &cut);
    wanted = frames + frameIndex;
    try {
      src.rewind();
    } catch (const InOutError& e) {
      if (e.code() != ESPIPE) throw;
      throw XyzError(
          "a frame counted from the end needs a file that can be read twice, and this one (a pipe) "
          "can be read once: count the frame from 0, or save the frames to a file first");
    }
  }
  std::int32_t count = 0;
  if (wanted >= 0) {
    int seen = 0;
    PreviousFrame previous;
    while (NextFrameCount(src, count, previous)) {
      if (seen == wanted) {
        ParsedFrame frame = ParseCheckedFrame(src, count, slots);
        frame.header.cutShort = cut;
        return frame;
      }
      previous = SkipFrame(src, count);
      ++seen;
    }
    frames = seen;
  }
  throw XyzError("There is no frame " + std::to_string(frameIndex) + ": the file holds " +
                 std::to_string(frames) + (frames == 1 ? " frame" : " frames") + ", counted from 0");
}

// Takes a parsed frame over; nothing here can fail.
void Apply(Configuration& s, const ParsedFrame& frame)
{
  for (int i : UsedSlots(s)) s.Present[i] = 0;
  for (const ParsedAtom& a : frame.atoms) {
    s.Present[a.slot] = 1;
    s.X[a.slot] = a.pos[0];
    s.Y[a.slot] = a.pos[1];
    s.Z[a.slot] = a.pos[2];
    s.UX[a.slot] = a.velo[0];
    s.UY[a.slot] = a.velo[1];
    s.UZ[a.slot] = a.velo[2];
  }
  SyncWorkingAndDisplay(s);
}

// ---- reading: the frame index --------------------------------------------------

// The frame structure of a text, line by line, without parsing any frame:
// what CountFrames checks, with its messages, at a cost of a few comparisons
// per line.
class FrameIndexer {
 public:
  explicit FrameIndexer(std::vector<XyzFrameStart>& starts) : m_starts(starts) {}

  long lineNumber() const { return m_line; }

  // The next line, without its LF (a CR and a byte-order mark still there),
  // starting at byte `offset` of the file.
  void line(std::string_view text, std::uint64_t offset)
  {
    ++m_line;
    if (text.size() > MaxXyzLineLength) FailLongLine(m_line);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (m_line == 1 && text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    if (m_linesLeft == 0) {
      startFrame(text, offset);
      return;
    }
    --m_linesLeft;
    if (m_commentNext) {
      m_commentNext = false;  // the comment line may hold anything
      return;
    }
    // Only a line that starts like a number can be a lone count; atom lines
    // start with their species almost always.
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) return;
    const char c = text[i];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-')
      CheckNotACount(text, m_line, m_previous.count, m_previous.countLine);
  }

  // The end of the text. A last frame cut short is an error, or with `cut`
  // left out of the index and described there.
  void finish(std::optional<XyzCutShort>* cut)
  {
    if (m_linesLeft == 0) return;
    // Without a whole frame before it there is nothing to keep.
    if (!cut || m_starts.size() == 1) FailCutShort(m_previous.countLine, m_previous.count, m_line);
    m_starts.pop_back();
    *cut = XyzCutShort{static_cast<int>(m_starts.size()), m_previous.countLine, m_previous.count, m_line};
  }

 private:
  void startFrame(std::string_view text, std::uint64_t offset)
  {
    const std::string_view t = Trimmed(text);
    if (t.empty()) return;  // blank lines between frames
    std::int32_t count = 0;
    if (!ParseInt(t, count) || count < 0) FailCount(m_line, t, m_previous);
    m_starts.push_back({offset, m_line - 1});
    m_previous = PreviousFrame{m_line, count};
    m_linesLeft = std::int64_t{count} + 1;
    m_commentNext = true;
  }

  std::vector<XyzFrameStart>& m_starts;
  long m_line = 0;
  std::int64_t m_linesLeft = 0;  // of the current frame, its comment line included
  bool m_commentNext = false;
  PreviousFrame m_previous;
};

LineSource OpenSource(const std::string& path)
{
  int code = 0;
  FileHandle file = OpenExistingFile(path, OpenAccess::ReadOnly, code);
  if (!file) throw InOutError(code);
  return LineSource(std::move(file));
}

}  // namespace

std::string XyzCutShort::text() const
{
  return "frame " + std::to_string(frame) + " (line " + std::to_string(countLine) + ", " +
         std::to_string(count) + " atoms) is cut short: the file ends after line " +
         std::to_string(lastLine) + "; " +
         (frame == 1 ? std::string("the whole frame before it is read")
                     : "the " + std::to_string(frame) + " whole frames before it are read");
}

const std::optional<Extended>& XyzFrameHeader::number(std::string_view name) const
{
  for (std::size_t k = 0; k < ConfigurationNumbers.size(); ++k)
    if (ConfigurationNumbers[k].name == name) return numbers[k];
  static const std::optional<Extended> none;
  return none;
}

void TakeNumbers(const XyzFrameHeader& header, Configuration& c)
{
  for (std::size_t k = 0; k < ConfigurationNumbers.size(); ++k)
    if (header.numbers[k]) c.*ConfigurationNumbers[k].member = *header.numbers[k];
}

const char* XyzSpecies(int slot)
{
  return slot % 2 != 0 ? "Ar" : "Ne";
}

std::string XyzFrame(const Configuration& s, const XyzFrameInfo& info)
{
  int present = 0;
  for (int i : UsedSlots(s)) present += s.isPresent(i) ? 1 : 0;

  std::string out = std::to_string(present);
  out += "\nProperties=species:S:1:pos:R:3:velo:R:3:slot:I:1 pass=";
  out += std::to_string(info.pass);
  out += " dt=";
  AppendReal(out, info.dt);
  out += info.taoscope ? " mode=Taoscope" : " mode=Gravoscope";
  for (const ConfigurationNumber& p : ParameterNumbers) {
    out += ' ';
    out += p.name;
    out += '=';
    AppendReal(out, s.*p.member);
  }
  out += '\n';
  for (int i : UsedSlots(s)) {
    if (!s.isPresent(i)) continue;
    out += XyzSpecies(i);
    for (const Extended v : {s.X[i], s.Y[i], s.Z[i], s.UX[i], s.UY[i], s.UZ[i]}) {
      out += ' ';
      AppendReal(out, v);
    }
    out += ' ';
    out += std::to_string(i);
    out += '\n';
  }
  return out;
}

XyzTrajectoryWriter::XyzTrajectoryWriter(const std::string& path) : m_file(path) {}

void XyzTrajectoryWriter::write(const Configuration& s, const XyzFrameInfo& info)
{
  m_file.write(XyzFrame(s, info));
  ++m_frames;
}

void XyzTrajectoryWriter::close()
{
  m_file.close();
}

void ImportXyzFrame(Configuration& s, const std::string& path, int frameIndex)
{
  XyzFrameHeader header;
  ImportXyzFrameAndHeader(s, path, frameIndex, header);
}

void ImportXyzFrameAndHeader(Configuration& s, const std::string& path, int frameIndex,
                             XyzFrameHeader& header)
{
  LineSource src = OpenSource(path);
  const ParsedFrame frame = ReadFrame(src, frameIndex, UsedSlotCount(s));
  Apply(s, frame);
  header = frame.header;
}

void ImportXyzFrameFromText(Configuration& s, const std::string& text, int frameIndex, XyzFrameHeader& header)
{
  LineSource src(text);
  const ParsedFrame frame = ReadFrame(src, frameIndex, UsedSlotCount(s));
  Apply(s, frame);
  header = frame.header;
}

int CountXyzFrames(const std::string& path, std::optional<XyzCutShort>* cut)
{
  LineSource src = OpenSource(path);
  return CountFrames(src, cut);
}

std::optional<std::vector<XyzFrameStart>> IndexXyzFrames(int fd, const XyzIndexProgress& progress,
                                                         std::size_t chunkSize,
                                                         std::optional<XyzCutShort>* cut)
{
  if (::lseek(fd, 0, SEEK_SET) < 0) ThrowIoFromErrno(errno);
  chunkSize = std::max<std::size_t>(chunkSize, 1);
  std::vector<XyzFrameStart> starts;
  FrameIndexer indexer(starts);
  // buffer[0, kept) is the start of a line whose end is not read yet; it
  // begins at byte `keptAt` of the file.
  std::vector<char> buffer;
  std::size_t kept = 0;
  std::uint64_t keptAt = 0, bytesRead = 0;
  for (;;) {
    if (buffer.size() < kept + chunkSize) buffer.resize(kept + chunkSize);
    const std::size_t n = ReadUpTo(fd, buffer.data() + kept, chunkSize);
    bytesRead += n;
    if (n == 0) break;
    const char* const data = buffer.data();
    const std::size_t end = kept + n;
    std::size_t from = 0;
    while (const void* found = std::memchr(data + from, '\n', end - from)) {
      const std::size_t nl = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      indexer.line(std::string_view(data + from, nl - from), keptAt + from);
      from = nl + 1;
    }
    kept = end - from;
    if (kept > MaxXyzLineLength) FailLongLine(indexer.lineNumber() + 1);
    std::memmove(buffer.data(), data + from, kept);
    keptAt += from;
    if (progress && !progress(bytesRead)) return std::nullopt;
  }
  if (kept > 0) indexer.line(std::string_view(buffer.data(), kept), keptAt);
  indexer.finish(cut);
  starts.shrink_to_fit();
  return starts;
}

void ImportXyzFrameAt(Configuration& s, int fd, const XyzFrameStart& start, XyzFrameHeader& header)
{
  LineSource src(fd, start.offset, static_cast<long>(start.linesBefore));
  std::int32_t count = 0;
  // A blank line or the end where the count stood: the file has changed.
  if (!NextFrameCount(src, count) || src.lineNumber() != start.linesBefore + 1)
    Fail(static_cast<long>(start.linesBefore + 1),
         "no frame starts here any more; the file has changed since it was read");
  const ParsedFrame frame = ParseCheckedFrame(src, count, UsedSlotCount(s));
  Apply(s, frame);
  header = frame.header;
}

}  // namespace korvaline

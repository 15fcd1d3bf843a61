// Fuzz target: the extended-XYZ reader. Whatever the text, reading a frame
// either fails with the reader's own errors, leaving the configuration as it
// was, or gives a frame; and the frame read from the index of a file holding
// the text is the frame read from the text.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "files/ExtendedXyz.h"
#include "files/FileIo.h"

namespace {

using namespace korvaline;

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Positions, velocities and presence of every slot, bit for bit.
bool SameSlots(const Configuration& a, const Configuration& b)
{
  for (auto member : {&Configuration::X, &Configuration::Y, &Configuration::Z, &Configuration::UX,
                      &Configuration::UY, &Configuration::UZ, &Configuration::XNew, &Configuration::DisplayX})
    for (int i = 1; i <= MaxSlots; ++i)
      if (std::memcmp(&(a.*member)[i], &(b.*member)[i], 10) != 0) return false;
  return a.Present == b.Present;
}

Configuration Start()
{
  Configuration c;
  c.usedSlotCount = MaxSlots;
  for (int i = 1; i <= MaxSlots; ++i) c.X[i] = c.Y[i] = c.UZ[i] = i;  // not what a frame gives
  return c;
}

// The frame `index` of `text` read from the text; nothing when it does not read.
std::optional<Configuration> FromText(const std::string& text, int index)
{
  Configuration c = Start();
  const Configuration before = c;
  XyzFrameHeader header;
  try {
    ImportXyzFrameFromText(c, text, index, header);
    return c;
  } catch (const Error&) {
    if (!SameSlots(c, before)) Fail("a failed read changed the configuration");
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int fd = ::memfd_create("xyz", 0);
  if (fd < 0) return 0;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ::close(fd);
    return 0;
  }
  try {
    // Small chunks, so that lines and frames cross the chunk borders.
    const auto index = IndexXyzFrames(fd, {}, 7);
    for (std::size_t k = 0; index && k < index->size() && k < 4; ++k) {
      Configuration c = Start();
      XyzFrameHeader header;
      std::optional<Configuration> viaIndex;
      try {
        ImportXyzFrameAt(c, fd, (*index)[k], header);
        viaIndex = c;
      } catch (const Error&) {
      }
      const std::optional<Configuration> viaText = FromText(text, static_cast<int>(k));
      if (viaIndex.has_value() != viaText.has_value()) Fail("the index and the text disagree on a frame");
      if (viaIndex && !SameSlots(*viaIndex, *viaText)) Fail("the index and the text read different frames");
    }
  } catch (const Error&) {
    // A file the index refuses: reading its first frame from the text is
    // still never more than an error.
    (void)FromText(text, 0);
  }
  ::close(fd);
  return 0;
}

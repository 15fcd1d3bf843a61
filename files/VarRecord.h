#pragma once
// The configuration record `recordBytes` and the configuration file (*.var) that
// holds exactly one of it: 3784 bytes, no header.
//
//   offset  size  field
//        0    10  dt
//       10     6  padding
//       16   100  A1 B1 A2 B2 C2 D2 A3 B3 C3 D3, 10 bytes each
//      116     4  padding
//      120   600  X of slots 1..60      (slot i at base + 10*(i-1))
//      720   600  Y
//     1320   600  Z
//     1920   600  UX
//     2520   600  UY
//     3120   600  UZ
//     3720    60  Present, one byte per slot (0 empty, anything else occupied)
//     3780     4  padding
//
// Each real is the x87 80-bit format, little-endian: bytes 0-7 the significand
// with its explicit integer bit, bytes 8-9 sign and biased exponent. Values are
// copied as bytes, never through arithmetic, so every 10-byte pattern (NaNs
// with their payloads, pseudo-denormals, unnormals) survives a load and a save.
// Padding is never written: `recordBytes` keeps whatever the last record read held.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ConfigurationNumbers.h"
#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {

using VarRecBytes = std::array<std::uint8_t, VarRecSize>;

// dt and the parameters are at the offsets of ConfigurationNumbers.
namespace varrec {
constexpr std::size_t ValueSize = 10;
constexpr std::size_t X = 120, Y = 720, Z = 1320, UX = 1920, UY = 2520, UZ = 3120;
constexpr std::size_t Present = 3720;

// Offset of slot `slot` (1..60) in the real-valued array starting at `base`.
constexpr std::size_t SlotValue(std::size_t base, int slot)
{
  return base + ValueSize * (slot - 1);
}
constexpr std::size_t SlotFlag(int slot)
{
  return Present + (slot - 1);
}

static_assert(SlotValue(UZ, MaxSlots) + ValueSize == Present);
static_assert(SlotFlag(MaxSlots) + 1 + 4 == VarRecSize);
// dt, 6 bytes of padding, the ten parameters back to back, 4 bytes of padding.
static_assert(ConfigurationNumbers[0].recordOffset == 0 &&
              ConfigurationNumbers[1].recordOffset == ValueSize + 6);
static_assert([] {
  for (std::size_t k = 2; k < ConfigurationNumbers.size(); ++k)
    if (ConfigurationNumbers[k].recordOffset != ConfigurationNumbers[k - 1].recordOffset + ValueSize)
      return false;
  return ConfigurationNumbers.back().recordOffset + ValueSize + 4 == X;
}());
}  // namespace varrec

// The 10 bytes of an Extended, copied without touching the value.
void StoreExtended(std::uint8_t* dst, const Extended& value);
Extended LoadExtended(const std::uint8_t* src);

// Copies dt, the ten parameters and, for the used slots, Present and the
// committed positions and velocities into `rec`. Empty slots are copied too;
// the padding bytes of `rec` are left as they are.
void ConfigurationToRecord(const Configuration& c, VarRecBytes& rec);

// Copies `rec` into dt, the ten parameters and, for the used slots, Present,
// X, Y, Z, UX, UY, UZ; then sets the working arrays and the display
// coordinates of those slots from the committed values. Nothing else changes.
void RecordToConfiguration(const VarRecBytes& rec, Configuration& c);

// The same with the state's own record buffer `recordBytes`.
void StateToVarRec(State& s);
void VarRecToState(State& s);

enum class VarFileAccess { ReadWrite, ReadOnly };

// Reads the first record of the configuration file `name` into `rec`.
// Returns the I/O code of the open (0 when it opened) and leaves `rec`
// untouched when the open fails. A file shorter than one record throws
// InOutError(100) "Read beyond end of file"; a failing read or close throws the
// matching InOutError. `rec` changes only when the whole record was read.
// Bytes past the first record are ignored.
int ReadVarRecord(VarRecBytes& rec, const std::string& name, VarFileAccess access);

// `ReadVarFile`: reads the record into s.recordBytes, opening the file for reading
// and writing as the program always has (a read-only file therefore does not
// open: code 5). Returns the open's I/O code; never touches anything but
// s.recordBytes. Throws as ReadVarRecord.
int ReadVarFile(State& s, const std::string& name);

// `WriteVarFile`: StateToVarRec, then saves s.recordBytes as the whole file `name`
// (atomically: a failed save leaves the old file intact). Throws InOutError.
void WriteVarFile(State& s, const std::string& name);

}  // namespace korvaline

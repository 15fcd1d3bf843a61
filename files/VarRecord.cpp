/*
 * Converts between a Configuration and its 3784-byte record, and moves that record to and from a
 * file. ConfigurationToRecord and RecordToConfiguration walk the ConfigurationNumbers table for dt
 * and the parameters, then the used slots for their flags and six real arrays. StateToVarRec and
 * VarRecToState apply these to the state's own recordBytes. ReadVarFile only fills those bytes, so
 * a caller runs VarRecToState afterwards, while WriteVarFile converts first and then saves.
 */
#include "files/VarRecord.h"

#include <cstring>
#include <string_view>

#include "core/ConfigurationNumbers.h"
#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"

namespace korvaline {

// Each load and store copies ValueSize bytes into or out of an Extended, which must therefore hold
// at least that many.
static_assert(sizeof(Extended) >= varrec::ValueSize, "an Extended holds at least the 10 bytes of the file");

namespace {

// Byte copies into and out of the configuration's own storage, so that no
// value ever passes through an arithmetic register on the way.
void Put(VarRecBytes& rec, std::size_t offset, const Extended& value)
{
  // Exactly 10 bytes are copied, so a wider Extended never writes into the next field of the
  // record.
  std::memcpy(rec.data() + offset, &value, varrec::ValueSize);
}

void Get(const VarRecBytes& rec, std::size_t offset, Extended& value)
{
  std::memcpy(&value, rec.data() + offset, varrec::ValueSize);
}

}  // namespace

void StoreExtended(std::uint8_t* dst, const Extended& value)
{
  std::memcpy(dst, &value, varrec::ValueSize);
}

Extended LoadExtended(const std::uint8_t* src)
{
  // Zero-initialised so that any bytes of a wider Extended beyond the 10 copied are fixed, and the
  // same 10 bytes always give the same value.
  Extended value = 0;
  std::memcpy(&value, src, varrec::ValueSize);
  return value;
}

void ConfigurationToRecord(const Configuration& c, VarRecBytes& rec)
{
  using namespace varrec;
  for (const ConfigurationNumber& number : ConfigurationNumbers)
    Put(rec, number.recordOffset, c.*number.member);
  // The flag byte is copied as it is; any non-zero value means occupied.
  for (int i : UsedSlots(c)) rec[SlotFlag(i)] = c.Present[i];
  for (int i : UsedSlots(c)) {
    Put(rec, SlotValue(X, i), c.X[i]);
    Put(rec, SlotValue(Y, i), c.Y[i]);
    Put(rec, SlotValue(Z, i), c.Z[i]);
    Put(rec, SlotValue(UX, i), c.UX[i]);
    Put(rec, SlotValue(UY, i), c.UY[i]);
    Put(rec, SlotValue(UZ, i), c.UZ[i]);
  }
}

void RecordToConfiguration(const VarRecBytes& rec, Configuration& c)
{
  using namespace varrec;
  for (const ConfigurationNumber& number : ConfigurationNumbers)
    Get(rec, number.recordOffset, c.*number.member);
  for (int i : UsedSlots(c)) c.Present[i] = rec[SlotFlag(i)];
  for (int i : UsedSlots(c)) {
    Get(rec, SlotValue(X, i), c.X[i]);
    Get(rec, SlotValue(Y, i), c.Y[i]);
    Get(rec, SlotValue(Z, i), c.Z[i]);
    Get(rec, SlotValue(UX, i), c.UX[i]);
    Get(rec, SlotValue(UY, i), c.UY[i]);
    Get(rec, SlotValue(UZ, i), c.UZ[i]);
    // This runs after all six committed values of the slot are read, since the working and display
    // values are set from them.
    SyncSlot(c, i);
  }
}

void StateToVarRec(State& s)
{
  ConfigurationToRecord(s, s.recordBytes);
}

void VarRecToState(State& s)
{
  RecordToConfiguration(s.recordBytes, s);
}

int ReadVarRecord(VarRecBytes& rec, const std::string& name, VarFileAccess access)
{
  int code = 0;
  FileHandle file = OpenExistingFile(
      name, access == VarFileAccess::ReadWrite ? OpenAccess::ReadWrite : OpenAccess::ReadOnly, code);
  if (!file) return code;
  VarRecBytes buffer{};
  // The record is read into a local buffer and copied only after the full read and the close, so a
  // short file or a failing close leaves `rec` unchanged.
  if (ReadUpTo(file.fd(), buffer.data(), buffer.size()) < buffer.size()) throw InOutError(100);
  file.close();
  rec = buffer;
  return 0;
}

int ReadVarFile(State& s, const std::string& name)
{
  return ReadVarRecord(s.recordBytes, name, VarFileAccess::ReadWrite);
}

void WriteVarFile(State& s, const std::string& name)
{
  // Refreshes the record from the state before saving; the padding bytes keep what the last read
  // left.
  StateToVarRec(s);
  WriteFileAtomically(
      name, std::string_view(reinterpret_cast<const char*>(s.recordBytes.data()), s.recordBytes.size()));
}

}  // namespace korvaline

#include "files/VarRecord.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"

namespace korvaline {

static_assert(sizeof(Extended) >= varrec::ValueSize, "an Extended holds at least the 10 bytes of the file");

namespace {

// The slot loops run over 1..BodyCount, which is 60 once the program has
// started; never past the arrays.
int SlotCount(const State& s)
{
  return std::clamp(s.BodyCount, 0, MaxSlots);
}

// Byte copies into and out of the state's own storage, so that no value ever
// passes through an arithmetic register on the way.
void Put(State& s, std::size_t offset, const Extended& value)
{
  std::memcpy(s.VarRec.data() + offset, &value, varrec::ValueSize);
}

void Get(const State& s, std::size_t offset, Extended& value)
{
  std::memcpy(&value, s.VarRec.data() + offset, varrec::ValueSize);
}

}  // namespace

void StoreExtended(std::uint8_t* dst, const Extended& value)
{
  std::memcpy(dst, &value, varrec::ValueSize);
}

Extended LoadExtended(const std::uint8_t* src)
{
  Extended value = 0;
  std::memcpy(&value, src, varrec::ValueSize);
  return value;
}

void StateToVarRec(State& s)
{
  using namespace varrec;
  Put(s, Dt, s.dt);
  Put(s, A1, s.A1);
  Put(s, B1, s.B1);
  Put(s, A2, s.A2);
  Put(s, B2, s.B2);
  Put(s, C2, s.C2);
  Put(s, D2, s.D2);
  Put(s, A3, s.A3);
  Put(s, B3, s.B3);
  Put(s, C3, s.C3);
  Put(s, D3, s.D3);
  const int n = SlotCount(s);
  for (int i = 1; i <= n; ++i) s.VarRec[SlotFlag(i)] = s.Present[i];
  for (int i = 1; i <= n; ++i) {
    Put(s, SlotValue(X, i), s.X[i]);
    Put(s, SlotValue(Y, i), s.Y[i]);
    Put(s, SlotValue(Z, i), s.Z[i]);
    Put(s, SlotValue(UX, i), s.UX[i]);
    Put(s, SlotValue(UY, i), s.UY[i]);
    Put(s, SlotValue(UZ, i), s.UZ[i]);
  }
}

void VarRecToState(State& s)
{
  using namespace varrec;
  Get(s, Dt, s.dt);
  Get(s, A1, s.A1);
  Get(s, B1, s.B1);
  Get(s, A2, s.A2);
  Get(s, B2, s.B2);
  Get(s, C2, s.C2);
  Get(s, D2, s.D2);
  Get(s, A3, s.A3);
  Get(s, B3, s.B3);
  Get(s, C3, s.C3);
  Get(s, D3, s.D3);
  const int n = SlotCount(s);
  for (int i = 1; i <= n; ++i) s.Present[i] = s.VarRec[SlotFlag(i)];
  for (int i = 1; i <= n; ++i) {
    Get(s, SlotValue(X, i), s.X[i]);
    Get(s, SlotValue(Y, i), s.Y[i]);
    Get(s, SlotValue(Z, i), s.Z[i]);
    Get(s, SlotValue(UX, i), s.UX[i]);
    Get(s, SlotValue(UY, i), s.UY[i]);
    Get(s, SlotValue(UZ, i), s.UZ[i]);
    SyncSlot(s, i);
  }
}

int ReadVarRecord(VarRecBytes& rec, const std::string& name, VarFileAccess access)
{
  int code = 0;
  FileHandle file = OpenExistingFile(
      name, access == VarFileAccess::ReadWrite ? OpenAccess::ReadWrite : OpenAccess::ReadOnly, code);
  if (!file) return code;
  VarRecBytes buffer{};
  if (ReadUpTo(file.fd(), buffer.data(), buffer.size()) < buffer.size()) throw InOutError(100);
  file.close();
  rec = buffer;
  return 0;
}

int ReadVarFile(State& s, const std::string& name)
{
  return ReadVarRecord(s.VarRec, name, VarFileAccess::ReadWrite);
}

void WriteVarFile(State& s, const std::string& name)
{
  StateToVarRec(s);
  WriteFileAtomically(name,
                      std::string_view(reinterpret_cast<const char*>(s.VarRec.data()), s.VarRec.size()));
}

}  // namespace korvaline

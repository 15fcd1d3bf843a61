#include "cli/Commands.h"
#include "core/Errors.h"
#include "core/State.h"
#include "files/VarRecord.h"
#include "files/XyzTrajectory.h"

namespace korvaline::cli {

bool ReadConfiguration(const std::string& name, State& s)
{
  s.usedSlotCount = MaxSlots;
  try {
    // Read-only, unlike the program's own ReadVarFile: no command writes its
    // input, so a write-protected file will do.
    if (const int code = ReadVarRecord(s.recordBytes, name, VarFileAccess::ReadOnly)) throw InOutError(code);
  } catch (const InOutError& e) {
    PrintError(FileErrorText(name, e.what()));
    return false;
  }
  VarRecToState(s);
  return true;
}

std::optional<XyzTrajectory> OpenTrajectory(const std::string& name)
{
  std::optional<XyzTrajectory> trajectory;
  try {
    trajectory.emplace(name);
  } catch (const Error& e) {
    PrintError(FileErrorText(name, e.what()));
    return std::nullopt;
  }
  if (trajectory->cutShort()) PrintWarning(name + ": " + trajectory->cutShort()->text());
  return trajectory;
}

}  // namespace korvaline::cli

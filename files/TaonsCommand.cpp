/*
 * Runs the Taons command on the state and records in a TaonsResult what the window must do. The
 * out-parameter form fills `out` step by step, so a caller still sees how far the command got when
 * it throws; the value form wraps it.
 */
#include "files/TaonsCommand.h"

#include "figures/Figures.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

namespace korvaline {

void TaonsCommand(State& s, TaonsResult& out)
{
  s.FigureView = false;
  const std::optional<std::string> line = ReadStartFileName();
  if (!line) {
    out.outcome = TaonsResult::Outcome::StartFileMissing;
    out.message = "The start File not found.";
    return;
  }
  s.LastFileName = *line;
  if (s.LastFileName.empty()) {
    BuildFigure(s);
    s.FileName = "This is a stabil structur of taons";
    out.outcome = TaonsResult::Outcome::EasySquare;
    out.fnameText = s.FileName;
    out.redraw = true;
    return;
  }
  s.FileName = s.LastFileName;
  out.fnameText = s.FileName;
  // On a non-zero open code recordBytes is untouched, so the easy square is built instead of
  // taking over the record.
  if (ReadVarFile(s, s.FileName) != 0) {
    BuildFigure(s);
    out.outcome = TaonsResult::Outcome::OpenFailed;
    return;
  }
  VarRecToState(s);
  out.outcome = TaonsResult::Outcome::Loaded;
  out.redraw = true;
}

TaonsResult TaonsCommand(State& s)
{
  TaonsResult out;
  TaonsCommand(s, out);
  return out;
}

}  // namespace korvaline
